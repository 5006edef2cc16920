/*
 * Draws polygons into a grey image without reading its old pixels. fill sweeps down the rows:
 * edges sorted by top join an active list, leave it once passed, and their sorted crossings with
 * the row's centre line pair up into spans. outline instead steps along each side pixel by pixel.
 */
#include "picture/PolygonRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace PolygonRaster {

namespace {

// A polygon side stored top down, whichever way it was drawn. Corners are whole numbers and row
// centres end in .5, so a centre line never meets a corner and no corner is counted twice.
struct Edge {
  double top;      // smaller y
  double bottom;   // larger y (exclusive for the centre test)
  double xAtTop;
  double slope;    // dx per dy
};

}  // namespace

void fill(QImage& grey, const QPolygon& polygon, uchar value) {
  const int count = polygon.size();
  if (grey.isNull() || count < 3) return;
  const int width = grey.width(), height = grey.height();

  std::vector<Edge> edges;
  edges.reserve(count);
  int lowest = height, highest = -1;
  for (int i = 0; i < count; ++i) {
    const QPoint a = polygon[i];
    const QPoint b = polygon[(i + 1) % count];
    // A level side crosses no centre line, and its slope would divide by zero.
    if (a.y() == b.y()) continue;
    const QPoint& upper = a.y() < b.y() ? a : b;
    const QPoint& lower = a.y() < b.y() ? b : a;
    edges.push_back({double(upper.y()), double(lower.y()), double(upper.x()),
                     double(lower.x() - upper.x()) / double(lower.y() - upper.y())});
    lowest = std::min(lowest, upper.y());
    highest = std::max(highest, lower.y());
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });

  const int firstRow = std::max(0, lowest);
  const int lastRow = std::min(height - 1, highest);
  // Holds pointers into edges, so edges must not grow or be reordered from here on.
  std::vector<const Edge*> active;
  std::vector<double> crossings;
  size_t next = 0;
  // When the polygon starts above the image, the first pass takes in every edge begun so far and
  // drops those already ended.
  for (int y = firstRow; y <= lastRow; ++y) {
    const double centre = y + 0.5;
    while (next < edges.size() && edges[next].top <= centre) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(),
                                [centre](const Edge* e) { return e->bottom <= centre; }),
                 active.end());
    crossings.clear();
    for (const Edge* e : active)
      if (e->top <= centre) crossings.push_back(e->xAtTop + (centre - e->top) * e->slope);
    std::sort(crossings.begin(), crossings.end());
    uchar* line = grey.scanLine(y);
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centre x + 0.5 lies in [left, right).
      const int from = std::max(0, int(std::ceil(crossings[i] - 0.5)));
      // Crossings at 2.3 and 5.5 give from 2 and to 5, so columns 2 to 4 are filled; the centre
      // 5.5 lies on the right bound and stays out.
      const int to = std::min(width, int(std::ceil(crossings[i + 1] - 0.5)));
      if (to > from) std::fill(line + from, line + to, value);
    }
  }
}

namespace {

void line(QImage& grey, QPoint a, QPoint b, uchar value) {
  const int width = grey.width(), height = grey.height();
  int x = a.x(), y = a.y();
  const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
  const int stepX = x < b.x() ? 1 : -1, stepY = y < b.y() ? 1 : -1;
  // Skip long runs that stay off the picture on one side.
  if ((x < 0 && b.x() < 0) || (y < 0 && b.y() < 0) || (x >= width && b.x() >= width) ||
      (y >= height && b.y() >= height))
    return;
  // dy is kept negative, so error sums both distances. From (0, 0) to (3, 1) it starts at 2 and
  // the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  int error = dx + dy;
  for (;;) {
    // Clipped per pixel, not by moving the ends, so the visible part keeps the exact steps of the
    // whole line.
    if (x >= 0 && y >= 0 && x < width && y < height) grey.scanLine(y)[x] = value;
    if (x == b.x() && y == b.y()) break;
    const int twice = 2 * error;
    if (twice >= dy) { error += dy; x += stepX; }
    if (twice <= dx) { error += dx; y += stepY; }
  }
}

}  // namespace

void outline(QImage& grey, const QPolygon& polygon, uchar value) {
  const int count = polygon.size();
  if (grey.isNull() || count == 0) return;
  if (count == 1) {
    line(grey, polygon[0], polygon[0], value);
    return;
  }
  for (int i = 0; i < count; ++i) line(grey, polygon[i], polygon[(i + 1) % count], value);
}

}  // namespace PolygonRaster
