// Gradient (Miscellaneous filter "Gradient"): a two-colour linear gradient
// measured over the whole picture, laid over the box at the chosen opacity.
// Top to bottom (vertical) the colour of row y of a picture H rows high is,
// per channel and truncated,
//   g(y).c = start.c * (H - y) / H + end.c * y / H
// and left to right the same with the column x and the width W. Each box
// pixel is then mixed as Fill mixes, with m = trunc(255 - 2.55 * opacity):
//   B(x, y).c = round((g.c * (255 - m) + A(x, y).c * m) / 255)
// The colour of a row does not depend on the box: a box over part of the
// picture shows the matching part of the range.

#include <vector>

#include "convert/Effects.h"
#include "convert/PixelMath.h"

namespace {

quint32 gradientColour(QRgb start, QRgb end, int position, int extent) {
  const double fromStart = double(extent - position) / extent;
  const double fromEnd = double(position) / extent;
  auto channel = [&](int shift) {
    return quint32(int(((start >> shift) & 0xff) * fromStart + ((end >> shift) & 0xff) * fromEnd)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

}  // namespace

bool gradientFill(const Picture& source, Picture& destination, const QRect& box,
                  const GradientSettings& settings, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const unsigned maskLevel = unsigned(PixelMath::maskLevelForOpacity(settings.opacity));
  const int left = area.left(), count = area.width();
  if (settings.vertical) {
    return forEachRow(run, area.top(), area.bottom(), [&](int y) {
      const quint32 colour = gradientColour(settings.startColour, settings.endColour, y, source.Height());
      PixelMath::mixRowThroughMask(source.row(y) + left, destination.row(y) + left, count,
                                   [colour](int) { return colour; }, maskLevel);
    });
  }
  std::vector<quint32> colours(count);
  for (int i = 0; i < count; ++i)
    colours[i] = gradientColour(settings.startColour, settings.endColour, left + i, source.Width());
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    PixelMath::mixRowThroughMask(source.row(y) + left, destination.row(y) + left, count,
                                 [&colours](int i) { return colours[i]; }, maskLevel);
  });
}
