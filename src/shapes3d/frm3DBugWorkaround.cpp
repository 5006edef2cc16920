#include "shapes3d/frm3DBugWorkaround.h"

namespace {
frm3DBugWorkaround* theWindow = nullptr;
}

frm3DBugWorkaround* frm3DBugWorkaround::instance() {
  if (!theWindow) theWindow = new frm3DBugWorkaround();
  return theWindow;
}

frm3DBugWorkaround* frm3DBugWorkaround::existing() { return theWindow; }

frm3DBugWorkaround::frm3DBugWorkaround() : QWidget(nullptr) {
  setWindowTitle(QStringLiteral("3D Bug Workaround"));
  resize(296, 290);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  setAttribute(Qt::WA_DeleteOnClose);
  // The view keeps the 3D view's defaults (near 5, far 5000, 50 degrees,
  // sky 0xC8C8FF, ambient 30, flood 90, no wire frame); it is never given
  // an object and never drawn.
  Ozi3DSpace1 = new Ozi3DSpace(this);
  Ozi3DSpace1->setObjectName(QStringLiteral("Ozi3DSpace1"));
  Ozi3DSpace1->setGeometry(20, 14, 256, 256);
  setVisible(false);
}

frm3DBugWorkaround::~frm3DBugWorkaround() {
  if (theWindow == this) theWindow = nullptr;
}
