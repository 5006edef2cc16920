// 3D Glasses Depthmap (effect code 15): a stereo picture whose horizontal
// offset varies per pixel with a grey depth map.
//
// The depth map is stretched to the picture (each axis on its own, nearest
// pixel). For every box pixel x = (x, y), with the depth map's mean grey
// g = (r + g + b) / 3 there, D = 2 * depth and step = 255 / (D + 1):
//   off = trunc(g / step) - D          (black: -D, white: about +1)
//   t = (x + off, y), a = A(x), b = A(t)
//   B(t) = (a.r, b.g, b.b)   red/cyan
//   B(t) = (b.r, b.g, a.b)   yellow/blue
// Columns run left to right, so where several x reach one t the right-most
// stays; a t outside the picture is skipped. The offsets guard the left and
// top edges as for the one-picture glasses.
//
// Each row runs in three passes (a scatter straight into the picture, with
// its loads and stores interleaved over the large rows, runs two to four
// times slower):
//   1. the shift s = off + D (0 .. D + 1) of every box column, one byte each;
//   2. the scatter: slot[x + s] = A(x), later columns overwriting earlier
//      ones, into a small row of slots that stays in the cache;
//   3. every filled slot is mixed with A(t) and written to B(t).

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/Effects.h"

int depthOffset(int grey, int depth) {
  const int maximumShift = 2 * std::clamp(depth, 1, 10);
  const double step = 255.0 / (maximumShift + 1);
  return int(grey / step) - maximumShift;
}

namespace {

// The shift (offset + maximum shift) of depth-map pixels at one depth.
class Shifts {
 public:
  explicit Shifts(int depth) : maximumShift_(2 * std::clamp(depth, 1, 10)) {
    // Indexed by the sum of the three channels, so the mean needs no division.
    for (int sum = 0; sum <= 3 * 255; ++sum) ofSum_[sum] = uint8_t(depthOffset(sum / 3, depth) + maximumShift_);
    // The same shifts as grey * multiplier >> 16, where some multiplier gives
    // exactly the table's value for every grey (it does for depths 1 .. 10;
    // the table stays the reference).
    const int estimate = int((65536 * (maximumShift_ + 1) + 254) / 255);
    for (int m = std::max(1, estimate - 8); m <= std::min(65535, estimate + 8) && !multiplier_; ++m) {
      bool exact = true;
      for (int grey = 0; grey < 256 && exact; ++grey) exact = (grey * m) >> 16 == ofSum_[3 * grey];
      if (exact) multiplier_ = m;
    }
  }

  int maximumShift() const { return maximumShift_; }

  // The shifts of count pixels.
  void compute(const quint32* pixels, int count, uint8_t* shifts) const {
    int i = 0;
#if defined(__SSE2__)
    if (multiplier_) {
      const __m128i redBlue = _mm_set1_epi32(0x00ff00ff), green = _mm_set1_epi32(0xff), ones = _mm_set1_epi16(1);
      const __m128i third = _mm_set1_epi16(short(0xaaab)), multiplier = _mm_set1_epi16(short(multiplier_));
      // r + g + b of four pixels: 16-bit lanes (b + g, r), then pairs added.
      auto sumsOfFour = [&](const quint32* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_madd_epi16(_mm_add_epi16(_mm_and_si128(v, redBlue), _mm_and_si128(_mm_srli_epi16(v, 8), green)), ones);
      };
      // sum / 3 is sum * 0xaaab >> 17 for every sum up to 765.
      auto shiftsOfEight = [&](const quint32* p) {
        const __m128i sums = _mm_packs_epi32(sumsOfFour(p), sumsOfFour(p + 4));
        const __m128i grey = _mm_srli_epi16(_mm_mulhi_epu16(sums, third), 1);
        return _mm_mulhi_epu16(grey, multiplier);
      };
      for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(shifts + i),
                         _mm_packus_epi16(shiftsOfEight(pixels + i), shiftsOfEight(pixels + i + 8)));
    }
#endif
    for (; i < count; ++i) {
      const quint32 p = pixels[i];
      shifts[i] = ofSum_[((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)];
    }
  }

 private:
  int maximumShift_;
  std::array<uint8_t, 3 * 255 + 1> ofSum_;
  int multiplier_ = 0;  // 0: none found, the table alone gives the shifts
};

}  // namespace

