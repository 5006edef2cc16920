#pragma once
// The loop of the glasses and emboss effects: every pixel x of the box is
// paired with the pixel t = x + (xOffset, yOffset), and the colour made from
// the two is written at t. A pair is skipped unless both x and t lie inside
// the picture, so nothing is ever read or written outside it (the left and
// top edges by the offsets as before, the right and bottom edges too).

#include <algorithm>

#include "convert/RowDriver.h"
#include "platform/Picture.h"

// mix(a, b) returns the colour for t from a = source(x) and b = source(t).
template <class Mix>
bool forShiftedPairs(const Picture& source, Picture& destination, const QRect& box,
                     int xOffset, int yOffset, EffectRun& run, Mix&& mix) {
  const int width = source.Width(), height = source.Height();
  const int top = std::max({box.top(), 0, -yOffset});
  const int bottom = std::min({box.bottom(), height - 1, height - 1 - yOffset});
  const int left = std::max({box.left(), 0, -xOffset});
  const int right = std::min({box.right(), width - 1, width - 1 - xOffset});
  return forEachRow(run, top, bottom, [&](int y) {
    if (left > right) return;
    const quint32* from = source.row(y) + left;
    const quint32* shifted = source.row(y + yOffset) + left + xOffset;
    quint32* to = destination.row(y + yOffset) + left + xOffset;
    const int count = right - left + 1;
    for (int i = 0; i < count; ++i) to[i] = mix(from[i], shifted[i]);
  });
}
