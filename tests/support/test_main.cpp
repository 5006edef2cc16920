// main() of every test executable: a QApplication exists for the whole run,
// so window tests and picture drawing work under the offscreen platform.
// The interface fonts the program ships are loaded from the source tree, so
// text widths do not depend on the fonts the machine has; a test run with
// VOX_TEST_FONTS=fallback leaves them out to try the stand-in face.
#include <QApplication>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "platform/widgets/Fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (qgetenv("VOX_TEST_FONTS") != "fallback" &&
      !Widgets::loadInterfaceFonts(QStringLiteral(VOX_SOURCE_DIR "/resources/fonts"))) {
    fprintf(stderr, "The interface fonts in resources/fonts could not be loaded\n");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
