// The palette's controls: created once, parents before children, from the
// tables of Window1Layout2D.cpp, Window1Layout3D.cpp and
// Window1LayoutOther.cpp; and the two layout handlers.
#include <QPainter>

#include "app/Resources.h"
#include "palette/Window1LayoutBuilder.h"
#include "platform/widgets/DisplayImage.h"

namespace {

// The left edge of a control in the palette's window coordinates.
void setWindowLeft(QWidget* control, QWidget* window, int left) {
  const int parentLeft = control->parentWidget()->mapTo(window, QPoint()).x();
  control->move(left - parentLeft, control->y());
}

}  // namespace

void Window1::createControls() {
  using namespace PaletteLayout;
  LayoutBuilder b(content_);
  Window1& w = *this;
  createChooserAndTwoDGroups(w, b);
  createShapesMiscRotate(w, b);
  createOtherGroup(w, b);

  // Lies outside the visible area; nothing fills or reads it.
  b.listBox(NAMED(ListBox1), b.window(), {-413, 359, 100, 100}, Twelve);
  // The small logo, shown for Gel Button only; locked to the right edge.
  b.canvas(NAMED(Canvas3), b.window(), {838, 1, 150, 48}, Hidden);

  ContextualMenu1 = new QMenu(this);
  ContextualMenu1->setObjectName("ContextualMenu1");
  ContextualMenu1->setProperty(kControlProperty, true);

  // Keeps the buttons in step with the document, once after each change
  // (Window1ButtonStates.cpp). Its action is bound when the palette opens:
  // a palette never opened keeps the states it was made with.
  Timer1 = new NextPassCall(this, [this] {
    if (opened_) Timer1_Action();
  });
  Timer1->setObjectName("Timer1");
  Timer1->setProperty(kControlProperty, true);
  // Started for one run by the colour swatches once their picker returned.
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setProperty(kControlProperty, true);
  Timer2->setInterval(100);
  Timer2->setSingleShot(true);
}

// Only widths enter the rule: the Convert button keeps 3 pixels from the
// progress row's right edge and the progress bar takes the rest of the row.
void Window1::Event_Resized() {
  const int rowWidth = GroupBox1->width();
  setWindowLeft(PushButton1, content_, rowWidth - PushButton1->width() - 3);
  PBar->resize(rowWidth - PushButton1->width() - Canvas2->width() - 27, PBar->height());
}

// The small logo at the canvas's top-left corner, at its own size, white
// see-through; the canvas clips what lies beyond its 150 x 48.
void Window1::Canvas3_Paint(QPainter& graphics) {
  const PictureRef logo = Resources::aboutLogosmall();
  if (!logo || logo->isNull()) return;
  logo->Transparent = 1;
  graphics.drawImage(0, 0, Widgets::displayImage(*logo));
}
