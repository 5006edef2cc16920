#include <QApplication>

#include "palette/Window1.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Voxtrope");
  Window1::instance()->show();
  return application.exec();
}
