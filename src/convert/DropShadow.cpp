// Drop shadow (effect code 4): a soft shadow of the selection cast across
// the whole picture, away from a light shining from `angle` degrees
// (counter-clockwise from the right; 135 casts it down and to the right).
//
// The shadow layer is a grey level per pixel (255 no shadow, 0 black):
//   r = (angle - 90) * pi / 180, t = trunc(255 - 2.55 * opacity),
//   step = max(1, trunc((225 - t) / distance))
//   copies k = distance .. 1 of the selection at (trunc(k sin r), trunc(k cos r)),
//   the farthest first, copy k in grey max(0, 225 - (distance - k) * step);
//   the selection itself stays clear (255); with "Include Border" the
//   outlines of the adding polygons in grey 100 (10 when blurred).
// The blur is the rounded mean of a window at each pixel's own centre:
// 2 x 2 reaching right and down for blur 1, 3 x 3 for 2 and 3, 5 x 5 for 4
// and 5; samples outside the picture count as no shadow (255). Finally
//   B(x, y).c = round(A(x, y).c * layer(x, y) / 255)
// so every pixel without shadow keeps its colour exactly.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "convert/Effects.h"
#include "convert/PixelMath.h"

namespace {

struct Run {
  int left, right;  // both included
};

// The fully selected runs of every mask row, and whether any pixel is only
// partly selected (a grey level between 0 and 255).
struct ShapeRuns {
  std::vector<std::vector<Run>> rows;
  bool partial = false;
};

// Whether the 8 bytes from at all equal value (0 or 255).
inline bool eightEqual(const uchar* at, uchar value) {
  quint64 word;
  std::memcpy(&word, at, 8);
  return word == (value ? ~quint64(0) : quint64(0));
}

ShapeRuns shapeRuns(const QImage& mask, int width, int height) {
  ShapeRuns shape;
  shape.rows.resize(height);
  if (mask.isNull()) return shape;
  const int columns = std::min(width, mask.width());
  for (int y = 0; y < std::min(height, mask.height()); ++y) {
    const uchar* line = mask.constScanLine(y);
    auto& runs = shape.rows[y];
    for (int x = 0; x < columns;) {
      if (line[x] != 0) {
        while (x + 8 <= columns && eightEqual(line + x, 255)) x += 8;
        if (x < columns && line[x] != 0) {
          shape.partial |= line[x] != 255;
          ++x;
        }
        continue;
      }
      const int start = x;
      while (x + 8 <= columns && eightEqual(line + x, 0)) x += 8;
      while (x < columns && line[x] == 0) ++x;
      runs.push_back({start, x - 1});
    }
  }
  return shape;
}

// Draws the selection in grey into the layer at an offset, through the mask.
void drawCopy(QImage& layer, const QImage& mask, const ShapeRuns& shape, int dx, int dy, uchar grey) {
  const int width = layer.width(), height = layer.height();
  for (int y = std::max(0, -dy); y < int(shape.rows.size()) && y + dy < height; ++y) {
    uchar* to = layer.scanLine(y + dy);
    for (const Run& run : shape.rows[y]) {
      const int left = std::max(run.left + dx, 0), right = std::min(run.right + dx, width - 1);
      if (left <= right) std::fill(to + left, to + right + 1, grey);
    }
    if (!shape.partial) continue;
    const uchar* see = mask.constScanLine(y);
    for (int x = std::max(0, -dx); x < std::min(mask.width(), width - dx); ++x)
      if (see[x] != 0 && see[x] != 255) to[x + dx] = uchar(PixelMath::mixChannel(grey, to[x + dx], see[x]));
  }
}

void drawOutline(QImage& layer, const QPolygon& polygon, uchar grey) {
  auto plot = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < layer.width() && y < layer.height()) layer.scanLine(y)[x] = grey;
  };
  for (int i = 0; i < polygon.size(); ++i) {
    QPoint from = polygon[i];
    const QPoint to = polygon[(i + 1) % polygon.size()];
    const int stepX = from.x() < to.x() ? 1 : -1, stepY = from.y() < to.y() ? 1 : -1;
    const int spanX = std::abs(to.x() - from.x()), spanY = -std::abs(to.y() - from.y());
    int error = spanX + spanY;
    for (;;) {
      plot(from.x(), from.y());
      if (from == to) break;
      const int twice = 2 * error;
      if (twice >= spanY) { error += spanY; from.rx() += stepX; }
      if (twice <= spanX) { error += spanX; from.ry() += stepY; }
    }
  }
}

