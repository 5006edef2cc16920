// Fill (Miscellaneous filter "Fill"): the fill colour laid over the box at
// the chosen opacity, with the mask level m = trunc(255 - 2.55 * opacity):
//   B(x, y).c = round((colour.c * (255 - m) + A(x, y).c * m) / 255)
// 100 % paints exactly the colour, 0 % leaves the picture as it was.

#include "convert/Effects.h"
#include "convert/PixelMath.h"

bool fill(const Picture& source, Picture& destination, const QRect& box,
          const FillSettings& settings, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const unsigned maskLevel = unsigned(PixelMath::maskLevelForOpacity(settings.opacity));
  const quint32 colour = settings.colour & 0x00ffffffu;
  const int left = area.left(), count = area.width();
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    PixelMath::mixRowThroughMask(source.row(y) + left, destination.row(y) + left, count,
                                 [colour](int) { return colour; }, maskLevel);
  });
}
