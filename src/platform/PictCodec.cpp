#include "platform/PictCodec.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// References: Apple, "Inside Macintosh: Imaging With QuickDraw" (1994),
// appendix A "Picture Opcodes" and chapter 4 (PixMap, ColorTable, PackBits);
// Apple Technical Note TN1023 "Understanding PackBits".
//
// Two rules of the format are read differently by different programs, and
// the writer below avoids the cases where they disagree:
// - the byte count in front of a packed row is a word when rowBytes > 250
//   (Apple); ImageMagick decides by (pixel bytes of the row) > 200 instead;
// - rows with rowBytes < 8 are stored unpacked (Apple); ImageMagick goes by
//   (pixel bytes of the row) < 8 when reading, and packs every row when
//   writing (its palette pictures 1 to 7 pixels wide, its 1-pixel-wide
//   true-colour pictures).
// So the writer never emits a pixmap 1, 2 or 63..66 pixels wide: such a
// pixmap is widened (repeating its last column) and srcRect/dstRect name the
// picture's own columns. The reader falls back to the other count size when
// a pixmap's rows do not decode with the first, and reads short rows both
// ways (see Decoder::run).

namespace PictCodec {
namespace {

// ---------------------------------------------------------------- writer --

constexpr int kMaxStripWidth = 4095;  // rowBytes = 4 * width must stay < 0x4000

void put16(uchar* p, int v) {
  p[0] = uchar(v >> 8);
  p[1] = uchar(v);
}
void put32(uchar* p, quint32 v) {
  p[0] = uchar(v >> 24);
  p[1] = uchar(v >> 16);
  p[2] = uchar(v >> 8);
  p[3] = uchar(v);
}

// Worst case of packBits for n bytes: one header byte per 128 literal bytes.
qsizetype packedBound(qsizetype n) { return n + (n + 127) / 128; }

// Where the next run of 3 equal bytes at or after i starts (n when none).
qsizetype findRun(const uchar* src, qsizetype i, qsizetype n) {
#ifdef __SSE2__
  while (i + 18 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 2));
    const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(a, c)));
    if (mask) return i + __builtin_ctz(unsigned(mask));
    i += 16;
  }
#endif
  for (; i + 2 < n; ++i)
    if (src[i] == src[i + 1] && src[i] == src[i + 2]) return i;
  return n;
}

// The end of the run of src[start] that begins at start, at most limit.
qsizetype runEnd(const uchar* src, qsizetype start, qsizetype limit) {
  const uchar value = src[start];
  qsizetype j = start + 1;
#ifdef __SSE2__
  const __m128i v = _mm_set1_epi8(char(value));
  while (j + 16 <= limit) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), v));
    if (mask != 0xFFFF) return j + __builtin_ctz(~unsigned(mask));
    j += 16;
  }
#endif
  while (j < limit && src[j] == value) ++j;
  return j;
}

// PackBits (Apple): a header byte h, then h + 1 literal bytes when h < 128, or
// one byte repeated 257 - h times when h > 128. Runs of 3 or more identical
// bytes become repeats; everything else is gathered into literals.
// src must be readable 16 bytes past n and dst writable 16 bytes past the
// packed length: literals are copied in whole 16-byte pieces.
qsizetype packBits(const uchar* src, qsizetype n, uchar* dst) {
  uchar* out = dst;
  qsizetype literalStart = 0;
  auto flushLiteral = [&](qsizetype end) {
    while (literalStart < end) {
      const qsizetype length = std::min<qsizetype>(128, end - literalStart);
      *out++ = uchar(length - 1);
#ifdef __SSE2__
      for (qsizetype k = 0; k < length; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + literalStart + k)));
#else
      std::memcpy(out, src + literalStart, size_t(length));
#endif
      out += length;
      literalStart += length;
    }
  };
  qsizetype i = 0;
  for (;;) {
    const qsizetype start = findRun(src, i, n);
    if (start >= n) break;
    flushLiteral(start);
    const qsizetype end = runEnd(src, start, std::min<qsizetype>(n, start + 128));
    *out++ = uchar(257 - (end - start));
    *out++ = src[start];
    i = literalStart = end;
  }
  flushLiteral(n);
  return out - dst;
}

