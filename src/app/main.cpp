#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Voxtrope");
  QLabel placeholder("Voxtrope");
  placeholder.show();
  return application.exec();
}
