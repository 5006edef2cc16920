// Diffuse (Miscellaneous filter "Diffuse"): every pixel of the box takes the
// colour of a pixel a random distance to the right and below it:
//   dx uniform in 0 .. spreadX, dy uniform in 0 .. spreadY (per pixel)
//   B(x, y) = A(x + dx, y + dy)  when that lies in the picture, else A(x, y)
// All colours come from the source, so no colour moves twice.
//
// The random source is a counter-based mix (splitmix64): each 64-bit draw
// serves two pixels, a 16-bit quarter scaled to each of dx and dy. Draws do
// not depend on one another, so they overlap in the processor.

#include <algorithm>
#include <random>
#include <vector>

#include "convert/Effects.h"

namespace {

class SplitMix {
public:
  explicit SplitMix(quint64 seed) : state_(seed) {}
  quint64 next() {
    quint64 z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

private:
  quint64 state_;
};

quint64 freshSeed() {
  std::random_device device;
  return (quint64(device()) << 32) | device();
}

}  // namespace

bool diffuse(const Picture& source, Picture& destination, const QRect& box,
             const DiffuseSettings& settings, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const int width = source.Width(), height = source.Height();
  const quint32 choicesX = quint32(std::max(settings.spreadX, 0)) + 1;
  const quint32 choicesY = quint32(std::max(settings.spreadY, 0)) + 1;
  SplitMix random(settings.seed ? settings.seed : freshSeed());
  std::vector<const quint32*> rows(choicesY);
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    for (quint32 k = 0; k < choicesY; ++k) rows[k] = y + int(k) < height ? source.row(y + int(k)) : nullptr;
    quint32* to = destination.row(y);
    auto diffusePixel = [&](int x, quint32 draw) {
      const int dx = int(((draw & 0xffffu) * choicesX) >> 16);
      const int dy = int(((draw >> 16) * choicesY) >> 16);
      const quint32* from = rows[dy];
      to[x] = (from && x + dx < width) ? from[x + dx] : rows[0][x];
    };
    int x = area.left();
    for (; x < area.right(); x += 2) {
      const quint64 draw = random.next();
      diffusePixel(x, quint32(draw));
      diffusePixel(x + 1, quint32(draw >> 32));
    }
    if (x == area.right()) diffusePixel(x, quint32(random.next()));
  });
}