// The red, green and blue bytes of n pixels 0xffRRGGBB, each to its plane.
void splitPlanes(const quint32* line, int n, uchar* red, uchar* green, uchar* blue) {
  int x = 0;
#ifdef __SSE2__
  const __m128i low = _mm_set1_epi32(0xff);
  auto plane = [&](const __m128i p[4], int shift) {
    const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p[0], shift), low),
                                      _mm_and_si128(_mm_srli_epi32(p[1], shift), low));
    const __m128i b = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p[2], shift), low),
                                      _mm_and_si128(_mm_srli_epi32(p[3], shift), low));
    return _mm_packus_epi16(a, b);
  };
  for (; x + 16 <= n; x += 16) {
    __m128i p[4];
    for (int k = 0; k < 4; ++k) p[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x + 4 * k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), plane(p, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(green + x), plane(p, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + x), plane(p, 0));
  }
#endif
  for (; x < n; ++x) {
    const quint32 pixel = line[x];
    red[x] = uchar(pixel >> 16);
    green[x] = uchar(pixel >> 8);
    blue[x] = uchar(pixel);
  }
}

// Collects the output; with a device, hands it on in pieces of about 1 MiB.
class ByteSink {
public:
  explicit ByteSink(QIODevice* device, qsizetype expected) : device_(device) {
    data_.resize(device ? std::min<qsizetype>(expected, 2 << 20) : expected);
  }
  uchar* reserve(qsizetype n) {
    if (used_ + n > data_.size()) grow(n);
    return reinterpret_cast<uchar*>(data_.data()) + used_;
  }
  void commit(qsizetype n) { used_ += n; }
  qsizetype written() const { return flushed_ + used_; }
  void flushIfLarge() {
    if (device_ && used_ >= (1 << 20)) flush();
  }
  bool finish() {
    if (device_) {
      flush();
      return ok_;
    }
    data_.resize(used_);
    return true;
  }
  QByteArray& data() { return data_; }

private:
  void flush() {
    if (used_ == 0) return;
    if (ok_ && device_->write(data_.constData(), used_) != used_) ok_ = false;
    flushed_ += used_;
    used_ = 0;
  }
  void grow(qsizetype n) {
    if (device_) flush();
    if (used_ + n > data_.size()) data_.resize(std::max<qsizetype>(data_.size() * 2, used_ + n));
  }

  QIODevice* device_;
  QByteArray data_;
  qsizetype used_ = 0;
  qsizetype flushed_ = 0;
  bool ok_ = true;
};

struct Strip {
  int left;        // first picture column
  int width;       // picture columns in this strip
  int pixmapWidth; // width of the PixMap (>= width, see the note at the top)
};

std::vector<Strip> stripsFor(int width) {
  const int count = (width + kMaxStripWidth - 1) / kMaxStripWidth;
  std::vector<Strip> strips;
  int left = 0;
  for (int i = 0; i < count; ++i) {
    const int w = (width - left) / (count - i);  // even split, widths differ by at most 1
    int pixmapWidth = w;
    if (pixmapWidth < 3) pixmapWidth = 3;
    if (pixmapWidth >= 63 && pixmapWidth <= 66) pixmapWidth = 67;
    strips.push_back({left, w, pixmapWidth});
    left += w;
  }
  return strips;
}

