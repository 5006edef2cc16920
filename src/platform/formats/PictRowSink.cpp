/*
 * Places pixmap rows, handed over one at a time, on the canvas, clipped and scaled to the nearest
 * pixel, as opaque 32-bit colours. The constructor works out once which pixmap column feeds each
 * canvas column; row() then finds the canvas rows a pixmap row feeds, converts it once and copies
 * the result to the others. coversCanvas() lets the caller skip the white fill when the rows will
 * overwrite the whole canvas.
 */
#include "platform/formats/PictRowSink.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace PictCodec {

RowSink::RowSink(Picture& canvas, const Rect& frame, const PixelFormat& format, Layout layout, const Rect* source,
                 const Rect* target)
    : format_(format), layout_(layout), canvas_(canvas) {
  // Pixel patterns come without rectangles: their rows are read past, not drawn.
  if (!source || !target) return;
  const Rect& b = format.bounds;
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
    // Rounds down to the nearest source column: 2 columns stretched over 4 give 0, 0, 1, 1, and 4
    // shrunk to 2 give 0, 2.
    const qint64 sx = sx0_ + (cx - tx0_) * sw_ / tw_;
    if (sx < 0 || sx >= b.width()) continue;
    if (columns_.empty()) firstCanvasColumn_ = int(cx);
    if (int(cx) != firstCanvasColumn_ + int(columns_.size())) break;  // columns are contiguous
    columns_.push_back(int(sx));
  }
  // With equal widths the pixmap columns rise by one, so row() can convert straight into the
  // canvas.
  identity_ = sw_ == tw_ && !columns_.empty();
  line_.resize(size_t(b.width()));
}

bool RowSink::coversCanvas() const {
  if (!active_ || !identity_ || firstCanvasColumn_ != 0 || qsizetype(columns_.size()) != canvas_.Width())
    return false;
  const qint64 height = canvas_.Height();
  // Unscaled, canvas row cy takes pixmap row sy0_ + cy - ty0_; checking the first and last canvas
  // rows covers those between.
  return sh_ == th_ && ty0_ <= 0 && ty0_ + th_ >= height && sy0_ - ty0_ >= 0 &&
         sy0_ + height - 1 - ty0_ < format_.bounds.height();
}

void RowSink::row(int y, const uchar* data) {
  if (!active_ || columns_.empty()) return;
  const qint64 sy = y - sy0_;
  if (sy < 0 || sy >= sh_) return;
  // Canvas rows whose nearest source row is sy.
  qint64 first = (sy * th_ + sh_ - 1) / sh_;
  // first and last are the rounded-up bounds of the target rows that scale back to sy. With 2
  // source rows over 5, row 0 fills 0 to 2 and row 1 fills 3 and 4. With 5 over 2, row 1 gets
  // first 1 and last 0, so it is dropped below.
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
    // Stored from lo on, so that line_ is indexed by pixmap column, as columns_ is.
    convert(data, lo, hi - lo + 1, line_.data() + lo);
    quint32* out = canvas_.row(int(first)) + firstCanvasColumn_;
    for (int i = 0; i < n; ++i) out[i] = line_[size_t(columns_[size_t(i)])];
  }
  for (qint64 cy = first + 1; cy <= last; ++cy)
    std::memcpy(canvas_.row(int(cy)) + firstCanvasColumn_, canvas_.row(int(first)) + firstCanvasColumn_,
                size_t(n) * 4);
}

void RowSink::convert(const uchar* data, int x0, int n, quint32* out) const {
  const int width = format_.bounds.width();
  switch (layout_) {
    case Layout::Indexed: {
      const int bits = format_.pixelSize;
      const int mask = (1 << bits) - 1;
      for (int i = 0; i < n; ++i) {
        const qint64 bit = qint64(x0 + i) * bits;
        // The leftmost pixel sits in the high bits: at 2 bits, pixel 1 starts at bit 2 and is
        // shifted down by 4.
        const int shift = 8 - bits - int(bit & 7);
        out[i] = format_.colours[(data[bit >> 3] >> shift) & mask];
      }
      break;
    }
    case Layout::Words16:
      for (int i = 0; i < n; ++i) {
        const int v = (data[2 * (x0 + i)] << 8) | data[2 * (x0 + i) + 1];
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Repeating the top bits at the bottom stretches 5 bits over the full range: 31 becomes
        // 255, 16 becomes 132.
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
      // Planes lie a full pixmap width apart, whatever n is. In a Planar4 row 10 pixels wide, the
      // first plane is passed over and red starts at 10, green at 20, blue at 30.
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
        // Interleaving b, g and r, alpha gives the bytes B, G, R, 0xff, which is 0xffRRGGBB in
        // little-endian memory.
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

}  // namespace PictCodec
