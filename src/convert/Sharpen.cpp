// Sharpen (Miscellaneous filter "Sharpen"): each pixel pushed away from its
// upper-left neighbour, for the box less its outermost ring:
//   B(x, y).c = clamp(trunc(A(x, y).c + 0.35 * (A(x, y).c - A(x - 1, y - 1).c)), 0, 255)
// The ring (rows top and bottom, columns left and right of the box) and a
// pixel without an upper-left neighbour in the picture keep their colours.
// The box may reach past the picture (one row past it under every Select
// All): then the picture's own last row is inside the ring and sharpened.
//
// In integers: 0.35 * d = 7 * d / 20, and since a truncated sum below zero
// clamps to 0 anyway, c + floor(7 * d / 20) gives the same result for
// every pair of channels.

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "convert/ChannelRows.h"
#include "convert/Effects.h"

namespace {

// floor(7 * d / 20) + 90 for d in -255 .. 255, without a division:
// m = 7 * d + 1800 lies in 15 .. 3585, where (m * 3277) >> 16 == m / 20.
// Kept in 16-bit lanes (a high-half multiply) so the loop vectorises.
inline int16_t shiftedSharpening(int16_t difference) {
  const uint16_t m = uint16_t(7 * difference + 1800);
  return int16_t((uint32_t(m) * 3277u) >> 16);
}

}  // namespace

bool sharpen(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const int left = std::max(box.left() + 1, 1);
  const int right = std::min(box.right() - 1, source.Width() - 1);
  const int top = std::max(box.top() + 1, 1);
  const int bottom = std::min(box.bottom() - 1, source.Height() - 1);
  if (left > right) return forEachRow(run, top, bottom, [](int) {});
  const int count = right - left + 1;
  ChannelRow here(count), upperLeft(count), result(count);
  return forEachRow(run, top, bottom, [&](int y) {
    splitChannels(source.row(y) + left, count, here);
    splitChannels(source.row(y - 1) + left - 1, count, upperLeft);
    for (auto [c, u, out] : {std::tuple{&here.red, &upperLeft.red, &result.red},
                             std::tuple{&here.green, &upperLeft.green, &result.green},
                             std::tuple{&here.blue, &upperLeft.blue, &result.blue}}) {
      const uint16_t* pc = c->data();
      const uint16_t* pu = u->data();
      uint16_t* po = out->data();
      for (int i = 0; i < count; ++i) {
        const int16_t here = int16_t(pc[i]);
        const int16_t value = int16_t(here + shiftedSharpening(int16_t(here - int16_t(pu[i]))) - 90);
        po[i] = uint16_t(std::min<int16_t>(std::max<int16_t>(value, 0), 255));
      }
    }
    joinChannels(result.red.data(), result.green.data(), result.blue.data(), count,
                 destination.row(y) + left);
  });
}
