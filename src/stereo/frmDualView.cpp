/*
 * Shows a stereo pair across two displays. The viewer and each display window are reached through
 * a pointer that instance() fills and the destructor clears. The displays hold no picture of their
 * own: a callback asks the current viewer for pLeft or pRight. A click on either display and the
 * closing of the viewer both end in EndShow.
 */
#include "stereo/frmDualView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/Module1.h"

namespace {
frmDualView* theViewer = nullptr;
Projector1* theLeftDisplay = nullptr;
Projector2* theRightDisplay = nullptr;

// The pointer to member lets both displays share this lookup. It gives null when there is no
// viewer, so a display must cope with having no picture.
const Picture* viewerPicture(Picture frmDualView::*side) {
  return theViewer ? &(theViewer->*side) : nullptr;
}
}  // namespace

Projector1* Projector1::instance() {
  if (!theLeftDisplay) theLeftDisplay = new Projector1();
  return theLeftDisplay;
}
Projector1* Projector1::existing() { return theLeftDisplay; }
Projector1::Projector1() : FullScreenPicture("Projector1") {
  picture = [] { return viewerPicture(&frmDualView::pLeft); };
  onClick = [] { frmDualView::EndShow(); };
}
Projector1::~Projector1() {
  if (theLeftDisplay == this) theLeftDisplay = nullptr;
}

Projector2* Projector2::instance() {
  if (!theRightDisplay) theRightDisplay = new Projector2();
  return theRightDisplay;
}
Projector2* Projector2::existing() { return theRightDisplay; }
Projector2::Projector2() : FullScreenPicture("Projector2") {
  picture = [] { return viewerPicture(&frmDualView::pRight); };
  onClick = [] { frmDualView::EndShow(); };
}
Projector2::~Projector2() {
  if (theRightDisplay == this) theRightDisplay = nullptr;
}

frmDualView* frmDualView::instance() {
  if (!theViewer) theViewer = new frmDualView();
  return theViewer;
}
frmDualView* frmDualView::existing() { return theViewer; }

frmDualView::frmDualView()
    : StereoPairViewer({"Dual Monitor Viewer", 11, {10, 170, 69, 20}, {148, 170, 69, 20}, "Close", "Display"},
                       "frmDualView") {
  setAttribute(Qt::WA_DeleteOnClose);
}

frmDualView::~frmDualView() {
  // Deletion comes some time after the close, and instance() may have made a new viewer by then;
  // the test keeps that newer pointer.
  if (theViewer == this) theViewer = nullptr;
}

void frmDualView::PushButton4_Action() {
  if (!bothPicturesLoaded()) return;
  // The second display may have gone since the viewer opened.
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2) {
    Module1::ShowMessageBox("This computer does not have dual displays.", 0);
    return;
  }
  Projector2::instance()->showOn(screens.at(1));
  Projector1::instance()->showOn(QGuiApplication::primaryScreen());
}

void frmDualView::EndShow() {
  if (Projector2* right = Projector2::existing()) right->close();
  if (Projector1* left = Projector1::existing()) left->close();
}

void frmDualView::closeEvent(QCloseEvent* event) {
  // The displays show this window's pictures; they go with it.
  EndShow();
  // WA_DeleteOnClose deletes later, from the event loop. Clearing the pointer now keeps instance()
  // from handing out this closing window in the meantime.
  if (theViewer == this) theViewer = nullptr;
  event->accept();
}
