// Neon Edges (Miscellaneous filter "Neon Edges"): the strength of the colour
// change towards the right and the lower neighbour, per channel:
//   a = (A(x, y).c - A(x + 1, y).c)^2,  b = (A(x, y).c - A(x, y + 1).c)^2
//   B(x, y).c = min(255, trunc(sqrt(2 * (a + b))))
// for the box less its right column and bottom row, which keep their
// colours (they serve as the neighbours). Flat areas turn black. A
// neighbour past the picture's right or bottom edge reads black, so a box
// that reaches one row past the picture glows its last row against black.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/ChannelRows.h"
#include "convert/Effects.h"

namespace {

// trunc(sqrt(2 * (a + b))) capped at 255, from the two differences. In
// single precision, which is exact here: 2 * (a + b) is capped at 255^2
// first, and a square root just below a whole number k stays at least
// 1 / (2k) below it, far more than a float's step there.
// All of it in floats (whole numbers below 2^24, so exact) to keep the
// loop in vector registers.
inline uint16_t edgeStrength(float here, float right, float below) {
  const float across = here - right, down = here - below;
  const float sum = std::min(2.0f * (across * across + down * down), 255.0f * 255.0f);
  return uint16_t(int(std::sqrt(sum)));
}

// One channel of count pixels: here[0 .. count] (one more on the right)
// and below[0 .. count - 1] into out.
void edgeRow(const uint16_t* here, const uint16_t* below, uint16_t* out, int count) {
  int i = 0;
#if defined(__SSE2__)
  // Eight pixels at a time: the two differences interleaved, so one
  // multiply-add gives across^2 + down^2 in 32 bits.
  const __m128 cap = _mm_set1_ps(255.0f * 255.0f);
  for (; i + 8 <= count; i += 8) {
    const __m128i centre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i + 1));
    const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i));
    const __m128i across = _mm_sub_epi16(centre, right), down = _mm_sub_epi16(centre, lower);
    const __m128i low = _mm_unpacklo_epi16(across, down), high = _mm_unpackhi_epi16(across, down);
    auto strength = [&](__m128i pair) {
      const __m128i twice = _mm_slli_epi32(_mm_madd_epi16(pair, pair), 1);
      return _mm_cvttps_epi32(_mm_sqrt_ps(_mm_min_ps(_mm_cvtepi32_ps(twice), cap)));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(strength(low), strength(high)));
  }
#endif
  for (; i < count; ++i) out[i] = edgeStrength(float(here[i]), float(here[i + 1]), float(below[i]));
}

}  // namespace

bool neonEdges(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const int width = source.Width(), height = source.Height();
  // The box may reach past the picture (one row past it under every Select
  // All): the written part is clipped, and the neighbours beyond the
  // picture, the spare column and row, read black.
  const int left = std::max(box.left(), 0), right = std::min(box.right() - 1, width - 1);
  const int top = std::max(box.top(), 0), bottom = std::min(box.bottom() - 1, height - 1);
  if (left > right) return forEachRow(run, top, bottom, [](int) {});
  const int count = right - left + 1;
  const int inPicture = std::min(count + 1, width - left);
  auto split = [&](int y, ChannelRow& row) {
    if (y >= height) {
      std::fill(row.red.begin(), row.red.end(), 0);
      std::fill(row.green.begin(), row.green.end(), 0);
      std::fill(row.blue.begin(), row.blue.end(), 0);
      return;
    }
    splitChannels(source.row(y) + left, inPicture, row);
    if (inPicture == count) row.red[count] = row.green[count] = row.blue[count] = 0;
  };
  // Each row is split once: the lower row of one step is the row of the next.
  ChannelRow here(count + 1), below(count + 1), result(count);
  int belowRow = -1;
  return forEachRow(run, top, bottom, [&](int y) {
    if (belowRow == y) {
      std::swap(here, below);
    } else {
      split(y, here);
    }
    split(y + 1, below);
    belowRow = y + 1;
    for (auto [c, d, out] : {std::tuple{&here.red, &below.red, &result.red},
                             std::tuple{&here.green, &below.green, &result.green},
                             std::tuple{&here.blue, &below.blue, &result.blue}}) {
      edgeRow(c->data(), d->data(), out->data(), count);
    }
    joinChannels(result.red.data(), result.green.data(), result.blue.data(), count,
                 destination.row(y) + left);
  });
}
