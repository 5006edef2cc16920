// The palette's commands for the 3DMF tools, and the 3D Shapes page's
// hand-off to the viewer.
#include "palette/Window1.h"
#include "shapes3d/Shapes3D.h"
#include "tools3d/frm3DMFColorSwap.h"
#include "tools3d/frmTextureSwap.h"
#include "tools3d/tdViewer.h"

namespace {
void bringToFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}
}  // namespace

void Window1::bindTools3DHandlers() {
  if (!Shapes3D::showViewer) Shapes3D::showViewer = [] { tdViewer::Show(); };
}

void Window1::_mnu3DMFView_Action() { tdViewer::Show(); }

void Window1::_mnuTextureSwap_Action() { bringToFront(frmTextureSwap::instance()); }

void Window1::_mnu3DMFColorSwap_Action() { bringToFront(frm3DMFColorSwap::instance()); }
