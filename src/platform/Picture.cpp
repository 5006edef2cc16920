/*
 * Holds an RGB32 image with an optional 8-bit mask beside it, and draws, blends, copies and
 * compares such images. Both constructors and unfilled() settle on RGB32, which lets the row loops
 * treat a pixel as one 32-bit word. Allocation goes through PixelMemory, and a refused size or
 * failed allocation leaves a null picture instead of raising an error, so callers test for null
 * after creating or copying. The mask appears on the first call to Mask() and is carried along by
 * both copy() forms.
 */
#include "platform/Picture.h"

#include <QPainter>
#include <cstring>
#include <new>

#include "platform/PixelMemory.h"

// The sides are tested before the area, and the product is computed in 64 bits, so large width and
// height values cannot wrap round into an acceptable pixel count.
bool Picture::sizeIsAcceptable(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Picture::Picture(int width, int height) {
  if (!sizeIsAcceptable(width, height)) return;
  image_ = PixelMemory::newImage(QSize(width, height), QImage::Format_RGB32);  // null when allocation fails
  if (!image_.isNull()) image_.fill(0xffffffffu);
}

// The pixels hold no defined colour yet, so the caller has to write all of them before reading
// any.
Picture Picture::unfilled(int width, int height) {
  Picture picture;
  if (sizeIsAcceptable(width, height))
    picture.image_ = PixelMemory::newImage(QSize(width, height), QImage::Format_RGB32);
  return picture;
}

// An RGB32 image is taken over without conversion and, by Qt's implicit sharing, uses the same
// pixels as the caller's image until one of them is written to.
Picture::Picture(const QImage& image) {
  if (image.isNull()) return;
  image_ = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

void Picture::detachPixels() {
  if (image_.isNull()) return;
  // When the copy cannot be made Qt's own detach is left to try (and to
  // fail the way it always does).
  QImage own = PixelMemory::copy(image_);
  if (!own.isNull()) image_ = std::move(own);
}

// If the allocation fails, the returned reference is to a null image and the next call tries
// again.
QImage& Picture::Mask() {
  if (mask_.isNull() && !image_.isNull()) {
    mask_ = PixelMemory::newImage(image_.size(), QImage::Format_Grayscale8);
    if (!mask_.isNull()) mask_.fill(0);
  }
  return mask_;
}

void Picture::fill(QRgb colour) {
  if (!isNull()) image_.fill(colour | 0xff000000u);
}

void Picture::fillRect(const QRect& area, QRgb colour) {
  const QRect clipped = area.intersected(rect());
  const quint32 value = colour | 0xff000000u;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    quint32* line = row(y);
    // QRect::right() is the last column inside, hence the + 1: left 2 and width 3 give right 4,
    // and columns 2 to 4 are filled.
    std::fill(line + clipped.left(), line + clipped.right() + 1, value);
  }
}

void Picture::fillPolygon(const QPolygon& polygon, QRgb colour) {
  if (isNull() || polygon.size() < 3) return;
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgb(colour));
  painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void Picture::drawLine(int x1, int y1, int x2, int y2, QRgb colour, int penWidth) {
  if (isNull()) return;
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgb(colour), penWidth));
  painter.drawLine(x1, y1, x2, y2);
}

void Picture::drawPicture(const Picture& source, int x, int y) {
  drawPicture(source, QRect(x, y, source.Width(), source.Height()), source.rect());
}

void Picture::drawPicture(const Picture& source, const QRect& targetArea, const QRect& sourceArea) {
  if (isNull() || source.isNull()) return;
  QPainter painter(&image_);
  // Smoothing is only for scaling; a same-size draw copies pixels one to one.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, targetArea.size() != sourceArea.size());
  if (source.Transparent == 1) {
    // White becomes see-through: draw through an alpha copy.
    QImage withAlpha = source.image_.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < withAlpha.height(); ++row) {
      auto* line = reinterpret_cast<quint32*>(withAlpha.scanLine(row));
      for (int column = 0; column < withAlpha.width(); ++column)
        if ((line[column] & 0x00ffffffu) == 0x00ffffffu) line[column] = 0;
    }
    painter.drawImage(targetArea, withAlpha, sourceArea);
  } else {
    painter.drawImage(targetArea, source.image_, sourceArea);
  }
}

