// Invert (Miscellaneous filter "Invert"): every channel of every box pixel
// becomes its complement:   B(x, y).c = 255 - A(x, y).c

#include "convert/Effects.h"

bool invert(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const int left = area.left(), count = area.width();
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    const quint32* from = source.row(y) + left;
    quint32* to = destination.row(y) + left;
    for (int i = 0; i < count; ++i) to[i] = ~from[i] | 0xff000000u;
  });
}
