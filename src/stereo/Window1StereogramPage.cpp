// The stereogram page's buttons that work without the stereogram itself:
// "New Text Picture", a quick depth map for a hidden word, and "Reset" of
// the two distances.
#include <QPushButton>
#include <QSlider>

#include "palette/Window1.h"

void Window1::bindStereogramPageHandlers() {
  connect(btnNewTextPicture, &QPushButton::clicked, this, &Window1::btnNewTextPicture_Action);
  connect(btnNewTextPicture1, &QPushButton::clicked, this, &Window1::btnNewTextPicture1_Action);
}

void Window1::btnNewTextPicture_Action() {
  newPictureFlag = true;
  CreateNewPicture();
}

void Window1::btnNewTextPicture1_Action() {
  Slider27->setValue(8);
  Slider28->setValue(14);
}
