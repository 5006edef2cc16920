// The File menu's two stereo-pair viewers.
#include <QGuiApplication>
#include <QScreen>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "stereo/frmDualView.h"
#include "stereo/frmShutterView.h"

namespace {
// Viewer::instance() returns the viewer that is already there, so choosing the menu item again
// brings that window forward instead of making another one.
template <typename Viewer>
void showViewer() {
  Viewer* viewer = Viewer::instance();
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}
}  // namespace

void Window1::_mnuDualMonitor_Action() {
  // Checked before instance() runs, so a sole display gets no viewer.
  if (QGuiApplication::screens().size() < 2) {
    Module1::ShowMessageBox("This computer does not have dual displays.", 0);
    return;
  }
  showViewer<frmDualView>();
}

void Window1::_mnuShutterView_Action() { showViewer<frmShutterView>(); }
