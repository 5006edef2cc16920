// Emboss (effect code 2): the difference of the picture and a copy shifted
// by s = (xOffset, yOffset), around mid grey.
//
// For every box pixel x whose partner t = x + s lies in the picture, with
// a = A(x) and b = A(t), per channel c:
//   B(t).c = clamp(a.c - b.c + 128, 0, 255)
// so flat areas become (128, 128, 128).

#include "convert/Effects.h"
#include "convert/ShiftedPair.h"

namespace {

// a - b + 128 clamped to 0 .. 255 in each 16-bit field of two words (red
// and blue in one, green in the other), with no branch, so the loop
// vectorises. Each field holds a - b + 384 (129 .. 639): below 256 means
// under 0, from 512 on means over 255.
inline quint32 embossFields(quint32 a, quint32 b) {
  const quint32 biased = a + 0x01800180u - b;
  const quint32 over = (biased >> 9) & 0x00010001u;
  const quint32 inRange = (biased >> 8) & 0x00010001u & ~over;
  const quint32 overMask = (over << 8) - over, inRangeMask = (inRange << 8) - inRange;
  return (biased & inRangeMask) | overMask;
}

}  // namespace

bool emboss(const Picture& source, Picture& destination, const QRect& box,
            const OffsetSettings& settings, EffectRun& run) {
  return forShiftedPairs(source, destination, box, settings.xOffset, settings.yOffset, run,
                         [](quint32 a, quint32 b) {
                           const quint32 redBlue = embossFields(a & 0x00ff00ffu, b & 0x00ff00ffu);
                           const quint32 green = embossFields((a >> 8) & 0xffu, (b >> 8) & 0xffu);
                           return 0xff000000u | redBlue | (green << 8);
                         });
}
