// Mosaic (Miscellaneous filter "Mosaic"): the box cut into blocks of
// blockWidth x blockHeight pixels from its top-left corner, each painted in
// the mean colour of its pixels:
//   B(p).c = (sum of A(q).c over the block's pixels q in the picture) / n
// with n the number of those pixels (integer division). The last row and
// column of blocks are painted whole even where they reach past the box; a
// block partly outside the picture is averaged over its pixels inside it.

#include <algorithm>
#include <vector>

#include "convert/Effects.h"

namespace {

// s / divisor without a division, exact for one channel summed over up to
// 4096 pixels (s <= 255 * divisor): the multiplier overshoots
// 2^32 / divisor by less than 1, an error below s / 2^32 < 1 / divisor.
struct Divider {
  quint32 divisor;
  quint64 multiplier;
  explicit Divider(quint32 by) : divisor(by), multiplier((quint64(1) << 32) / by + 1) {}
  quint32 operator()(quint32 sum) const { return quint32((sum * multiplier) >> 32); }
};

}  // namespace

bool mosaic(const Picture& source, Picture& destination, const QRect& box,
            const MosaicSettings& settings, EffectRun& run) {
  const int blockWidth = std::max(settings.blockWidth, 1);
  const int blockHeight = std::max(settings.blockHeight, 1);
  const int width = source.Width(), height = source.Height();
  const int bands = box.height() > 0 ? (box.height() - 1) / blockHeight + 1 : 0;
  const int blocks = box.width() > 0 ? (box.width() - 1) / blockWidth + 1 : 0;
  // Picture columns the blocks cover.
  const int first = std::max(box.left(), 0);
  const int last = std::min(box.left() + blocks * blockWidth - 1, width - 1);
  const int span = std::max(last - first + 1, 0);
  std::vector<quint32> red(span), green(span), blue(span), bandRow(span);
  const Divider wholeBlock(quint32(blockWidth) * quint32(blockHeight));

  return forEachRow(run, 0, bands - 1, [&](int band) {
    const int bandTop = box.top() + band * blockHeight;
    const int top = std::max(bandTop, 0);
    const int bottom = std::min(bandTop + blockHeight - 1, height - 1);
    if (top > bottom || span == 0) return;
    std::fill(red.begin(), red.end(), 0);
    std::fill(green.begin(), green.end(), 0);
    std::fill(blue.begin(), blue.end(), 0);
    for (int y = top; y <= bottom; ++y) {
      const quint32* line = source.row(y) + first;
      for (int i = 0; i < span; ++i) {
        red[i] += (line[i] >> 16) & 0xff;
        green[i] += (line[i] >> 8) & 0xff;
        blue[i] += line[i] & 0xff;
      }
    }
    for (int block = 0; block < blocks; ++block) {
      const int blockLeft = std::max(box.left() + block * blockWidth, first);
      const int blockRight = std::min(box.left() + (block + 1) * blockWidth - 1, last);
      if (blockLeft > blockRight) continue;
      quint32 r = 0, g = 0, b = 0;
      for (int x = blockLeft; x <= blockRight; ++x) {
        r += red[x - first];
        g += green[x - first];
        b += blue[x - first];
      }
      const quint32 pixels = quint32(blockRight - blockLeft + 1) * quint32(bottom - top + 1);
      const quint32 colour = pixels == wholeBlock.divisor && pixels <= 4096
                                 ? 0xff000000u | (wholeBlock(r) << 16) | (wholeBlock(g) << 8) | wholeBlock(b)
                                 : 0xff000000u | ((r / pixels) << 16) | ((g / pixels) << 8) | (b / pixels);
      std::fill(bandRow.begin() + (blockLeft - first), bandRow.begin() + (blockRight - first + 1), colour);
    }
    for (int y = top; y <= bottom; ++y) std::copy(bandRow.begin(), bandRow.end(), destination.row(y) + first);
  });
}
