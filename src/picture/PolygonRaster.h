#pragma once
// Exact-pixel polygon drawing on 8-bit grey pictures (the selection masks).
//
// Fill rule, chosen once for every selection polygon: odd-even, sampled at
// pixel centres. Pixel (x, y) is inside when the horizontal ray from
// (x + 0.5, y + 0.5) crosses the outline an odd number of times. So a
// rectangle with corners (x0, y0) and (x1, y1) fills columns x0 .. x1 - 1
// and rows y0 .. y1 - 1, self-crossing lassos leave their doubly-covered
// lobes empty, and no pixel is ever partly covered (no antialiasing).
//
// Outlines run through the corner pixels themselves (Bresenham lines,
// closing segment included).

#include <QImage>
#include <QPolygon>

namespace PolygonRaster {

// Fills polygon into grey (Format_Grayscale8) with value; parts outside the
// picture are clipped. Fewer than three corners fill nothing.
void fill(QImage& grey, const QPolygon& polygon, uchar value);

// Draws the closed outline of polygon into grey with value, clipped.
void outline(QImage& grey, const QPolygon& polygon, uchar value);

}  // namespace PolygonRaster
