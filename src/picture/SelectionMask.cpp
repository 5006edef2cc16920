/*
 * Paints a selection's polygons in list order over a mask first reset to NotSelected. build
 * allocates the picture it returns, while drawOverlay repaints the caller's and draws outlines
 * too.
 */
#include "picture/SelectionMask.h"

#include "picture/PolygonRaster.h"
#include "platform/PixelMemory.h"

namespace SelectionMask {

QImage build(const Selection& selection, QSize size) {
  if (size.isEmpty()) return QImage();
  QImage mask = PixelMemory::newImage(size, QImage::Format_Grayscale8);
  if (mask.isNull()) return mask;
  mask.fill(NotSelected);
  for (const SelectionClass& polygon : selection)
    PolygonRaster::fill(mask, polygon.PolyPoints, polygon.AddtoSelection ? Selected : NotSelected);
  return mask;
}

void drawOverlay(const Selection& selection, QImage& mask) {
  if (mask.isNull()) return;
  mask.fill(NotSelected);
  for (const SelectionClass& polygon : selection) {
    if (polygon.AddtoSelection) {
      PolygonRaster::fill(mask, polygon.PolyPoints, OverlayInside);
      PolygonRaster::outline(mask, polygon.PolyPoints, OverlayOutline);
    } else {
      PolygonRaster::fill(mask, polygon.PolyPoints, NotSelected);
      // Wipes the cut's border as well, so an outline drawn by an earlier adding polygon does not
      // survive along it.
      PolygonRaster::outline(mask, polygon.PolyPoints, NotSelected);
    }
  }
}

}  // namespace SelectionMask
