/*
 * Turns a decoded QImage into the program's 32-bit picture with transparency laid on white. An
 * RGB32 image is handed to Picture as it is; for the rest a picture is allocated unfilled and each
 * of its rows is then written. Formats with their own loop are read straight from the image, while
 * others are first converted by Qt in short bands that feed the same row loop. A null image, a
 * failed allocation or a failed band conversion gives a null picture.
 */
#include "platform/formats/DecodedImage.h"

#include <QRgba64>
#include <algorithm>

#include "platform/formats/Samples.h"

namespace DecodedImage {
namespace {

constexpr quint64 kMax16 = 65535;

using Samples::eightBits;
using Samples::onWhite16;
using Samples::onWhite8;
using Samples::rgb;

// Must agree with the cases of convertRows: a format accepted here without a case there would
// leave the picture's rows unwritten.
bool convertsDirectly(QImage::Format format) {
  switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
      return true;
    default:
      return false;
  }
}

// Rows first .. first + count - 1 of source (a format convertsDirectly
// takes) into the same rows of picture.
void convertRows(const QImage& source, int sourceFirst, Picture& picture, int first, int count) {
  const int width = source.width();
  for (int y = 0; y < count; ++y) {
    // Source and target rows are counted separately, since a converted band starts at row 0 while
    // its place in the picture is further down.
    const uchar* from = source.constScanLine(sourceFirst + y);
    quint32* to = picture.row(first + y);
    switch (source.format()) {
      // Reached only for converted bands, because toPicture returns early for a whole RGB32 image.
      case QImage::Format_RGB32:
        std::copy_n(reinterpret_cast<const quint32*>(from), width, to);
        break;
      case QImage::Format_ARGB32:
        for (int x = 0; x < width; ++x) {
          const quint32 pixel = reinterpret_cast<const quint32*>(from)[x];
          const quint32 alpha = pixel >> 24;
          to[x] = rgb(onWhite8(pixel >> 16 & 0xff, alpha), onWhite8(pixel >> 8 & 0xff, alpha),
                      onWhite8(pixel & 0xff, alpha));
        }
        break;
      case QImage::Format_ARGB32_Premultiplied:
        for (int x = 0; x < width; ++x) {
          const quint32 pixel = reinterpret_cast<const quint32*>(from)[x];
          // Premultiplied colour already carries its alpha, so only white's share is added: red
          // 128 at alpha 128 gives 128 + 127 = 255, and green 0 gives 127. The cap keeps a colour
          // larger than its alpha from spilling into the next channel.
          const quint32 white = 255 - (pixel >> 24);
          auto channel = [white](quint32 value) { return std::min<quint32>(255, value + white); };
          to[x] = rgb(channel(pixel >> 16 & 0xff), channel(pixel >> 8 & 0xff), channel(pixel & 0xff));
        }
        break;
      case QImage::Format_RGBX64:
        for (int x = 0; x < width; ++x) {
          const QRgba64 pixel = reinterpret_cast<const QRgba64*>(from)[x];
          to[x] = rgb(eightBits(pixel.red()), eightBits(pixel.green()), eightBits(pixel.blue()));
        }
        break;
      case QImage::Format_RGBA64:
        for (int x = 0; x < width; ++x) {
          const QRgba64 pixel = reinterpret_cast<const QRgba64*>(from)[x];
          const quint64 alpha = pixel.alpha();
          to[x] = rgb(onWhite16(pixel.red(), alpha), onWhite16(pixel.green(), alpha), onWhite16(pixel.blue(), alpha));
        }
        break;
      case QImage::Format_RGBA64_Premultiplied:
        for (int x = 0; x < width; ++x) {
          const QRgba64 pixel = reinterpret_cast<const QRgba64*>(from)[x];
          // White is added at 16 bits and the sum reduced afterwards, so rounding happens once.
          const quint64 white = kMax16 - pixel.alpha();
          auto channel = [white](quint64 value) { return eightBits(std::min(kMax16, value + white)); };
          to[x] = rgb(channel(pixel.red()), channel(pixel.green()), channel(pixel.blue()));
        }
        break;
      case QImage::Format_Grayscale16:
        for (int x = 0; x < width; ++x) {
          const quint32 grey = eightBits(reinterpret_cast<const quint16*>(from)[x]);
          to[x] = rgb(grey, grey, grey);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

Picture toPicture(const QImage& image) {
  if (image.isNull()) return {};
  if (image.format() == QImage::Format_RGB32) return Picture(image);
  Picture picture = Picture::unfilled(image.width(), image.height());
  if (picture.isNull()) return picture;
  if (convertsDirectly(image.format())) {
    convertRows(image, 0, picture, 0, image.height());
    return picture;
  }
  // Any other format (a colour table, grey, 1 bit, 24 bits, floating point)
  // goes through Qt's conversion to the nearest format above a band of rows
  // at a time, so that no second whole picture is made.
  const bool deep = image.depth() > 32;
  // Each of these four formats has a case in convertRows; more than 32 bits a pixel selects a
  // 16-bit one, keeping the precision until the final rounding.
  const QImage::Format nearest = image.hasAlphaChannel() ? (deep ? QImage::Format_RGBA64 : QImage::Format_ARGB32)
                                                         : (deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
  constexpr int kBandRows = 64;
  for (int first = 0; first < image.height(); first += kBandRows) {
    // The last band may be shorter: 150 rows make bands of 64, 64 and 22.
    const int count = std::min(kBandRows, image.height() - first);
    // Wraps the image's own rows without copying them, so image must outlive band; its stride is
    // passed because rows may be padded.
    QImage band(image.constScanLine(first), image.width(), count, image.bytesPerLine(), image.format());
    // The wrapper starts without a colour table, and indexed pixels need it for their colours.
    band.setColorTable(image.colorTable());
    const QImage converted = band.convertToFormat(nearest);
    if (converted.isNull()) return {};
    convertRows(converted, 0, picture, first, count);
  }
  return picture;
}

}  // namespace DecodedImage
