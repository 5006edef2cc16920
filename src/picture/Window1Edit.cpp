// Crop, Copy, Zoom In and Zoom Out. Crop and Copy take exactly the pixels
// the selection's box covers, clipped to the picture; zoom
// doubles the document and carries a shown selection over to the same
// pixels.

#include <QClipboard>
#include <QGuiApplication>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/PictureEdits.h"
#include "picture/SelectionGeometry.h"

namespace {

const QString kNoMemory = QStringLiteral("Unable to allocate the required memory.");
const QString kEmptySelection = QStringLiteral("The selection holds no part of the picture.");

}  // namespace

void Window1::_mnuCrop_Action() {
  Dialog1* view = Dialog1::existing();
  if (!view || OPict.isNull()) return;
  // Cropping the doubled view would be undone by Zoom Out: crop the
  // picture itself.
  if (ZoomedIn) _mnuZoomOut_Action();
  const QRect area = view->coveredArea();
  if (area.isEmpty()) {
    Module1::ShowMessageBox(kEmptySelection, 0);
    return;
  }
  const Picture cut = OPict.copy(area);
  if (cut.isNull()) {
    Module1::ShowMessageBox(kNoMemory, 2);
    return;
  }
  if (!Module1::SetKeepPicture(OPict)) return;
  OPict = cut;
  didDrag = false;
  CanApply = false;
  CanSave = true;
  view->setModified(true);
  view->SizeToPicture();
}

void Window1::_mnuCopy_Action() {
  Dialog1* view = Dialog1::existing();
  if (!view || OPict.isNull()) return;
  // From Convert to the write-back the selection is the run's, in picture
  // coordinates; Copy keeps out of its way.
  if (ThreadIsRunning) return;
  const QPoint scroll = view->scrollOffset();
  const Selection inPicture = SelectionGeometry::shifted(view->selections, scroll.x(), scroll.y());
  QRect area;
  const Picture copy = PictureEdits::copySelection(OPict, inPicture, &area);
  if (copy.isNull()) {
    Module1::ShowMessageBox(area.isEmpty() ? kEmptySelection : kNoMemory, area.isEmpty() ? 0 : 2);
    return;
  }
  QGuiApplication::clipboard()->setImage(copy.image());
  view->startPict = OPict;
  view->DrawMask();
  view->DrawMyRect();
  view->setMaxMin();
  view->CreateLassoPict();
  view->Refresh();
}

void Window1::_mnuZoomIn_Action() {
  Dialog1* view = Dialog1::existing();
  if (!view || OPict.isNull() || ZoomedIn) return;
  const Picture twice = PictureEdits::doubled(OPict);
  if (twice.isNull()) {
    Module1::ShowMessageBox(kNoMemory, 2);
    return;
  }
  unZoomedopict = OPict;
  OPict = twice;
  if (didDrag) {
    SelectionGeometry::zoomIn(view->selections, view->scrollOffset());
    view->setMaxMin();
    view->startPict = OPict;
    view->CreateLassoPict();
  }
  view->FitToPicture();
  ZoomedIn = true;
}

void Window1::_mnuZoomOut_Action() {
  Dialog1* view = Dialog1::existing();
  if (!view || !ZoomedIn || unZoomedopict.isNull()) return;
  OPict = unZoomedopict;
  if (didDrag) {
    SelectionGeometry::zoomOut(view->selections, view->scrollOffset());
    view->setMaxMin();
    view->startPict = OPict;
    view->CreateLassoPict();
  }
  view->FitToPicture();
  ZoomedIn = false;
  unZoomedopict = Picture();
}
