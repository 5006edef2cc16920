#include "palette/Window1.h"

namespace {
Window1* thePalette = nullptr;
}

Window1* Window1::instance() {
  if (!thePalette) thePalette = new Window1();
  return thePalette;
}

Window1* Window1::existing() { return thePalette; }

Window1::Window1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Voxtrope");
}