bool depthMapAnaglyph(const Picture& source, Picture& destination, const QRect& box,
                      const DepthMapSettings& settings, EffectRun& run) {
  const Picture& map = settings.depthMap;
  if (map.isNull()) return !run.stopped();
  const int width = source.Width(), height = source.Height();
  const int top = std::max({box.top(), 0, -settings.yOffset});
  const int bottom = std::min(box.bottom(), height - 1);
  const int left = std::max({box.left(), 0, -settings.xOffset});
  const int right = std::min(box.right(), width - 1);
  if (left > right) return forEachRow(run, top, bottom, [](int) {});

  const Shifts shifts(settings.depth);
  const int maximumShift = shifts.maximumShift();
  const int count = right - left + 1;
  std::vector<uint8_t> rowShifts(count);
  // Slot j holds the source pixel bound for column left - maximumShift + j
  // (alpha forced on, so 0 means "none").
  std::vector<quint32> bound(count + maximumShift + 1, 0);
  const int firstTarget = std::max(left - maximumShift, 0), lastTarget = std::min(right + 1, width - 1);

  // A map of another width, each map row worked out once: a map no wider
  // than the box gets the shifts of its whole row, spread over the picture's
  // columns by the nearest map column; a wider one has its nearest pixels
  // gathered first.
  const bool sameWidth = map.Width() == width;
  const bool spread = !sameWidth && map.Width() <= count;
  std::vector<int> mapColumn(sameWidth ? 0 : count);
  for (int i = 0; i < int(mapColumn.size()); ++i)
    mapColumn[i] = int((2 * qint64(left + i) + 1) * map.Width() / (2 * qint64(width)));
  std::vector<uint8_t> mapRowShifts(spread ? map.Width() : 0);
  std::vector<quint32> gathered(sameWidth || spread ? 0 : count);
  int mapRowDone = -1;

  const quint32 kept = (settings.yellowBlue ? 0x000000ffu : 0x00ff0000u) | 0xff000000u;
  const quint32 moved = ~kept & 0x00ffffffu;
  return forEachRow(run, top, bottom, [&](int y) {
    const int mapRow = int((2 * qint64(y) + 1) * map.Height() / (2 * qint64(height)));
    if (sameWidth) {
      shifts.compute(map.row(mapRow) + left, count, rowShifts.data());
    } else {
      if (mapRow != mapRowDone) {
        const quint32* mapPixels = map.row(mapRow);
        if (spread) {
          shifts.compute(mapPixels, map.Width(), mapRowShifts.data());
          for (int i = 0; i < count; ++i) rowShifts[i] = mapRowShifts[mapColumn[i]];
        } else {
          for (int i = 0; i < count; ++i) gathered[i] = mapPixels[mapColumn[i]];
          shifts.compute(gathered.data(), count, rowShifts.data());
        }
        mapRowDone = mapRow;
      }
    }

    const quint32* a = source.row(y);
    const quint32* from = a + left;
    quint32* slot = bound.data();
    const uint8_t* shift = rowShifts.data();
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4, slot += 4) {
      slot[0 + shift[i]] = from[i] | 0xff000000u;
      slot[1 + shift[i + 1]] = from[i + 1] | 0xff000000u;
      slot[2 + shift[i + 2]] = from[i + 2] | 0xff000000u;
      slot[3 + shift[i + 3]] = from[i + 3] | 0xff000000u;
    }
    for (; i < count; ++i, ++slot) slot[shift[i]] = from[i] | 0xff000000u;

    quint32* to = destination.row(y);
    quint32* filled = bound.data() + (firstTarget - (left - maximumShift));
    int t = firstTarget, j = 0;
#if defined(__SSE2__)
    const __m128i keptLanes = _mm_set1_epi32(int(kept)), movedLanes = _mm_set1_epi32(int(moved));
    for (; t + 4 <= lastTarget + 1; t += 4, j += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filled + j));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(filled + j), _mm_setzero_si128());
      const __m128i empty = _mm_cmpeq_epi32(s, _mm_setzero_si128());
      const __m128i mixed = _mm_or_si128(_mm_and_si128(s, keptLanes),
                                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + t)), movedLanes));
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + t));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + t),
                       _mm_or_si128(_mm_and_si128(empty, old), _mm_andnot_si128(empty, mixed)));
    }
#endif
    for (; t <= lastTarget; ++t, ++j)
      if (const quint32 s = std::exchange(filled[j], 0u)) to[t] = (s & kept) | (a[t] & moved);
  });
}
