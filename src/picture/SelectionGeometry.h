#pragma once
// Geometry of a selection: its bounding box, moves, the shift between view
// and picture coordinates, zoom scaling and the clipping of the box to the
// picture. Plain functions over a Selection; the picture window keeps the
// results in its fields.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "picture/SelectionClass.h"

// The bounding box as the picture window keeps it. oldx/oldy are the right
// and bottom corners (inclusive), xwidth/yheight their differences from
// StartX/StartY, so the box spans xwidth + 1 columns and yheight + 1 rows.
struct SelectionBox {
  int StartX = 32000;
  int StartY = 32000;
  int oldx = 0;
  int oldy = 0;
  int xwidth = -32000;
  int yheight = -32000;
  int MinX = 32000;
  int MinY = 32000;
  int MaxX = 0;
  int MaxY = 0;
};

namespace SelectionGeometry {

// The box over every corner of every polygon. Minimums start at 32000 and
// maximums at 0 (an empty selection gives 32000, 32000, 0, 0). A right edge
// past the last picture column is pulled in by one step, never clamped: the
// box of Select All ends at column width - 1 and at row height.
SelectionBox boundingBox(const Selection& selection, int pictureWidth);

// The part of the picture a consumer may touch: the box shifted by offset
// (the scroll values when the box is in view coordinates, (0, 0) when it is
// already in picture coordinates), both ends included, clipped to the
// picture. Empty when nothing of the box lies on the picture or the box is
// no area (an empty selection).
QRect clippedBox(const SelectionBox& box, QPoint offset, QSize picture);

// The pixels the polygons can cover, for the commands that cut them out
// (Crop, Copy): columns MinX .. MaxX - 1 and rows MinY .. MaxY - 1, as the
// masks fill polygons at pixel centres, shifted by offset and clipped to
// the picture. A rectangle dragged from (10, 20) to (110, 70) covers
// 100 x 50 pixels, and Select All the whole picture. Empty when nothing of
// it lies on the picture.
QRect coveredArea(const SelectionBox& box, QPoint offset, QSize picture);

// Adds (dx, dy) to every corner, without limit.
void move(Selection& selection, int dx, int dy);
// A copy of every polygon with (dx, dy) added to every corner; the copy
// shares nothing with the source.
Selection shifted(const Selection& selection, int dx, int dy);

// Zoom In: a view point on picture pixel p (view + scroll) shows at
// 2 * view + scroll once the picture is doubled and the scroll kept.
void zoomIn(Selection& selection, QPoint scroll);
// Zoom Out, the inverse: (view - scroll) / 2, truncated toward zero.
void zoomOut(Selection& selection, QPoint scroll);

// The polygon of Select All for a picture of the given size: (0, 0),
// (0, H), (W, H), (W, 0), one past the last pixel column and row.
SelectionClass wholePicture(QSize picture);

// True when the selection's mask would select every pixel of a picture of
// this size (Select All, or any rectangle reaching past every edge, not cut
// into afterwards). A conversion then needs no mask: its result is taken
// whole. False whenever that is not sure.
bool coversPicture(const Selection& selection, QSize picture);

}  // namespace SelectionGeometry