bool encodeTo(const Picture& picture, ByteSink& sink) {
  const int width = picture.Width();
  const int height = picture.Height();
  const std::vector<Strip> strips = stripsFor(width);

  uchar* p = sink.reserve(kHeaderSize + 64);
  std::memset(p, 0, kHeaderSize);
  p += kHeaderSize;
  put16(p, 0);  // picSize, patched at the end
  put16(p + 2, 0);
  put16(p + 4, 0);
  put16(p + 6, height);
  put16(p + 8, width);
  put16(p + 10, 0x0011);  // version opcode
  put16(p + 12, 0x02FF);  // version 2
  put16(p + 14, 0x0C00);  // extended version 2 header
  put16(p + 16, 0xFFFE);
  put16(p + 18, 0);
  put32(p + 20, 0x00480000);  // 72 dpi
  put32(p + 24, 0x00480000);
  put16(p + 28, 0);  // srcRect: the picture's own pixels
  put16(p + 30, 0);
  put16(p + 32, height);
  put16(p + 34, width);
  put32(p + 36, 0);
  put16(p + 40, 0x0001);  // clip region: the frame
  put16(p + 42, 10);
  put16(p + 44, 0);
  put16(p + 46, 0);
  put16(p + 48, height);
  put16(p + 50, width);
  sink.commit(kHeaderSize + 52);

  std::vector<uchar> planes;
  for (const Strip& strip : strips) {
    const int pw = strip.pixmapWidth;
    const int rowBytes = 4 * pw;
    const bool wordCounts = rowBytes > 250;
    p = sink.reserve(70);
    put16(p, 0x009A);  // DirectBitsRect
    put32(p + 2, 0x000000FF);  // baseAddr
    put16(p + 6, rowBytes | 0x8000);
    put16(p + 8, 0);  // bounds
    put16(p + 10, strip.left);
    put16(p + 12, height);
    put16(p + 14, strip.left + pw);
    put16(p + 16, 0);  // pmVersion
    put16(p + 18, 4);  // packType: component planes, PackBits
    put32(p + 20, 0);  // packSize
    put32(p + 24, 0x00480000);
    put32(p + 28, 0x00480000);
    put16(p + 32, 16);  // pixelType RGBDirect
    put16(p + 34, 32);  // pixelSize
    put16(p + 36, 3);   // cmpCount
    put16(p + 38, 8);   // cmpSize
    put32(p + 40, 0);   // planeBytes
    put32(p + 44, 0);   // pmTable
    put32(p + 48, 0);   // pmReserved
    for (int r = 0; r < 2; ++r) {  // srcRect, dstRect
      put16(p + 52 + 8 * r, 0);
      put16(p + 54 + 8 * r, strip.left);
      put16(p + 56 + 8 * r, height);
      put16(p + 58 + 8 * r, strip.left + strip.width);
    }
    put16(p + 68, 0);  // mode srcCopy
    sink.commit(70);

    planes.resize(size_t(3) * pw + 16);
    uchar* red = planes.data();
    uchar* green = red + pw;
    uchar* blue = green + pw;
    const qsizetype bound = packedBound(3 * pw) + 2 + 16;
    for (int y = 0; y < height; ++y) {
      splitPlanes(picture.constRow(y) + strip.left, strip.width, red, green, blue);
      for (int x = strip.width; x < pw; ++x) {
        red[x] = red[x - 1];
        green[x] = green[x - 1];
        blue[x] = blue[x - 1];
      }
      uchar* out = sink.reserve(bound);
      const int countBytes = wordCounts ? 2 : 1;
      const qsizetype packed = packBits(planes.data(), 3 * pw, out + countBytes);
      if (wordCounts)
        put16(out, int(packed));
      else
        out[0] = uchar(packed);
      sink.commit(countBytes + packed);
      sink.flushIfLarge();
    }
    if ((sink.written() - kHeaderSize) & 1) {
      *sink.reserve(1) = 0;
      sink.commit(1);
    }
  }
  p = sink.reserve(2);
  put16(p, 0x00FF);
  sink.commit(2);
  return true;
}

// ---------------------------------------------------------------- reader --

struct Rect {
  int top = 0, left = 0, bottom = 0, right = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// What a BitMap or PixMap says about its pixels.
struct PixelFormat {
  bool isPixMap = false;
  int rowBytes = 0;
  Rect bounds;
  int packType = 0;
  int pixelSize = 1;
  int cmpCount = 1;
  quint32 colours[256];
};

class Decoder {
public:
  Decoder(const uchar* data, qsizetype size, qint64 maxPixels) : data_(data), size_(size), maxPixels_(maxPixels) {}

