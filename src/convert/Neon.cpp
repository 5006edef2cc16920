// Neon Edges (Miscellaneous filter "Neon Edges"): the strength of the colour
// change towards the right and the lower neighbour, per channel:
//   a = (A(x, y).c - A(x + 1, y).c)^2,  b = (A(x, y).c - A(x, y + 1).c)^2
//   B(x, y).c = min(255, trunc(sqrt(2 * (a + b))))
// for the box less its right column and bottom row, which keep their
// colours (they serve as the neighbours). Flat areas turn black.

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "convert/ChannelRows.h"
#include "convert/Effects.h"

namespace {

// a + b from this on gives 255 (2 * 32513 > 255 * 255).
constexpr int kSaturated = 32513;

const std::array<uint8_t, kSaturated + 1>& edgeStrengths() {
  static const auto table = [] {
    std::array<uint8_t, kSaturated + 1> strengths{};
    for (int sum = 0; sum <= kSaturated; ++sum)
      strengths[sum] = uint8_t(std::min(255, int(std::sqrt(2.0 * sum))));
    return strengths;
  }();
  return table;
}

}  // namespace

bool neonEdges(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  const int left = area.left(), right = area.right() - 1;
  const int top = area.top(), bottom = area.bottom() - 1;
  if (area.isEmpty() || left > right) return forEachRow(run, top, bottom, [](int) {});
  const int count = right - left + 1;
  const auto& strength = edgeStrengths();
  ChannelRow here(count + 1), below(count), result(count);
  return forEachRow(run, top, bottom, [&](int y) {
    splitChannels(source.row(y) + left, count + 1, here);
    splitChannels(source.row(y + 1) + left, count, below);
    for (auto [c, d, out] : {std::tuple{&here.red, &below.red, &result.red},
                             std::tuple{&here.green, &below.green, &result.green},
                             std::tuple{&here.blue, &below.blue, &result.blue}}) {
      const uint16_t* pc = c->data();
      const uint16_t* pd = d->data();
      uint16_t* po = out->data();
      for (int i = 0; i < count; ++i) {
        const int across = int(pc[i]) - int(pc[i + 1]);
        const int down = int(pc[i]) - int(pd[i]);
        po[i] = strength[std::min(across * across + down * down, kSaturated)];
      }
    }
    joinChannels(result.red.data(), result.green.data(), result.blue.data(), count,
                 destination.row(y) + left);
  });
}
