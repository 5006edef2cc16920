// Emboss (effect code 2): the difference of the picture and a copy shifted
// by s = (xOffset, yOffset), around mid grey.
//
// For every box pixel x whose partner t = x + s lies in the picture, with
// a = A(x) and b = A(t), per channel c:
//   B(t).c = clamp(a.c - b.c + 128, 0, 255)
// so flat areas become (128, 128, 128).

#include "convert/Effects.h"
#include "convert/ShiftedPair.h"
#include "convert/PixelMath.h"

bool emboss(const Picture& source, Picture& destination, const QRect& box,
            const OffsetSettings& settings, EffectRun& run) {
  using namespace PixelMath;
  return forShiftedPairs(source, destination, box, settings.xOffset, settings.yOffset, run,
                         [](quint32 a, quint32 b) {
                           return rgb(clampChannel(red(a) - red(b) + 128),
                                      clampChannel(green(a) - green(b) + 128),
                                      clampChannel(blue(a) - blue(b) + 128));
                         });
}