// The window mean; rows and columns outside the picture read 255.
bool blurLayer(QImage& layer, int blurSize, EffectRun& run) {
  const int low = blurSize == 1 ? 0 : -(blurSize / 2);
  const int high = blurSize == 1 ? 1 : blurSize / 2;
  const int side = high - low + 1, samples = side * side;
  const int width = layer.width(), height = layer.height();
  const QImage before = layer.copy();
  std::vector<uint8_t> roundedMean(samples * 255 + 1);
  for (int sum = 0; sum <= samples * 255; ++sum) roundedMean[sum] = uint8_t((sum + samples / 2) / samples);

  // Column sums over the window's rows, for columns low .. width - 1 + high.
  const int pad = std::max(-low, high + 1);
  std::vector<int> columnSums(width + 2 * pad, side * 255);
  int* columns = columnSums.data() + pad;
  auto rowAt = [&](int y) { return y >= 0 && y < height ? before.constScanLine(y) : nullptr; };
  for (int j = low; j <= high; ++j) {
    const uchar* line = rowAt(j);
    for (int x = 0; x < width; ++x) columns[x] += (line ? line[x] : 255) - 255;
  }
  return forEachRow(run, 0, height - 1, [&](int y) {
    uchar* out = layer.scanLine(y);
    int sum = 0;
    for (int i = low; i <= high; ++i) sum += columns[i];
    for (int x = 0; x < width; ++x) {
      out[x] = roundedMean[sum];
      sum += columns[x + high + 1] - columns[x + low];
    }
    // Outside the picture a row reads 255.
    if (const uchar* leaving = rowAt(y + low))
      for (int x = 0; x < width; ++x) columns[x] -= leaving[x] - 255;
    if (const uchar* entering = rowAt(y + high + 1))
      for (int x = 0; x < width; ++x) columns[x] += entering[x] - 255;
  });
}

}  // namespace

QImage dropShadowLayer(const SelectionShape& selection, const DropShadowSettings& settings, EffectRun& run) {
  const QImage mask = selection.mask.format() == QImage::Format_Grayscale8
                           ? selection.mask
                           : selection.mask.convertToFormat(QImage::Format_Grayscale8);
  const QSize size = mask.size();
  QImage layer(size, QImage::Format_Grayscale8);
  if (layer.isNull()) return layer;
  layer.fill(255);
  const int distance = std::max(settings.distance, 0);
  const int blurSize = std::clamp(settings.blur, 0, 5);
  double degrees = std::fmod(settings.angle - 90.0, 360.0);
  if (degrees < 0) degrees += 360.0;
  const double radians = degrees * std::numbers::pi / 180.0;
  const int clear = PixelMath::maskLevelForOpacity(settings.opacity);
  const int step = distance > 0 ? std::max(1, int((225 - clear) / double(distance))) : 1;

  if (run.stopped()) return layer;
  const ShapeRuns shape = shapeRuns(mask, size.width(), size.height());
  for (int k = distance; k >= 0; --k) {
    const int dx = int(k * std::sin(radians)), dy = int(k * std::cos(radians));
    if (k > 0 && !shape.partial) {
      // A nearer copy at the same place covers this one whole.
      const int nextDx = int((k - 1) * std::sin(radians)), nextDy = int((k - 1) * std::cos(radians));
      if (nextDx == dx && nextDy == dy) continue;
    }
    const int grey = k == 0 ? 0 : std::max(0, 225 - (distance - k) * step);
    drawCopy(layer, mask, shape, dx, dy, uchar(grey));
  }
  // The selection's own area (the nearest copy, black) carries no shadow.
  for (int y = 0; y < size.height(); ++y) {
    uchar* line = layer.scanLine(y);
    for (int x = 0; x < size.width(); ++x) line[x] = line[x] == 0 ? 255 : line[x];
  }
  run.report(1, 3);
  if (run.stopped()) return layer;

  if (settings.border) {
    const uchar grey = blurSize == 0 ? 100 : 10;
    for (const SelectionClass& polygon : selection.polygons)
      if (polygon.AddtoSelection && !polygon.PolyPoints.isEmpty()) drawOutline(layer, polygon.PolyPoints, grey);
  }
  run.report(2, 3);
  if (blurSize > 0) blurLayer(layer, blurSize, run);
  return layer;
}

bool dropShadow(const Picture& source, Picture& destination, const SelectionShape& selection,
                const DropShadowSettings& settings, EffectRun& run) {
  SelectionShape sized = selection;
  if (sized.mask.size() != source.size()) {
    // A mask of another size: what it does not cover is not selected.
    QImage mask(source.size(), QImage::Format_Grayscale8);
    mask.fill(255);
    if (!selection.mask.isNull()) {
      const QImage grey = selection.mask.convertToFormat(QImage::Format_Grayscale8);
      for (int y = 0; y < std::min(mask.height(), grey.height()); ++y)
        std::copy_n(grey.constScanLine(y), std::min(mask.width(), grey.width()), mask.scanLine(y));
    }
    sized.mask = mask;
  }
  const QImage layer = dropShadowLayer(sized, settings, run);
  if (run.stopped() || layer.isNull()) return false;
  const int width = source.Width();
  for (int y = 0; y < source.Height(); ++y) {
    const uchar* level = layer.constScanLine(y);
    const quint32* from = source.row(y);
    quint32* to = destination.row(y);
    for (int x = 0; x < width; ++x) {
      const quint32 p = from[x];
      const unsigned m = level[x];
      to[x] = 0xff000000u | (PixelMath::divideBy255(((p >> 16) & 0xff) * m) << 16) |
              (PixelMath::divideBy255(((p >> 8) & 0xff) * m) << 8) | PixelMath::divideBy255((p & 0xff) * m);
    }
  }
  run.report(3, 3);
  return true;
}
