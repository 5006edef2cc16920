#include "platform/formats/WebpReader.h"

#include <QSysInfo>
#include <webp/decode.h>

#include "platform/PixelMemory.h"

namespace WebpReader {
namespace {

const uint8_t* dataOf(const QByteArray& bytes) { return reinterpret_cast<const uint8_t*>(bytes.constData()); }

}  // namespace

bool isStill(const QByteArray& bytes) {
  WebPBitstreamFeatures features;
  return WebPGetFeatures(dataOf(bytes), std::size_t(bytes.size()), &features) == VP8_STATUS_OK &&
         !features.has_animation;
}

QImage decode(const QByteArray& bytes, QSize size, QString* reason) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(dataOf(bytes), std::size_t(bytes.size()), &features) != VP8_STATUS_OK ||
      QSize(features.width, features.height) != size) {
    *reason = QStringLiteral("The picture file is broken.");
    return {};
  }
  QImage image = PixelMemory::newImage(size, features.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) {
    *reason = QStringLiteral("There is not enough memory for the picture.");
    return {};
  }
  // Qt's 32-bit formats are 0xAARRGGBB words: B, G, R, A in memory on a
  // little-endian machine. Without alpha libwebp writes 255 there.
  const auto decodeInto = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? WebPDecodeBGRAInto : WebPDecodeARGBInto;
  if (!decodeInto(dataOf(bytes), std::size_t(bytes.size()), image.bits(), std::size_t(image.sizeInBytes()),
                  int(image.bytesPerLine()))) {
    *reason = QStringLiteral("The picture file is broken.");
    return {};
  }
  return image;
}

}  // namespace WebpReader
