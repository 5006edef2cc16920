/*
 * Computes on a selection's corner points alone, without touching pixels or window state.
 * boundingBox produces the SelectionBox that clippedBox and coveredArea read: the first uses the
 * inclusive Start and old corners, the second the raw Min and Max values. move, zoomIn and zoomOut
 * change the caller's polygons in place, so a box computed earlier no longer matches them; shifted
 * leaves its source alone.
 */
#include "picture/SelectionGeometry.h"

namespace SelectionGeometry {

SelectionBox boundingBox(const Selection& selection, int pictureWidth) {
  SelectionBox box;
  for (const SelectionClass& polygon : selection) {
    for (const QPoint& corner : polygon.PolyPoints) {
      if (corner.x() < box.MinX) box.MinX = corner.x();
      if (corner.x() > box.MaxX) box.MaxX = corner.x();
      if (corner.y() < box.MinY) box.MinY = corner.y();
      if (corner.y() > box.MaxY) box.MaxY = corner.y();
    }
  }
  box.StartX = box.MinX;
  box.StartY = box.MinY;
  box.oldx = box.MaxX;
  box.oldy = box.MaxY;
  // For a picture 100 wide, a right edge of 100 becomes 99, but 150 becomes only 149; clippedBox
  // does the real clipping. MaxX keeps the raw value.
  if (box.oldx > pictureWidth - 1) box.oldx -= 1;
  box.xwidth = box.oldx - box.StartX;
  box.yheight = box.oldy - box.StartY;
  return box;
}

QRect clippedBox(const SelectionBox& box, QPoint offset, QSize picture) {
  // An empty selection arrives with both differences at -32000 and stops here.
  if (box.xwidth < 0 || box.yheight < 0) return QRect();
  const QRect whole(QPoint(box.StartX + offset.x(), box.StartY + offset.y()),
                    QPoint(box.oldx + offset.x(), box.oldy + offset.y()));
  const QRect clipped = whole.intersected(QRect(QPoint(0, 0), picture));
  return clipped.isValid() ? clipped : QRect();
}

QRect coveredArea(const SelectionBox& box, QPoint offset, QSize picture) {
  if (box.MaxX <= box.MinX || box.MaxY <= box.MinY) return QRect();
  // Takes MaxX rather than oldx, which may have been pulled in: Select All on a 100-wide picture
  // would otherwise lose its last column.
  const QRect whole(box.MinX + offset.x(), box.MinY + offset.y(), box.MaxX - box.MinX, box.MaxY - box.MinY);
  const QRect clipped = whole.intersected(QRect(QPoint(0, 0), picture));
  return clipped.isValid() ? clipped : QRect();
}

void move(Selection& selection, int dx, int dy) {
  for (SelectionClass& polygon : selection) polygon.PolyPoints.translate(dx, dy);
}

Selection shifted(const Selection& selection, int dx, int dy) {
  Selection result;
  result.reserve(selection.size());
  for (const SelectionClass& polygon : selection)
    result.append(SelectionClass(polygon.AddtoSelection, polygon.PolyPoints.translated(dx, dy)));
  // Translating by (0, 0) can leave a polygon sharing its points with the source, so each one is
  // detached explicitly.
  for (SelectionClass& polygon : result) polygon.PolyPoints.detach();
  return result;
}

void zoomIn(Selection& selection, QPoint scroll) {
  for (SelectionClass& polygon : selection)
    for (QPoint& corner : polygon.PolyPoints)
      corner = QPoint(2 * corner.x() + scroll.x(), 2 * corner.y() + scroll.y());
}

// With scroll 5, view 10 zooms in to 25 and (25 - 5) / 2 gives 10 again; an odd difference loses
// its half, so 24 gives 9.
void zoomOut(Selection& selection, QPoint scroll) {
  for (SelectionClass& polygon : selection)
    for (QPoint& corner : polygon.PolyPoints)
      corner = QPoint((corner.x() - scroll.x()) / 2, (corner.y() - scroll.y()) / 2);
}

SelectionClass wholePicture(QSize picture) {
  const int w = picture.width(), h = picture.height();
  return SelectionClass(true, QPolygon({QPoint(0, 0), QPoint(0, h), QPoint(w, h), QPoint(w, 0)}));
}

namespace {

// A rectangle with its sides along the axes, whose mask (pixels with centres
// in [left, right) x [top, bottom)) holds every pixel of the picture.
bool rectangleCovering(const QPolygon& polygon, QSize picture) {
  if (polygon.size() != 4) return false;
  const QRect bounds = polygon.boundingRect();
  for (int i = 0; i < 4; ++i) {
    const QPoint a = polygon[i], b = polygon[(i + 1) % 4];
    if ((a.x() == b.x()) == (a.y() == b.y())) return false;  // a slanted side or a repeated corner
    if ((a.x() != bounds.left() && a.x() != bounds.right()) || (a.y() != bounds.top() && a.y() != bounds.bottom()))
      return false;
  }
  // The bounding rectangle of corners ends at the largest corner coordinates.
  return bounds.left() <= 0 && bounds.top() <= 0 && bounds.right() >= picture.width() &&
         bounds.bottom() >= picture.height();
}

}  // namespace

bool coversPicture(const Selection& selection, QSize picture) {
  if (picture.isEmpty()) return false;
  bool covers = false;
  // Order decides: any cut-out clears the answer, even one lying outside the picture, and only a
  // later covering polygon sets it again. An adding polygon that does not cover by itself changes
  // nothing, so two halves added separately still give false.
  for (const SelectionClass& polygon : selection) {
    if (polygon.AddtoSelection && rectangleCovering(polygon.PolyPoints, picture))
      covers = true;
    else if (!polygon.AddtoSelection)
      covers = false;
  }
  return covers;
}

}  // namespace SelectionGeometry
