// The PICT reader's opcode walker (Apple, "Inside Macintosh: Imaging With
// QuickDraw" (1994), appendix A "Picture Opcodes"; the lengths are those of
// table A-2): finds the picture (with or without the 512-byte header),
// reads picFrame and the version, then walks the opcodes of a version 2
// (word opcodes, word-aligned) or version 1 (byte opcodes) picture to the
// end opcode. The bitmap opcodes are drawn (PictPixmapReader.cpp); every
// other opcode is skipped by its documented length.
#include "platform/formats/PictCodec.h"

#include <cstring>
#include <new>

#include "platform/formats/PictDecoder.h"
#include "platform/formats/PictFormat.h"

namespace PictCodec {

Picture Decoder::run(QString* error) {
  // Rows shorter than 8 bytes in a packed opcode are raw by Apple's rule,
  // but ImageMagick packs them. Read as packed they must decode exactly,
  // row after row, which raw rows practically never do; so that reading
  // is tried first, and Apple's when it fails.
  smallRowsPacked_ = true;
  bool ok = decode();
  if (!ok && sawSmallPackedRows_) {
    restart();
    smallRowsPacked_ = false;
    ok = decode();
  }
  Picture result = ok ? canvas_ : Picture();
  if (result.isNull() && error) *error = error_.isEmpty() ? QStringLiteral("The picture cannot be read.") : error_;
  return result;
}

void Decoder::restart() {
  pos_ = 0;
  canvas_ = Picture();
  drewPixels_ = canvasFilled_ = false;
  paintedPixels_ = 0;
  error_.clear();
}

bool Decoder::decode() {
  const int offset = pictureOffset(QByteArray::fromRawData(reinterpret_cast<const char*>(data_), size_));
  if (offset < 0) return fail("The file is not a PICT picture.");
  origin_ = offset;
  pos_ = offset + 2;  // picSize is not used: it holds only the low 16 bits
  if (!readRect(frame_)) return false;
  if (data_[pos_] == 0x11) {
    version_ = 1;
    pos_ += 2;
  } else {
    version_ = 2;
    pos_ += 4;
  }
  const qint64 width = frame_.width(), height = frame_.height();
  if (!Picture::sizeIsAcceptable(width, height)) return fail("The picture's size is not acceptable.");
  if (width * height > maxPixels_) return fail("The picture has more pixels than the program opens.");
  // PackBits stores at most 128 pixels in 2 bytes; a picture far larger
  // than its file could describe is refused before it is allocated.
  if (width * height > qint64(4096) * 4096 && width * height / 1024 > size_)
    return fail("The picture is much larger than its file.");
  // Filled white only when the first bitmap leaves some of it uncovered.
  canvas_ = Picture::unfilled(int(width), int(height));
  if (canvas_.isNull()) return fail("There is not enough memory for the picture.");

  for (;;) {
    if (version_ == 2 && ((pos_ - origin_) & 1)) {
      if (!skip(1)) return false;
    }
    int op;
    if (version_ == 2) {
      if (!has(2)) return truncated();
      op = u16();
    } else {
      if (!has(1)) return truncated();
      op = u8();
    }
    if (op == kOpEndOfPicture) break;
    if (!opcode(op)) return false;
  }
  if (!drewPixels_) return fail("The picture holds no bitmap.");
  return true;
}

bool Decoder::opcode(int op) {
  // Opcodes of fixed data length (Imaging With QuickDraw, table A-2).
  static const signed char fixedLength[0xA2] = {
      // 0x00
      0, -1, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,
      // 0x10
      8, 1, -1, -1, -1, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6,
      // 0x20
      8, 4, 6, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      // 0x30
      8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,
      // 0x40
      8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,
      // 0x50
      8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,
      // 0x60
      12, 12, 12, 12, 12, 12, 12, 12, 4, 4, 4, 4, 4, 4, 4, 4,
      // 0x70
      -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0,
      // 0x80
      -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0,
      // 0x90
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      // 0xA0
      2, -1};
  if (op <= 0xA1 && fixedLength[op] >= 0) {
    int length = fixedLength[op];
    if (op == kOpVersion && version_ == 2) length = 2;
    return skip(length);
  }
  if (version_ == 1 && op > 0xA1) return fail("The picture holds an unknown opcode.");
  switch (op) {
    case kOpClip:
      return skipSized(10);
    case 0x12:
    case 0x13:
    case 0x14:
      return skipPixPat();
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x2F:
      return skipWordCounted();
    case 0x28:  // LongText: txLoc, count, text
      return skipText(4);
    case 0x29:  // DHText: dh, count, text
    case 0x2A:  // DVText
      return skipText(1);
    case 0x2B:  // DHDVText: dh, dv, count, text
      return skipText(2);
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x73:
    case 0x74:
    case 0x75:
    case 0x76:
    case 0x77:
      return skipSized(10);
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87:
      return skipSized(10);
    case kOpBitsRect:
    case kOpBitsRgn:
    case kOpPackBitsRect:
    case kOpPackBitsRgn:
      return bitsOp(op);
    case kOpDirectBitsRect:
    case kOpDirectBitsRgn:
      return directBitsOp(op);
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x95:
    case 0x96:
    case 0x97:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      return skipWordCounted();
    case kOpLongComment: {  // kind, size, data
      if (!has(4)) return truncated();
      u16();
      return skip(u16());
    }
    default:
      break;
  }
  if (op >= 0xA2 && op <= 0xAF) return skipWordCounted();
  if (op >= 0xB0 && op <= 0xCF) return true;
  if (op >= 0xD0 && op <= 0xFE) return skipLongCounted();
  if (op >= 0x0100 && op <= 0x7FFF) return skip(2 * (op >> 8));
  if (op >= 0x8000 && op <= 0x80FF) return true;
  return skipLongCounted();  // 0x8100..0xFFFF, QuickTime pictures among them
}

bool Decoder::skipWordCounted() {
  if (!has(2)) return truncated();
  return skip(u16());
}

bool Decoder::skipLongCounted() {
  if (!has(4)) return truncated();
  return skip(qsizetype(u32()));
}

bool Decoder::skipText(int before) {
  if (!skip(before) || !has(1)) return truncated();
  return skip(u8());
}

namespace {

bool looksLikePictAt(const uchar* d, qsizetype size, qsizetype offset) {
  if (size < offset + 12) return false;
  const uchar* p = d + offset + 2;
  auto s16 = [&](int i) { return int(qint16(quint16((p[i] << 8) | p[i + 1]))); };
  if (s16(4) <= s16(0) || s16(6) <= s16(2)) return false;
  const uchar* v = p + 8;
  if (v[0] == 0x11 && v[1] == 0x01) return true;
  return size >= offset + 14 && v[0] == 0x00 && v[1] == 0x11 && v[2] == 0x02 && v[3] == 0xFF;
}

}  // namespace

int pictureOffset(const QByteArray& bytes) {
  const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype size = bytes.size();
  if (looksLikePictAt(d, size, kHeaderSize)) return kHeaderSize;
  if (looksLikePictAt(d, size, 0)) return 0;
  // Pictures embedded in OLE documents carry "PICT" instead of the header.
  if (size >= 4 && std::memcmp(d, "PICT", 4) == 0 && looksLikePictAt(d, size, 4)) return 4;
  return -1;
}

Picture decode(const QByteArray& bytes, QString* error, qint64 maxPixels) {
  try {
    Decoder decoder(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), maxPixels);
    return decoder.run(error);
  } catch (const std::bad_alloc&) {
    if (error) *error = QStringLiteral("There is not enough memory for the picture.");
    return {};
  }
}

}  // namespace PictCodec
