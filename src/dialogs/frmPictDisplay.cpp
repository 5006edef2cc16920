#include "dialogs/frmPictDisplay.h"

#include <QCloseEvent>
#include <QPainter>

#include "app/Module1.h"
#include "palette/Window1.h"

namespace {
frmPictDisplay* theWindow = nullptr;
}  // namespace

frmPictDisplay* frmPictDisplay::instance() {
  if (!theWindow) {
    theWindow = new frmPictDisplay();
    theWindow->Event_Open();
  }
  return theWindow;
}

frmPictDisplay* frmPictDisplay::existing() { return theWindow; }

frmPictDisplay::frmPictDisplay() : QWidget(Window1::existing(), Qt::Window) {
  setObjectName("frmPictDisplay");
  setWindowTitle("Picture");
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(64, 64);
  resize(251, 93);
}

frmPictDisplay::~frmPictDisplay() {
  if (theWindow == this) theWindow = nullptr;
}

void frmPictDisplay::Event_Open() { pictUpdate(); }

void frmPictDisplay::pictUpdate() {
  if (Module1::globalPicture.isNull()) return;
  backdrop_ = Module1::globalPicture;
  // A picture smaller than the minimum size shows in the top-left corner.
  resize(std::max(backdrop_.Width(), minimumWidth()), std::max(backdrop_.Height(), minimumHeight()));
  // Left and Top are those of the content area, as the palette's are: the
  // window frame (title bar) lies outside them.
  if (const Window1* palette = Window1::existing())
    move(palette->Left() + palette->Width() + 5 - (geometry().x() - x()),
         palette->Top() + 10 - (geometry().y() - y()));
  update();
}

void frmPictDisplay::Close() { close(); }

void frmPictDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (!backdrop_.isNull()) painter.drawImage(0, 0, backdrop_.image());
}

void frmPictDisplay::closeEvent(QCloseEvent* event) {
  event->accept();
  // The next instance() makes a fresh window while this one is deleted.
  if (theWindow == this) theWindow = nullptr;
}
