// 3D Glasses Depthmap (effect code 15): a stereo picture whose horizontal
// offset varies per pixel with a grey depth map.
//
// The depth map is stretched to the picture (each axis on its own, nearest
// pixel). For every box pixel x = (x, y), with the depth map's mean grey
// g = (r + g + b) / 3 there, D = 2 * depth and step = 255 / (D + 1):
//   off = trunc(g / step) - D          (black: -D, white: about +1)
//   t = (x + off, y), a = A(x), b = A(t)
//   B(t) = (a.r, b.g, b.b)   red/cyan
//   B(t) = (b.r, b.g, a.b)   yellow/blue
// Columns run left to right, so where several x reach one t the right-most
// stays; a t outside the picture is skipped. The offsets guard the left and
// top edges as for the one-picture glasses.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "convert/Effects.h"

int depthOffset(int grey, int depth) {
  const int maximumShift = 2 * std::clamp(depth, 1, 10);
  const double step = 255.0 / (maximumShift + 1);
  return int(grey / step) - maximumShift;
}

bool depthMapAnaglyph(const Picture& source, Picture& destination, const QRect& box,
                      const DepthMapSettings& settings, EffectRun& run) {
  const Picture& map = settings.depthMap;
  if (map.isNull()) return !run.stopped();
  const int width = source.Width(), height = source.Height();
  const int top = std::max({box.top(), 0, -settings.yOffset});
  const int bottom = std::min(box.bottom(), height - 1);
  const int left = std::max({box.left(), 0, -settings.xOffset});
  const int right = std::min(box.right(), width - 1);
  if (left > right) return forEachRow(run, top, bottom, [](int) {});

  // Indexed by the sum of the three channels, so the mean needs no division.
  std::array<int8_t, 3 * 255 + 1> offsetOfSum;
  for (int sum = 0; sum <= 3 * 255; ++sum) offsetOfSum[sum] = depthOffset(sum / 3, settings.depth);
  // Nearest map column for every picture column (pixel centres matched).
  const bool sameWidth = map.Width() == width;
  std::vector<int> mapColumn(sameWidth ? 0 : width);
  for (int x = 0; x < int(mapColumn.size()); ++x)
    mapColumn[x] = int((2 * qint64(x) + 1) * map.Width() / (2 * qint64(width)));
  std::vector<quint32> stretchedRow(sameWidth ? 0 : width);

  const quint32 fromFirst = settings.yellowBlue ? 0x000000ffu : 0x00ff0000u;
  return forEachRow(run, top, bottom, [&](int y) {
    const quint32* depthRow = map.row(int((2 * qint64(y) + 1) * map.Height() / (2 * qint64(height))));
    if (!sameWidth) {
      for (int x = left; x <= right; ++x) stretchedRow[x] = depthRow[mapColumn[x]];
      depthRow = stretchedRow.data();
    }
    const quint32* a = source.row(y);
    quint32* to = destination.row(y);
    for (int x = left; x <= right; ++x) {
      const quint32 p = depthRow[x];
      const int target = x + offsetOfSum[((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff)];
      if (unsigned(target) >= unsigned(width)) continue;
      to[target] = 0xff000000u | (a[x] & fromFirst) | (a[target] & ~fromFirst & 0x00ffffffu);
    }
  });
}
