// Greyscale (Miscellaneous filter "Grayscale"): every box pixel becomes the
// grey of its brightest channel (its HSV value with the saturation taken
// away):   B(x, y) = (m, m, m),  m = max(A.r, A.g, A.b)

#include <algorithm>

#include "convert/Effects.h"

bool greyscale(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const int left = area.left(), count = area.width();
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    const quint32* from = source.row(y) + left;
    quint32* to = destination.row(y) + left;
    for (int i = 0; i < count; ++i) {
      const quint32 p = from[i];
      const quint32 brightest = std::max({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff});
      to[i] = 0xff000000u | (brightest * 0x010101u);
    }
  });
}
