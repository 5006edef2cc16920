// Diffuse (Miscellaneous filter "Diffuse"): every pixel of the box takes the
// colour of a pixel a random distance to the right and below it:
//   dx uniform in 0 .. spreadX, dy uniform in 0 .. spreadY (per pixel)
//   B(x, y) = A(x + dx, y + dy)  when that lies in the picture, else A(x, y)
// All colours come from the source, so no colour moves twice.
//
// The random source is a xorshift generator: one 32-bit draw per pixel,
// its low half scaled to dx and its high half to dy.

#include <algorithm>
#include <random>
#include <vector>

#include "convert/Effects.h"

namespace {

class Xorshift {
public:
  explicit Xorshift(quint64 seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
  quint32 next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return quint32((state_ * 0x2545f4914f6cdd1dull) >> 32);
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
  Xorshift random(settings.seed ? settings.seed : freshSeed());
  std::vector<const quint32*> rows(choicesY);
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    for (quint32 k = 0; k < choicesY; ++k) rows[k] = y + int(k) < height ? source.row(y + int(k)) : nullptr;
    quint32* to = destination.row(y);
    for (int x = area.left(); x <= area.right(); ++x) {
      const quint32 draw = random.next();
      const int dx = int(((draw & 0xffffu) * choicesX) >> 16);
      const int dy = int(((draw >> 16) * choicesY) >> 16);
      const quint32* from = rows[dy];
      to[x] = (from && x + dx < width) ? from[x + dx] : rows[0][x];
    }
  });
}
