// Quarter turns of a whole picture (Module1.Rotate90CW and its siblings).
// For a source W wide and H high, the pixel (x, y) lands at
//   clockwise:          (H - 1 - y, x)          result H x W
//   half turn:          (W - 1 - x, H - 1 - y)  result W x H
//   counter-clockwise:  (y, W - 1 - x)          result H x W
// The quarter turns copy in square tiles so that both pictures are walked
// through the cache a few lines at a time, four by four pixels transposed
// in registers; the half turn reverses rows.
// Each returns a new picture and leaves the source alone; the result is
// null when the run was stopped or the picture could not be made.

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/Effects.h"

namespace {

constexpr int kTile = 32;

// A picture whose every pixel the caller writes (no white fill first).
Picture unfilledPicture(int width, int height) { return Picture::unfilled(width, height); }

// The source pixel that lands at result (x, y).
template <bool Clockwise>
inline quint32 sourcePixel(const quint32* const* rows, int width, int height, int x, int y) {
  return Clockwise ? rows[height - 1 - x][y] : rows[x][width - 1 - y];
}

#if defined(__SSE2__)
// Result pixels (x .. x + 3, y .. y + 3): four runs of four source pixels,
// one per result column, transposed into four result rows.
template <bool Clockwise>
inline void turnBlock(const quint32* const* rows, quint32* const* to, int width, int height, int x, int y) {
  __m128i column[4];
  for (int i = 0; i < 4; ++i) {
    if (Clockwise) {
      column[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[height - 1 - x - i] + y));
    } else {
      const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[x + i] + width - 4 - y));
      column[i] = _mm_shuffle_epi32(run, _MM_SHUFFLE(0, 1, 2, 3));
    }
  }
  const __m128i low01 = _mm_unpacklo_epi32(column[0], column[1]);
  const __m128i high01 = _mm_unpackhi_epi32(column[0], column[1]);
  const __m128i low23 = _mm_unpacklo_epi32(column[2], column[3]);
  const __m128i high23 = _mm_unpackhi_epi32(column[2], column[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to[y] + x), _mm_unpacklo_epi64(low01, low23));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to[y + 1] + x), _mm_unpackhi_epi64(low01, low23));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to[y + 2] + x), _mm_unpacklo_epi64(high01, high23));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to[y + 3] + x), _mm_unpackhi_epi64(high01, high23));
}
#endif

// A picture of width x height on the pixel storage of spare when spare
// holds exactly that many pixels and shares them with nobody: a turn then
// needs no second picture of the document's size (on a large picture the
// fresh allocation costs as much as the turn itself). Otherwise a new one.
Picture pictureOnStorageOf(Picture&& spare, int width, int height) {
  QImage& storage = spare.image();
  if (storage.isNull() || storage.format() != QImage::Format_RGB32 || !storage.isDetached() ||
      qint64(storage.width()) * storage.height() != qint64(width) * height ||
      storage.bytesPerLine() != storage.width() * 4)
    return unfilledPicture(width, height);
  auto* owner = new QImage(std::move(storage));
  uchar* bits = owner->bits();
  return Picture(QImage(bits, width, height, width * 4, QImage::Format_RGB32,
                        [](void* image) { delete static_cast<QImage*>(image); }, owner));
}

template <bool Clockwise>
Picture quarterTurn(const Picture& source, EffectRun& run, Picture&& storage = Picture()) {
  if (source.isNull()) return Picture();
  const int width = source.Width(), height = source.Height();
  Picture result = pictureOnStorageOf(std::move(storage), height, width);
  if (result.isNull()) return result;
  std::vector<const quint32*> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = source.row(y);
  std::vector<quint32*> to(width);
  for (int y = 0; y < width; ++y) to[y] = result.row(y);
  const int resultWidth = height, resultHeight = width;
  const int bands = (resultHeight + kTile - 1) / kTile;
  const bool finished = forEachRow(run, 0, bands - 1, [&](int band) {
    const int top = band * kTile, bottom = std::min(top + kTile, resultHeight);
    for (int left = 0; left < resultWidth; left += kTile) {
      const int right = std::min(left + kTile, resultWidth);
      int y = top;
#if defined(__SSE2__)
      for (; y + 4 <= bottom; y += 4) {
        int x = left;
        for (; x + 4 <= right; x += 4) turnBlock<Clockwise>(rows.data(), to.data(), width, height, x, y);
        for (; x < right; ++x)
          for (int j = 0; j < 4; ++j) to[y + j][x] = sourcePixel<Clockwise>(rows.data(), width, height, x, y + j);
      }
#endif
      for (; y < bottom; ++y)
        for (int x = left; x < right; ++x) to[y][x] = sourcePixel<Clockwise>(rows.data(), width, height, x, y);
    }
  });
  return finished ? result : Picture();
}

}  // namespace

Picture Rotate90CW(const Picture& source, EffectRun& run) { return quarterTurn<true>(source, run); }

Picture rotate90CCW(const Picture& source, EffectRun& run) { return quarterTurn<false>(source, run); }

Picture Rotate90CW(const Picture& source, Picture&& storage, EffectRun& run) {
  return quarterTurn<true>(source, run, std::move(storage));
}

Picture rotate90CCW(const Picture& source, Picture&& storage, EffectRun& run) {
  return quarterTurn<false>(source, run, std::move(storage));
}

bool halfTurn(const Picture& source, Picture& destination, EffectRun& run) {
  if (destination.size() != source.size()) destination = unfilledPicture(source.Width(), source.Height());
  if (destination.isNull()) return false;
  const int width = source.Width(), height = source.Height();
  return forEachRow(run, 0, height - 1, [&](int y) {
    const quint32* from = source.row(height - 1 - y);
    std::reverse_copy(from, from + width, destination.row(y));
  });
}

Picture rotate180(const Picture& source, EffectRun& run) {
  Picture result;
  return halfTurn(source, result, run) ? result : Picture();
}
