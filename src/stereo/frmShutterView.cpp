/*
 * Weaves the two loaded pictures into one by rows and shows it full screen. PushButton4_Action
 * stores the result in p before it opens the display, because the display's callback fetches p
 * from the current viewer. Closing the viewer closes the display too.
 */
#include "stereo/frmShutterView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/Module1.h"
#include "stereo/StereoPairs.h"

namespace {
frmShutterView* theViewer = nullptr;
frmShuttleDisplay* theDisplay = nullptr;
}  // namespace

frmShuttleDisplay* frmShuttleDisplay::instance() {
  if (!theDisplay) theDisplay = new frmShuttleDisplay();
  return theDisplay;
}
frmShuttleDisplay* frmShuttleDisplay::existing() { return theDisplay; }
frmShuttleDisplay::frmShuttleDisplay() : FullScreenPicture("frmShuttleDisplay") {
  // Looks theViewer up on each call instead of capturing it, so the display gets null, not a stale
  // address, once the viewer has closed.
  picture = []() -> const Picture* { return theViewer ? &theViewer->p : nullptr; };
  onClick = [this] { close(); };
}
frmShuttleDisplay::~frmShuttleDisplay() {
  if (theDisplay == this) theDisplay = nullptr;
}

frmShutterView* frmShutterView::instance() {
  if (!theViewer) theViewer = new frmShutterView();
  return theViewer;
}
frmShutterView* frmShutterView::existing() { return theViewer; }

frmShutterView::frmShutterView()
    : StereoPairViewer({"Shutter Glasses Viewer", 12, {10, 170, 100, 20}, {120, 170, 100, 20}, "&Close", "&Display"},
                       "frmShutterView") {
  setAttribute(Qt::WA_DeleteOnClose);
}

frmShutterView::~frmShutterView() {
  if (theViewer == this) theViewer = nullptr;
}

void frmShutterView::PushButton4_Action() {
  if (!bothPicturesLoaded()) return;
  Picture interlaced = StereoPairs::interlaceRows(pLeft, pRight);
  // The result stays in a local until it is known to be good, so a failure leaves the earlier p in
  // place.
  if (interlaced.isNull()) {
    Module1::ShowMessageBox("Unable to allocate the required memory.", 2);
    return;
  }
  p = interlaced;
  // Shown on the display this viewer is on.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  frmShuttleDisplay* display = frmShuttleDisplay::instance();
  display->showOn(screen);
  // A display still open from an earlier press has the old rows on screen; this asks for a repaint
  // from the new p.
  display->update();
}

void frmShutterView::closeEvent(QCloseEvent* event) {
  if (frmShuttleDisplay* display = frmShuttleDisplay::existing()) display->close();
  if (theViewer == this) theViewer = nullptr;
  event->accept();
}
