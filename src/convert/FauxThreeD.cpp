// Faux 3D Glasses (effect code 1): red and blue only, from one picture and a
// fixed offset s = (xOffset, yOffset).
//
// For every box pixel x whose partner t = x + s lies in the picture, with
// a = A(x) and b = A(t):   B(t) = (a.r, 0, b.b)

#include "convert/Effects.h"
#include "convert/ShiftedPair.h"

bool fauxThreeD(const Picture& source, Picture& destination, const QRect& box,
                const OffsetSettings& settings, EffectRun& run) {
  return forShiftedPairs(source, destination, box, settings.xOffset, settings.yOffset, run,
                         [](quint32 a, quint32 b) {
                           return 0xff000000u | (a & 0x00ff0000u) | (b & 0x000000ffu);
                         });
}