  Picture run(QString* error) {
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

private:
  void restart() {
    pos_ = 0;
    canvas_ = Picture();
    drewPixels_ = canvasFilled_ = false;
    paintedPixels_ = 0;
    error_.clear();
  }

  bool fail(const char* why) {
    if (error_.isEmpty()) error_ = QString::fromLatin1(why);
    return false;
  }
  bool truncated() { return fail("The picture file is truncated."); }

  bool has(qsizetype n) const { return n >= 0 && size_ - pos_ >= n; }
  int u8() { return data_[pos_++]; }
  int u16() {
    const int v = (data_[pos_] << 8) | data_[pos_ + 1];
    pos_ += 2;
    return v;
  }
  int s16() { return int(qint16(quint16(u16()))); }
  quint32 u32() {
    const quint32 v = (quint32(data_[pos_]) << 24) | (quint32(data_[pos_ + 1]) << 16) |
                      (quint32(data_[pos_ + 2]) << 8) | data_[pos_ + 3];
    pos_ += 4;
    return v;
  }
  bool skip(qsizetype n) {
    if (!has(n)) return truncated();
    pos_ += n;
    return true;
  }
  bool readRect(Rect& r) {
    if (!has(8)) return truncated();
    r.top = s16();
    r.left = s16();
    r.bottom = s16();
    r.right = s16();
    return true;
  }
  // A region or polygon: a size word that counts itself, then the rest.
  bool skipSized(int minimum) {
    if (!has(2)) return truncated();
    const int size = u16();
    if (size < minimum) return fail("The picture holds a region or polygon of a wrong size.");
    return skip(size - 2);
  }

  bool decode() {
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
      if (op == 0x00FF) break;
      if (!opcode(op)) return false;
    }
    if (!drewPixels_) return fail("The picture holds no bitmap.");
    return true;
  }

