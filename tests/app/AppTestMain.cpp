// test_app runs under the program's own application object rather than a
// plain QApplication, so that the exception report of its event dispatch can
// be driven. Defining main() here keeps the linker from taking the shared
// one out of vox_test_main.
#include <gtest/gtest.h>

#include "app/App.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
