// 3D Glasses (effect code 0): a red/cyan (or yellow/blue) stereo picture
// from one picture and a fixed offset s = (xOffset, yOffset).
//
// For every box pixel x whose partner t = x + s lies in the picture, with
// a = A(x) and b = A(t):
//   B(t) = (a.r, b.g, b.b)   red/cyan: the red picture moves by s
//   B(t) = (a.r, a.g, b.b)   yellow/blue: red and green move, blue stays

#include "convert/Effects.h"
#include "convert/ShiftedPair.h"

bool anaglyph(const Picture& source, Picture& destination, const QRect& box,
              const AnaglyphSettings& settings, EffectRun& run) {
  // a keeps the channels that move, b the ones that stay.
  const quint32 moving = settings.yellowBlue ? 0x00ffff00u : 0x00ff0000u;
  return forShiftedPairs(source, destination, box, settings.xOffset, settings.yOffset, run,
                         [moving](quint32 a, quint32 b) {
                           return 0xff000000u | (a & moving) | (b & ~moving & 0x00ffffffu);
                         });
}