  bool opcode(int op) {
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
      if (op == 0x11 && version_ == 2) length = 2;
      return skip(length);
    }
    if (version_ == 1 && op > 0xA1) return fail("The picture holds an unknown opcode.");
    switch (op) {
      case 0x01:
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
      case 0x90:
      case 0x91:
      case 0x98:
      case 0x99:
        return bitsOp(op);
      case 0x9A:
      case 0x9B:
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
      case 0xA1: {  // LongComment: kind, size, data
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

  bool skipWordCounted() {
    if (!has(2)) return truncated();
    return skip(u16());
  }
  bool skipLongCounted() {
    if (!has(4)) return truncated();
    return skip(qsizetype(u32()));
  }
  bool skipText(int before) {
    if (!skip(before) || !has(1)) return truncated();
    return skip(u8());
  }

  // rowBytes and bounds of a BitMap, or a whole PixMap (without baseAddr).
  bool readPixelFormat(PixelFormat& format, bool forceDirect) {
    if (!has(2)) return truncated();
    const int rowBytesWord = u16();
    format.isPixMap = forceDirect || (rowBytesWord & 0x8000);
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
        if (format.cmpCount != 3 && format.cmpCount != 4 && format.packType == 4)
          return fail("The picture holds a pixmap of an unknown component count.");
        break;
      default:
        return fail("The picture holds a pixmap of an unknown depth.");
    }
    return true;
  }

  bool readColourTable(PixelFormat& format) {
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

  bool skipPixPat() {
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

  bool bitsOp(int op) {
    PixelFormat format;
    if (!readPixelFormat(format, false)) return false;
    if (format.isPixMap && !readColourTable(format)) return false;
    return drawOp(op, format, op == 0x98 || op == 0x99, op == 0x91 || op == 0x99);
  }

  bool directBitsOp(int op) {
    if (!skip(4)) return false;  // baseAddr
    PixelFormat format;
    if (!readPixelFormat(format, true)) return false;
    return drawOp(op, format, true, op == 0x9B);
  }

  bool drawOp(int, PixelFormat& format, bool packed, bool hasRegion) {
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

  // How the rows are stored.
  enum class Packing { Raw, Bytes, Words };

  // Reads (and, with source and target, draws) the pixel data that follows
  // a BitMap/PixMap. packed: the opcode is one of the packed ones.
  bool pixelData(const PixelFormat& format, bool packed, const Rect* source, const Rect* target) {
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
      if (!packed || (rowBytes < 8 && !smallRowsPacked_)) packing = Packing::Raw;
    } else if (format.pixelSize == 16) {
      needed = qsizetype(width) * 2;
      layout = Layout::Words16;
      if ((rowBytes < 8 && !smallRowsPacked_) || format.packType == 1 || !packed) {
        packing = Packing::Raw;
        if (rowBytes < needed) return fail("The picture holds a pixmap whose rows are too short.");
      } else if (format.packType == 0 || format.packType == 3) {
        packing = Packing::Words;
      } else {
        return fail("The picture holds a pixmap of an unknown packing.");
      }
    } else {
      if ((rowBytes < 8 && !smallRowsPacked_) || format.packType == 1 || !packed) {
        packing = Packing::Raw;
        needed = qsizetype(width) * 4;
        layout = Layout::Chunky32;
        if (rowBytes < needed) return fail("The picture holds a pixmap whose rows are too short.");
      } else if (format.packType == 2) {
        packing = Packing::Raw;
        needed = qsizetype(width) * 3;
        rawStride = needed;
        layout = Layout::Chunky24;
      } else if (format.packType == 0 || format.packType == 4) {
        const int components = format.cmpCount == 4 ? 4 : 3;
        needed = qsizetype(width) * components;
        layout = components == 4 ? Layout::Planar4 : Layout::Planar3;
      } else {
        return fail("The picture holds a pixmap of an unknown packing.");
      }
    }

    RowSink sinkRows(*this, format, layout, source, target);
    if (source && !canvasFilled_) {
      if (!sinkRows.coversCanvas()) canvas_.fill(0xffffff);
      canvasFilled_ = true;
    }
    if (packed && rowBytes < 8) sawSmallPackedRows_ = true;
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
    const bool exactRows = rowBytes < 8;
    const qsizetype slack = std::max<qsizetype>(rowBytes, needed) - needed + (exactRows ? 0 : 256);
    std::vector<uchar> buffer(size_t(needed + slack + 16));
    const bool firstWords = rowBytes > 250;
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

  // PackBits: decodes exactly n input bytes, of readable bytes present at in.
  // The output must reach needed bytes; up to slack bytes beyond it are
  // accepted (and not used). out holds needed + slack + 16 bytes, so runs
  // are written in whole 16-byte stores (short runs are the common case and
  // memset/memcpy start slowly).
  static bool unpackBytes(const uchar* in, qsizetype n, qsizetype readable, uchar* out, qsizetype needed,
                          qsizetype slack) {
    qsizetype i = 0, o = 0;
    const qsizetype limit = needed + slack;
    while (i < n) {
      const int header = in[i++];
      if (header < 128) {
        const qsizetype length = header + 1;
        if (i + length > n || o + length > limit) return false;
#ifdef __SSE2__
        if (i + 128 <= readable) {
          for (qsizetype k = 0; k < length; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + k)));
        } else
#endif
          std::memcpy(out + o, in + i, size_t(length));
        o += length;
        i += length;
      } else if (header > 128) {
        const qsizetype length = 257 - header;
        if (i >= n || o + length > limit) return false;
#ifdef __SSE2__
        const __m128i value = _mm_set1_epi8(char(in[i]));
        for (qsizetype k = 0; k < length; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + k), value);
#else
        std::memset(out + o, in[i], size_t(length));
#endif
        o += length;
        ++i;
      }
    }
    return o >= needed;
  }

  // PackBits over 16-bit units (packType 3).
  static bool unpackWords(const uchar* in, qsizetype n, uchar* out, qsizetype needed, qsizetype slack) {
    qsizetype i = 0, o = 0;
    const qsizetype limit = needed + slack;
    while (i < n) {
      const int header = in[i++];
      if (header < 128) {
        const qsizetype length = 2 * (header + 1);
        if (i + length > n || o + length > limit) return false;
        if (o < needed) std::memcpy(out + o, in + i, size_t(std::min(length, needed - o)));
        o += length;
        i += length;
      } else if (header > 128) {
        const qsizetype repeats = 257 - header;
        if (i + 2 > n || o + 2 * repeats > limit) return false;
        for (qsizetype r = 0; r < repeats; ++r, o += 2) {
          if (o + 2 <= needed) {
            out[o] = in[i];
            out[o + 1] = in[i + 1];
          }
        }
        i += 2;
      }
    }
    return o >= needed;
  }

  enum class Layout { Indexed, Words16, Chunky32, Chunky24, Planar3, Planar4 };

  // Turns decoded rows into pixels of the canvas: srcRect (in the pixmap's
  // bounds) is drawn into dstRect (in picture coordinates), scaled by
  // nearest neighbour when the two differ in size, clipped to the canvas.
  class RowSink {
  public:
    RowSink(Decoder& decoder, const PixelFormat& format, Layout layout, const Rect* source, const Rect* target)
        : format_(format), layout_(layout), canvas_(decoder.canvas_) {
      if (!source || !target) return;
      const Rect& b = format.bounds;
      const Rect& frame = decoder.frame_;
      source_ = *source;
      target_ = *target;
      // Target and source in canvas and pixmap-row coordinates.
      tx0_ = qint64(target->left) - frame.left;
      ty0_ = qint64(target->top) - frame.top;
      tw_ = target->width();
      th_ = target->height();
      sx0_ = qint64(source->left) - b.left;
      sy0_ = qint64(source->top) - b.top;
      sw_ = source->width();
      sh_ = source->height();
      if (tw_ <= 0 || th_ <= 0 || sw_ <= 0 || sh_ <= 0) return;
      active_ = true;
      // Canvas columns that receive pixels, and for each its pixmap column.
      const qint64 cx0 = std::max<qint64>(0, tx0_), cx1 = std::min<qint64>(canvas_.Width(), tx0_ + tw_);
      for (qint64 cx = cx0; cx < cx1; ++cx) {
        const qint64 sx = sx0_ + (cx - tx0_) * sw_ / tw_;
        if (sx < 0 || sx >= b.width()) continue;
        if (columns_.empty()) firstCanvasColumn_ = int(cx);
        if (int(cx) != firstCanvasColumn_ + int(columns_.size())) break;  // columns are contiguous
        columns_.push_back(int(sx));
      }
      identity_ = sw_ == tw_ && !columns_.empty();
      line_.resize(size_t(b.width()));
    }

    // Whether drawing this bitmap writes every pixel of the canvas.
    bool coversCanvas() const {
      if (!active_ || !identity_ || firstCanvasColumn_ != 0 || qsizetype(columns_.size()) != canvas_.Width())
        return false;
      const qint64 height = canvas_.Height();
      return sh_ == th_ && ty0_ <= 0 && ty0_ + th_ >= height && sy0_ - ty0_ >= 0 &&
             sy0_ + height - 1 - ty0_ < format_.bounds.height();
    }

    void row(int y, const uchar* data) {
      if (!active_ || columns_.empty()) return;
      const qint64 sy = y - sy0_;
      if (sy < 0 || sy >= sh_) return;
      // Canvas rows whose nearest source row is sy.
      qint64 first = (sy * th_ + sh_ - 1) / sh_;
      qint64 last = ((sy + 1) * th_ + sh_ - 1) / sh_ - 1;
      first = std::max<qint64>(first + ty0_, 0);
      last = std::min<qint64>(last + ty0_, canvas_.Height() - 1);
      if (first > last) return;
      const int s0 = columns_.front();
      const int n = int(columns_.size());
      if (identity_) {
        quint32* out = canvas_.row(int(first)) + firstCanvasColumn_;
        convert(data, s0, n, out);
      } else {
        const int s1 = columns_.back();
        const int lo = std::min(s0, s1), hi = std::max(s0, s1);
        convert(data, lo, hi - lo + 1, line_.data() + lo);
        quint32* out = canvas_.row(int(first)) + firstCanvasColumn_;
        for (int i = 0; i < n; ++i) out[i] = line_[size_t(columns_[size_t(i)])];
      }
      for (qint64 cy = first + 1; cy <= last; ++cy)
        std::memcpy(canvas_.row(int(cy)) + firstCanvasColumn_, canvas_.row(int(first)) + firstCanvasColumn_,
                    size_t(n) * 4);
    }

  private:
    // Pixels x0 .. x0 + n - 1 of a decoded row.
    void convert(const uchar* data, int x0, int n, quint32* out) const {
      const int width = format_.bounds.width();
      switch (layout_) {
        case Layout::Indexed: {
          const int bits = format_.pixelSize;
          const int mask = (1 << bits) - 1;
          for (int i = 0; i < n; ++i) {
            const qint64 bit = qint64(x0 + i) * bits;
            const int shift = 8 - bits - int(bit & 7);
            out[i] = format_.colours[(data[bit >> 3] >> shift) & mask];
          }
          break;
        }
        case Layout::Words16:
          for (int i = 0; i < n; ++i) {
            const int v = (data[2 * (x0 + i)] << 8) | data[2 * (x0 + i) + 1];
            const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            out[i] = 0xff000000u | (quint32((r << 3) | (r >> 2)) << 16) | (quint32((g << 3) | (g >> 2)) << 8) |
                     quint32((b << 3) | (b >> 2));
          }
          break;
        case Layout::Chunky32:
          for (int i = 0; i < n; ++i) {
            const uchar* p = data + 4 * (x0 + i);
            out[i] = 0xff000000u | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
          }
          break;
        case Layout::Chunky24:
          for (int i = 0; i < n; ++i) {
            const uchar* p = data + 3 * (x0 + i);
            out[i] = 0xff000000u | (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
          }
          break;
        case Layout::Planar3:
        case Layout::Planar4: {
          const uchar* red = data + (layout_ == Layout::Planar4 ? width : 0) + x0;
          const uchar* green = red + width;
          const uchar* blue = green + width;
          int i = 0;
#ifdef __SSE2__
          const __m128i alpha = _mm_set1_epi8(char(0xff));
          for (; i + 16 <= n; i += 16) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + i));
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + i));
            const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
            const __m128i raLow = _mm_unpacklo_epi8(r, alpha), raHigh = _mm_unpackhi_epi8(r, alpha);
            auto* o = reinterpret_cast<__m128i*>(out + i);
            _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLow, raLow));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLow, raLow));
            _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
            _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
          }
