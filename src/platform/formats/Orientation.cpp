#include "platform/formats/Orientation.h"

#include <algorithm>

#include "platform/formats/Bands.h"

namespace Orientation {
namespace {

// The output is written in square blocks so that the source rows a block
// reads down stay in the cache while the block is filled.
constexpr int kBlock = 64;

quint32 number(const uchar* at, int size, bool bigEndian) {
  quint32 value = 0;
  for (int i = 0; i < size; ++i) value |= quint32(at[bigEndian ? i : size - 1 - i]) << (8 * (size - 1 - i));
  return value;
}

}  // namespace

int fromExif(const QByteArray& exif) {
  qsizetype start = exif.startsWith(QByteArray("Exif\0\0", 6)) ? 6 : 0;
  const qsizetype size = exif.size() - start;
  if (size < 8) return 1;
  const auto* tiff = reinterpret_cast<const uchar*>(exif.constData()) + start;
  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    bigEndian = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    bigEndian = true;
  else
    return 1;
  if (number(tiff + 2, 2, bigEndian) != 42) return 1;
  const quint64 ifd = number(tiff + 4, 4, bigEndian);
  if (ifd + 2 > quint64(size)) return 1;
  const quint64 entries = number(tiff + ifd, 2, bigEndian);
  for (quint64 i = 0; i < entries; ++i) {
    const quint64 entry = ifd + 2 + 12 * i;
    if (entry + 12 > quint64(size)) return 1;
    if (number(tiff + entry, 2, bigEndian) != 274) continue;
    // A SHORT, one of it, held in the entry itself.
    if (number(tiff + entry + 2, 2, bigEndian) != 3 || number(tiff + entry + 4, 4, bigEndian) != 1) return 1;
    const quint32 value = number(tiff + entry + 8, 2, bigEndian);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

Picture apply(const Picture& picture, int orientation) {
  if (picture.isNull() || orientation < 2 || orientation > 8) return picture;
  const int width = picture.Width(), height = picture.Height();
  const bool turned = orientation >= 5;
  Picture out = Picture::unfilled(turned ? height : width, turned ? width : height);
  if (out.isNull()) return out;
  // Raw rows, taken once here: the bands write them from several threads.
  const uchar* from = picture.image().constBits();
  const qsizetype fromStride = picture.image().bytesPerLine();
  uchar* to = out.image().bits();
  const qsizetype toStride = out.image().bytesPerLine();
  auto sourceRow = [&](int y) { return reinterpret_cast<const quint32*>(from + fromStride * y); };
  auto outRow = [&](int y) { return reinterpret_cast<quint32*>(to + toStride * y); };
  const int outWidth = out.Width(), outHeight = out.Height();

  if (!turned) {
    // 2 mirrors each row, 3 mirrors it and takes the rows bottom up, 4 only
    // takes them bottom up.
    const bool mirrorRow = orientation != 4, bottomUp = orientation != 2;
    Bands::overRows(outHeight, qint64(width) * height, 1, [&](int first, int end) {
      for (int y = first; y < end; ++y) {
        const quint32* source = sourceRow(bottomUp ? height - 1 - y : y);
        if (mirrorRow)
          std::reverse_copy(source, source + width, outRow(y));
        else
          std::copy_n(source, width, outRow(y));
      }
    });
    return out;
  }
  // Output pixel (x, y) comes from source column y (from the right for 7
  // and 8) of source row x (from the bottom for 6 and 7).
  const bool fromRight = orientation == 7 || orientation == 8;
  const bool fromBottom = orientation == 6 || orientation == 7;
  Bands::overRows(outHeight, qint64(width) * height, kBlock, [&](int first, int end) {
    for (int blockY = first; blockY < end; blockY += kBlock) {
      const int blockEnd = std::min(end, blockY + kBlock);
      for (int blockX = 0; blockX < outWidth; blockX += kBlock) {
        const int blockRight = std::min(outWidth, blockX + kBlock);
        for (int y = blockY; y < blockEnd; ++y) {
          const int sourceX = fromRight ? width - 1 - y : y;
          quint32* target = outRow(y);
          for (int x = blockX; x < blockRight; ++x)
            target[x] = sourceRow(fromBottom ? height - 1 - x : x)[sourceX];
        }
      }
    }
  });
  return out;
}

}  // namespace Orientation
