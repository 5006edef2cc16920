// Picking: which element is drawn at one pixel. The rule:
//
//   The scene is drawn as for a frame, through the same projection,
//   clipping and coverage, but into a scissor box of that one pixel alone
//   and with no colours: each pixel a face draws leaves the face's id, and
//   an opaque face its depth too. So the nearest opaque face there wins,
//   unless a see-through face lies in front of it: see-through faces draw
//   after the opaque ones, and the last one drawn in front wins. A
//   see-through texel is no hit. In wire frame only the wires are hit. The
//   answer is the element that gave the face, a member itself, never its
//   group.

#include "platform/3d/Renderer3D.h"
#include "platform/3d/SceneDrawing.h"

Element3DRef Renderer3D::pick(const std::vector<Element3DRef>& elements, const Element3D& camera,
                              const ViewSettings& settings, int width, int height, int x, int y) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  Render3D::Frame frame;
  frame.width = width;
  frame.height = height;
  frame.x0 = x;
  frame.y0 = y;
  frame.x1 = x + 1;
  frame.y1 = y + 1;
  float depth = 0;
  quint32 id = 0;
  frame.depth = &depth;
  frame.ids = &id;
  frame.bufferStride = 1;
  impl_->prepareFrame(frame, settings);
  impl_->drawables.clear();
  impl_->collect(elements, 64);
  impl_->drawAll(frame, camera, false);
  Element3DRef hit = id > 0 && id <= impl_->drawables.size() ? impl_->drawables[id - 1].element : nullptr;
  impl_->drawables.clear();
  return hit;
}
