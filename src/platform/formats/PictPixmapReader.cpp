// The PICT reader's BitMaps and PixMaps: the headers, colour tables and
// pixel data of the bitmap opcodes (BitsRect, BitsRgn, PackBitsRect,
// PackBitsRgn, DirectBitsRect, DirectBitsRgn) and of pixel patterns (Apple,
// "Inside Macintosh: Imaging With QuickDraw" (1994): appendix A for the
// opcodes' data, chapter 4 for PixMap and ColorTable). DirectBits pixmaps
// are 16 or 32 bits deep (packType 0 to 4, cmpCount 3 or 4); the others are
// bitmaps and indexed pixmaps of 1, 2, 4 and 8 bits with their colour tables.
#include <algorithm>
#include <vector>

#include "platform/formats/PackBits.h"
#include "platform/formats/PictDecoder.h"
#include "platform/formats/PictFormat.h"

namespace PictCodec {

bool Decoder::readPixelFormat(PixelFormat& format, bool forceDirect) {
  if (!has(2)) return truncated();
  const int rowBytesWord = u16();
  format.isPixMap = forceDirect || (rowBytesWord & kPixMapFlag);
  format.rowBytes = format.isPixMap ? (rowBytesWord & 0x7FFF) : (rowBytesWord & 0x3FFF);
  if (!readRect(format.bounds)) return false;
  if (format.isPixMap) {
    if (!has(36)) return truncated();
    u16();  // pmVersion
    format.packType = u16();
    u32();  // packSize
    u32();  // hRes
    u32();  // vRes
    u16();  // pixelType
    format.pixelSize = u16();
    format.cmpCount = u16();
    u16();  // cmpSize
    pos_ += 12;  // planeBytes, pmTable, pmReserved
  } else {
    format.packType = 0;
    format.pixelSize = 1;
    format.cmpCount = 1;
    format.colours[0] = 0xffffffffu;  // QuickDraw draws 0 bits in white,
    format.colours[1] = 0xff000000u;  // 1 bits in black
  }
  if (!Picture::sizeIsAcceptable(format.bounds.width(), format.bounds.height()))
    return fail("The picture holds a bitmap of an unacceptable size.");
  switch (format.pixelSize) {
    case 1:
    case 2:
    case 4:
    case 8:
      if (forceDirect) return fail("The picture holds a direct pixmap that is not 16 or 32 bits deep.");
      break;
    case 16:
      break;
    case 32:
      if (format.cmpCount != 3 && format.cmpCount != 4 && format.packType == kPackTypePlanes)
        return fail("The picture holds a pixmap of an unknown component count.");
      break;
    default:
      return fail("The picture holds a pixmap of an unknown depth.");
  }
  return true;
}

bool Decoder::readColourTable(PixelFormat& format) {
  if (!has(8)) return truncated();
  u32();  // ctSeed
  const int flags = u16();
  const int count = s16() + 1;
  if (count < 0) return fail("The picture holds a broken colour table.");
  if (!has(qsizetype(count) * 8)) return truncated();
  std::fill(format.colours, format.colours + 256, 0xff000000u);
  for (int i = 0; i < count; ++i) {
    const int value = u16();
    const int red = u16(), green = u16(), blue = u16();
    const int index = (flags & 0x8000) ? i : value;
    if (index < 256)
      format.colours[index] = 0xff000000u | (quint32((red + 128) / 257) << 16) |
                              (quint32((green + 128) / 257) << 8) | quint32((blue + 128) / 257);
  }
  return true;
}

bool Decoder::skipPixPat() {
  if (!has(10)) return truncated();
  const int type = u16();
  pos_ += 8;  // pat1Data
  if (type == 2) return skip(6);  // dither pattern: an RGB colour
  if (type != 1) return fail("The picture holds an unknown pattern type.");
  PixelFormat format;
  if (!readPixelFormat(format, false)) return false;
  if (format.isPixMap && !readColourTable(format)) return false;
  return pixelData(format, true, nullptr, nullptr);
}

bool Decoder::bitsOp(int op) {
  PixelFormat format;
  if (!readPixelFormat(format, false)) return false;
  if (format.isPixMap && !readColourTable(format)) return false;
  return drawOp(format, op == kOpPackBitsRect || op == kOpPackBitsRgn, op == kOpBitsRgn || op == kOpPackBitsRgn);
}

bool Decoder::directBitsOp(int op) {
  if (!skip(4)) return false;  // baseAddr
  PixelFormat format;
  if (!readPixelFormat(format, true)) return false;
  return drawOp(format, true, op == kOpDirectBitsRgn);
}

bool Decoder::drawOp(PixelFormat& format, bool packed, bool hasRegion) {
  Rect source, target;
  if (!readRect(source) || !readRect(target) || !skip(2)) return false;  // mode: drawn as srcCopy
  if (hasRegion && !skipSized(10)) return false;
  // Scaled bitmaps can paint the whole picture from a few bytes; a file
  // that paints it over and over again is refused, not drawn for minutes.
  const qint64 left = std::max(target.left, frame_.left), right = std::min(target.right, frame_.right);
  const qint64 top = std::max(target.top, frame_.top), bottom = std::min(target.bottom, frame_.bottom);
  if (right > left && bottom > top) paintedPixels_ += (right - left) * (bottom - top);
  if (paintedPixels_ > 16 * qint64(frame_.width()) * frame_.height() + (qint64(1) << 24))
    return fail("The picture paints far more than its own size.");
  if (!pixelData(format, packed, &source, &target)) return false;
  drewPixels_ = true;
  return true;
}

bool Decoder::pixelData(const PixelFormat& format, bool packed, const Rect* source, const Rect* target) {
  const int width = format.bounds.width();
  const int height = format.bounds.height();
  const int rowBytes = format.rowBytes;
  const bool direct = format.pixelSize >= 16;
  // Bytes of one unpacked row that hold pixels, and the row layout.
  qsizetype needed;
  Packing packing = Packing::Bytes;
  Layout layout;
  qsizetype rawStride = rowBytes;
  if (!direct) {
    needed = (qsizetype(width) * format.pixelSize + 7) / 8;
    if (rowBytes < needed) return fail("The picture holds a bitmap whose rows are too short.");
    layout = Layout::Indexed;
    if (!packed || (rowBytes < kMinPackedRowBytes && !smallRowsPacked_)) packing = Packing::Raw;
  } else if (format.pixelSize == 16) {
    needed = qsizetype(width) * 2;
    layout = Layout::Words16;
    if ((rowBytes < kMinPackedRowBytes && !smallRowsPacked_) || format.packType == 1 || !packed) {
      packing = Packing::Raw;
      if (rowBytes < needed) return fail("The picture holds a pixmap whose rows are too short.");
    } else if (format.packType == 0 || format.packType == 3) {
      packing = Packing::Words;
    } else {
      return fail("The picture holds a pixmap of an unknown packing.");
    }
  } else {
    if ((rowBytes < kMinPackedRowBytes && !smallRowsPacked_) || format.packType == 1 || !packed) {
      packing = Packing::Raw;
      needed = qsizetype(width) * 4;
      layout = Layout::Chunky32;
      if (rowBytes < needed) return fail("The picture holds a pixmap whose rows are too short.");
    } else if (format.packType == 2) {
      packing = Packing::Raw;
      needed = qsizetype(width) * 3;
      rawStride = needed;
      layout = Layout::Chunky24;
    } else if (format.packType == 0 || format.packType == kPackTypePlanes) {
      const int components = format.cmpCount == 4 ? 4 : 3;
      needed = qsizetype(width) * components;
      layout = components == 4 ? Layout::Planar4 : Layout::Planar3;
    } else {
      return fail("The picture holds a pixmap of an unknown packing.");
    }
  }

  RowSink sinkRows(canvas_, frame_, format, layout, source, target);
  if (source && !canvasFilled_) {
    if (!sinkRows.coversCanvas()) canvas_.fill(0xffffff);
    canvasFilled_ = true;
  }
  if (packed && rowBytes < kMinPackedRowBytes) sawSmallPackedRows_ = true;
  if (packing == Packing::Raw) {
    if (!has(qsizetype(height) * rawStride)) return truncated();
    for (int y = 0; y < height; ++y) {
      sinkRows.row(y, data_ + pos_);
      pos_ += rawStride;
    }
    return true;
  }

  // Every packed row takes at least its count and 2 bytes per 128 unpacked
  // bytes (words: per 128 words); refuse early what cannot be present.
  const qsizetype unitsPerRow = packing == Packing::Words ? needed / 2 : needed;
  if (qsizetype(height) * (1 + 2 * ((unitsPerRow + 127) / 128)) > size_ - pos_) return truncated();

  // Room for the accepted overshoot and for whole 16-byte stores. Short
  // rows read as packed against Apple's rule must fill their row exactly.
  const bool exactRows = rowBytes < kMinPackedRowBytes;
  const qsizetype slack = std::max<qsizetype>(rowBytes, needed) - needed + (exactRows ? 0 : 256);
  std::vector<uchar> buffer(size_t(needed + slack + 16));
  const bool firstWords = rowBytes > kWordCountAbove;
  const qsizetype start = pos_;
  for (int attempt = 0; attempt < 2; ++attempt) {
    pos_ = start;
    const bool wordCounts = attempt == 0 ? firstWords : !firstWords;
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
      qsizetype count;
      if (wordCounts) {
        if (!has(2)) {
          ok = false;
          break;
        }
        count = u16();
      } else {
        if (!has(1)) {
          ok = false;
          break;
        }
        count = u8();
      }
      if (!has(count)) {
        ok = false;
        break;
      }
      ok = packing == Packing::Words
               ? unpackWords(data_ + pos_, count, buffer.data(), needed, slack)
               : unpackBytes(data_ + pos_, count, size_ - pos_, buffer.data(), needed, slack);
      pos_ += count;
      if (ok) sinkRows.row(y, buffer.data());
    }
    if (ok) return true;
  }
  return fail("The picture holds broken packed pixel data.");
}

}  // namespace PictCodec
