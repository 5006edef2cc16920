// Blur (Miscellaneous filter "Blur"): the rounded mean of the 3 x 3
// neighbourhood, written at its own centre, for every pixel of the box:
//   B(x, y).c = (sum over i, j in -1..1 of A(x + i, y + j).c + 4) / 9
// Neighbours outside the box come from the picture; beyond the picture's
// edges the edge pixels are repeated, so a uniform area stays unchanged.
//
// Separable: each source row is summed across (three columns) once, and
// three such row sums are added down for every output row.

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "convert/ChannelRows.h"
#include "convert/Effects.h"

namespace {

// (sum + 4) / 9 for sums up to 2295, as the high half of a 16-bit multiply
// (kept in 16 bits so the loop vectorises to one multiply per eight).
inline uint16_t roundedNinth(uint16_t sum) { return uint16_t((uint32_t(uint16_t(sum + 4)) * 7282u) >> 16); }

}  // namespace

bool blur(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const int width = source.Width(), height = source.Height();
  const int left = area.left(), count = area.width();

  // Source columns left - 1 .. right + 1, clamped to the picture.
  ChannelRow split(count + 2);
  std::vector<quint32> padded(count + 2);
  // Row sums across three columns for three source rows, keyed by row.
  std::array<ChannelRow, 3> rowSums = {ChannelRow(count), ChannelRow(count), ChannelRow(count)};
  std::array<int, 3> rowOf = {-1, -1, -1};

  auto sumsOfRow = [&](int y) -> const ChannelRow& {
    ChannelRow& sums = rowSums[y % 3];
    if (rowOf[y % 3] == y) return sums;
    rowOf[y % 3] = y;
    const quint32* line = source.row(y);
    padded[0] = line[std::max(left - 1, 0)];
    std::copy(line + left, line + left + count, padded.begin() + 1);
    padded[count + 1] = line[std::min(left + count, width - 1)];
    splitChannels(padded.data(), count + 2, split);
    for (auto [from, to] : {std::pair{&split.red, &sums.red}, std::pair{&split.green, &sums.green},
                            std::pair{&split.blue, &sums.blue}}) {
      const uint16_t* in = from->data();
      uint16_t* out = to->data();
      for (int i = 0; i < count; ++i) out[i] = uint16_t(in[i] + in[i + 1] + in[i + 2]);
    }
    return sums;
  };

  ChannelRow result(count);
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    const ChannelRow& above = sumsOfRow(std::max(y - 1, 0));
    const ChannelRow& centre = sumsOfRow(y);
    const ChannelRow& below = sumsOfRow(std::min(y + 1, height - 1));
    for (auto [a, c, b, out] :
         {std::tuple{&above.red, &centre.red, &below.red, &result.red},
          std::tuple{&above.green, &centre.green, &below.green, &result.green},
          std::tuple{&above.blue, &centre.blue, &below.blue, &result.blue}}) {
      const uint16_t* pa = a->data();
      const uint16_t* pc = c->data();
      const uint16_t* pb = b->data();
      uint16_t* po = out->data();
      for (int i = 0; i < count; ++i) po[i] = roundedNinth(uint16_t(pa[i] + pc[i] + pb[i]));
    }
    joinChannels(result.red.data(), result.green.data(), result.blue.data(), count,
                 destination.row(y) + left);
  });
}
