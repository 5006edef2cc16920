/*
 * Builds new pictures row by row from a source that is only read. Both functions return a null
 * picture when the result cannot be allocated, so callers must test for it.
 */
#include "picture/PictureEdits.h"

#include "picture/SelectionGeometry.h"
#include "picture/SelectionMask.h"

namespace PictureEdits {

Picture copySelection(const Picture& document, const Selection& selection, QRect* area) {
  const SelectionBox box = SelectionGeometry::boundingBox(selection, document.Width());
  const QRect cut = SelectionGeometry::coveredArea(box, QPoint(0, 0), document.size());
  // Set before any early return, so the caller gets the area even with a null picture.
  if (area) *area = cut;
  if (cut.isEmpty()) return Picture();
  // The mask is built for the box alone, not for the whole document.
  const QImage mask =
      SelectionMask::build(SelectionGeometry::shifted(selection, -cut.x(), -cut.y()), cut.size());
  Picture result(cut.width(), cut.height());
  if (result.isNull() || mask.isNull()) return Picture();
  for (int y = 0; y < cut.height(); ++y) {
    // The mask starts at cut's corner: with cut at (30, 20), mask pixel (0, 0) decides for
    // document pixel (30, 20).
    const quint32* from = document.row(cut.y() + y) + cut.x();
    const uchar* selected = mask.constScanLine(y);
    quint32* to = result.row(y);
    for (int x = 0; x < cut.width(); ++x)
      if (selected[x] == SelectionMask::Selected) to[x] = from[x];
  }
  return result;
}

Picture doubled(const Picture& picture) {
  Picture result(picture.Width() * 2, picture.Height() * 2);
  if (result.isNull()) return result;
  for (int y = 0; y < picture.Height(); ++y) {
    const quint32* from = picture.row(y);
    quint32* top = result.row(2 * y);
    for (int x = 0; x < picture.Width(); ++x) top[2 * x] = top[2 * x + 1] = from[x];
    // Source pixel (3, 1) fills columns 6 and 7 of row 2, then of row 3 by this copy.
    std::copy(top, top + result.Width(), result.row(2 * y + 1));
  }
  return result;
}

}  // namespace PictureEdits
