// The PICT writer: a version 2 picture (Apple, "Inside Macintosh: Imaging
// With QuickDraw" (1994), appendix A "Picture Opcodes"): the 512-byte zero
// header, picSize, picFrame, the version opcode, the extended header, the
// clip region, then one DirectBitsRect per strip of at most 4095 columns,
// whose PixMap is pixelSize 32, cmpCount 3, packType 4 (each row's red,
// green and blue planes PackBits-compressed together), and the end opcode.
// PictFormat.h says which pixmap widths are avoided and why.
#include "platform/formats/PictCodec.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/formats/PackBits.h"
#include "platform/formats/PictFormat.h"

namespace PictCodec {
namespace {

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
  int pixmapWidth; // width of the PixMap (>= width, see PictFormat.h)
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
  put16(p + 10, kOpVersion);
  put16(p + 12, kVersion2);
  put16(p + 14, kOpHeader);
  put16(p + 16, 0xFFFE);
  put16(p + 18, 0);
  put32(p + 20, 0x00480000);  // 72 dpi
  put32(p + 24, 0x00480000);
  put16(p + 28, 0);  // srcRect: the picture's own pixels
  put16(p + 30, 0);
  put16(p + 32, height);
  put16(p + 34, width);
  put32(p + 36, 0);
  put16(p + 40, kOpClip);  // the frame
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
    const bool wordCounts = rowBytes > kWordCountAbove;
    p = sink.reserve(70);
    put16(p, kOpDirectBitsRect);
    put32(p + 2, 0x000000FF);  // baseAddr
    put16(p + 6, rowBytes | kPixMapFlag);
    put16(p + 8, 0);  // bounds
    put16(p + 10, strip.left);
    put16(p + 12, height);
    put16(p + 14, strip.left + pw);
    put16(p + 16, 0);  // pmVersion
    put16(p + 18, kPackTypePlanes);
    put32(p + 20, 0);  // packSize
    put32(p + 24, 0x00480000);
    put32(p + 28, 0x00480000);
    put16(p + 32, kPixelTypeRgbDirect);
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
  put16(p, kOpEndOfPicture);
  sink.commit(2);
  return true;
}

}  // namespace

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

}  // namespace PictCodec
