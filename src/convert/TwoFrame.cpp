// 3D Glasses - 2 Frame (effect code 5): a stereo picture from two frames,
// written in place.
//
// For every box pixel x inside both pictures, with a = A(x) (the document)
// and b = the second frame at x:
//   B(x) = (a.r, b.g, b.b)   red/cyan: red from the document
//   B(x) = (b.r, b.g, a.b)   yellow/blue: red and green from the second frame
// The offsets still guard the left and top edges as for the one-picture
// glasses: with a negative offset the box's pixels in the picture's first
// -xOffset columns (or -yOffset rows) keep their colours.

#include <algorithm>

#include "convert/Effects.h"

bool twoFrameAnaglyph(const Picture& source, Picture& destination, const QRect& box,
                      const TwoFrameSettings& settings, EffectRun& run) {
  const Picture& second = settings.secondFrame;
  if (second.isNull()) return !run.stopped();
  const int width = std::min(source.Width(), second.Width());
  const int height = std::min(source.Height(), second.Height());
  const int top = std::max({box.top(), 0, -settings.yOffset});
  const int bottom = std::min(box.bottom(), height - 1);
  const int left = std::max({box.left(), 0, -settings.xOffset});
  const int right = std::min(box.right(), width - 1);
  // fromFirst picks the channels that come from the document.
  const quint32 fromFirst = settings.yellowBlue ? 0x000000ffu : 0x00ff0000u;
  return forEachRow(run, top, bottom, [&](int y) {
    const quint32* a = source.row(y);
    const quint32* b = second.row(y);
    quint32* to = destination.row(y);
    for (int x = left; x <= right; ++x)
      to[x] = 0xff000000u | (a[x] & fromFirst) | (b[x] & ~fromFirst & 0x00ffffffu);
  });
}
