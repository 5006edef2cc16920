/*
 * Draws one whole frame in software: it points a Frame at the target's pixels and at cleared depth
 * and id buffers, then has Impl set the projection and lights, collect the meshes and rasterise
 * them over the sky. The order matters, since the buffers are obtained before the first pixel is
 * written and the sky must be down before see-through faces blend with it.
 */
#include "platform/3d/Renderer3D.h"

#include <algorithm>
#include <cstring>

#include "platform/3d/SceneDrawing.h"

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
Renderer3D::~Renderer3D() = default;

bool Renderer3D::render(const std::vector<Element3DRef>& elements, const Element3D& camera,
                        const ViewSettings& settings, Picture& target, bool coverage) {
  if (target.isNull()) return false;
  Render3D::Frame frame;
  frame.width = target.Width();
  frame.height = target.Height();
  frame.x1 = frame.width;
  frame.y1 = frame.height;
  QImage& image = target.image();
  frame.colour = reinterpret_cast<quint32*>(image.bits());
  frame.colourStride = image.bytesPerLine() / 4;
  const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
  if (impl_->depth.size() != pixels * sizeof(float)) {
    // The old buffer is released first, so that two large ones are never held together.
    impl_->depth = PixelMemory::Buffer();
    impl_->depth = PixelMemory::Buffer(pixels * sizeof(float));
  }
  // Every drawn pixel (see-through faces included) leaves its face's id.
  PixelMemory::Buffer ids = coverage ? PixelMemory::Buffer(pixels * sizeof(quint32)) : PixelMemory::Buffer();
  if (impl_->depth.isNull() || (coverage && ids.isNull())) {
    impl_->depth = PixelMemory::Buffer();
    return false;
  }
  // Zero bits are 0.0f: nothing drawn yet.
  std::memset(impl_->depth.data(), 0, pixels * sizeof(float));
  frame.depth = reinterpret_cast<float*>(impl_->depth.data());
  frame.bufferStride = frame.width;
  if (coverage) {
    std::memset(ids.data(), 0, pixels * sizeof(quint32));
    frame.ids = reinterpret_cast<quint32*>(ids.data());
  }
  impl_->prepareFrame(frame, settings);

  const quint32 sky = 0xff000000u | (settings.SkyColor & 0xffffffu);
  for (int y = 0; y < frame.height; ++y) std::fill_n(frame.colour + qsizetype(y) * frame.colourStride, frame.width, sky);

  impl_->drawables.clear();
  impl_->collect(elements, 64);
  impl_->drawAll(frame, camera, true);
  // The list holds element references and plain mesh pointers, which must not linger in Impl once
  // the frame is done.
  impl_->drawables.clear();
  if (coverage) {
    QImage& mask = target.Mask();
    for (int y = 0; y < frame.height && !mask.isNull(); ++y) {
      const quint32* drawn = frame.ids + qsizetype(y) * frame.width;
      uchar* line = mask.scanLine(y);
      // Ids start at 1, so 0 means that only sky shows here.
      for (int x = 0; x < frame.width; ++x) line[x] = drawn[x] ? 0 : 255;
    }
  }
  return true;
}