void Picture::drawPictureThroughMask(const Picture& source, const QImage& mask, int x, int y) {
  if (isNull() || source.isNull()) return;
  const QImage grey = mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
  const QRect target = QRect(x, y, source.Width(), source.Height()).intersected(rect());
  for (int ty = target.top(); ty <= target.bottom(); ++ty) {
    const int sy = ty - y;
    const quint32* from = source.row(sy);
    // A mask smaller than the source counts as 0 beyond its edges, so the source is drawn opaque
    // there.
    const uchar* see = sy < grey.height() ? grey.constScanLine(sy) : nullptr;
    quint32* to = row(ty);
    for (int tx = target.left(); tx <= target.right(); ++tx) {
      const int sx = tx - x;
      const int through = (see && sx < grey.width()) ? see[sx] : 0;  // 255 = see-through
      if (through == 0) {
        to[tx] = from[sx];
      } else if (through < 255) {
        const int cover = 255 - through;
        const quint32 a = from[sx], b = to[tx];
        // Weighted mean of one channel; adding 127 rounds to nearest. With through 64, source 200
        // and target 100: (200 * 191 + 100 * 64 + 127) / 255 = 175.
        auto mix = [&](int shift) {
          const int ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
          return quint32((ca * cover + cb * through + 127) / 255) << shift;
        };
        to[tx] = 0xff000000u | mix(16) | mix(8) | mix(0);
      }
    }
  }
}

Picture Picture::copy() const {
  Picture result;
  result.image_ = PixelMemory::copy(image_);
  result.mask_ = PixelMemory::copy(mask_);
  result.Transparent = Transparent;
  return result;
}

namespace {

// The part of image inside area (within the image), in PixelMemory like a
// whole copy: a cut-out often becomes the document (Crop) or a 3D
// window's picture. Null when it cannot be allocated.
QImage copyArea(const QImage& image, const QRect& area) {
  QImage part = PixelMemory::newImage(area.size(), image.format());
  if (part.isNull()) return part;
  // Needs whole-byte pixels: 4 bytes for the RGB32 image, 1 for the mask. Rows are copied singly
  // because the two images can differ in bytes per line.
  const int bytesPerPixel = image.depth() / 8;
  for (int y = 0; y < area.height(); ++y)
    std::memcpy(part.scanLine(y), image.constScanLine(area.top() + y) + area.left() * bytesPerPixel,
                std::size_t(area.width()) * bytesPerPixel);
  part.setColorTable(image.colorTable());
  part.setDotsPerMeterX(image.dotsPerMeterX());
  part.setDotsPerMeterY(image.dotsPerMeterY());
  return part;
}

}  // namespace

Picture Picture::copy(const QRect& area) const {
  Picture result;
  const QRect clipped = area.intersected(rect());
  if (clipped.isEmpty()) return result;
  result.image_ = copyArea(image_, clipped);
  // If either part fails, the whole result is null, so a cut-out never silently loses its mask.
  if (result.image_.isNull()) return Picture();
  if (!mask_.isNull()) {
    result.mask_ = copyArea(mask_, clipped);
    if (result.mask_.isNull()) return Picture();
  }
  return result;
}

// Compares size and colour only: the top byte of each pixel, the mask and Transparent play no
// part.
bool Picture::operator==(const Picture& other) const {
  if (size() != other.size()) return false;
  for (int y = 0; y < Height(); ++y) {
    const quint32* a = row(y);
    const quint32* b = other.row(y);
    for (int x = 0; x < Width(); ++x)
      if ((a[x] & 0x00ffffffu) != (b[x] & 0x00ffffffu)) return false;
  }
  return true;
}