#endif
          for (; i < n; ++i)
            out[i] = 0xff000000u | (quint32(red[i]) << 16) | (quint32(green[i]) << 8) | blue[i];
          break;
        }
      }
    }

    const PixelFormat& format_;
    Layout layout_;
    Picture& canvas_;
    Rect source_, target_;
    qint64 tx0_ = 0, ty0_ = 0, tw_ = 0, th_ = 0, sx0_ = 0, sy0_ = 0, sw_ = 0, sh_ = 0;
    bool active_ = false;
    bool identity_ = false;
    int firstCanvasColumn_ = 0;
    std::vector<int> columns_;
    std::vector<quint32> line_;
  };

  const uchar* data_;
  qsizetype size_;
  qint64 maxPixels_;
  qsizetype pos_ = 0;
  qsizetype origin_ = 0;
  int version_ = 2;
  Rect frame_;
  Picture canvas_;
  bool drewPixels_ = false;
  bool canvasFilled_ = false;
  qint64 paintedPixels_ = 0;
  bool sawSmallPackedRows_ = false;  // a packed opcode had rows shorter than 8 bytes
  bool smallRowsPacked_ = false;
  QString error_;
};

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

QByteArray encode(const Picture& picture) {
  if (picture.isNull()) return {};
  try {
    qsizetype expected = kHeaderSize + 64;
    for (const Strip& strip : stripsFor(picture.Width()))
      expected += 72 + 16 + qsizetype(picture.Height()) * (2 + packedBound(3 * strip.pixmapWidth));
    ByteSink sink(nullptr, expected);
    encodeTo(picture, sink);
    sink.finish();
    QByteArray& data = sink.data();
    put16(reinterpret_cast<uchar*>(data.data()) + kHeaderSize, int((data.size() - kHeaderSize) & 0xFFFF));
    return std::move(data);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool encode(const Picture& picture, QIODevice* device) {
  if (picture.isNull() || !device) return false;
  try {
    const qint64 start = device->pos();
    ByteSink sink(device, 2 << 20);
    encodeTo(picture, sink);
    const qsizetype size = sink.written();
    if (!sink.finish()) return false;
    // picSize holds the low 16 bits of the picture's size.
    if (device->isSequential()) return true;
    const qint64 end = device->pos();
    uchar word[2];
    put16(word, int((size - kHeaderSize) & 0xFFFF));
    if (!device->seek(start + kHeaderSize) || device->write(reinterpret_cast<const char*>(word), 2) != 2)
      return false;
    return device->seek(end);
  } catch (const std::bad_alloc&) {
    return false;
  }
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
