// On a machine with only the stand-in face (DejaVu Sans, wider than the face
// the palette is measured for) and without the program's own fonts: the six
// menu titles still fit the narrow palette in one row. Its own executable,
// with a main() that shows the font system only the DejaVu folder
// (tests/support/fallback-fonts.conf) and loads none of the program's fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"

TEST(FallbackFont, EveryMenuTitleFitsTheNarrowPalette) {
  ASSERT_FALSE(QFontDatabase::hasFamily("Liberation Sans")) << "the font system still sees Liberation Sans";
  QTemporaryDir folder;
  Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
  Window1* palette = Window1::instance();
  palette->show();
  QCoreApplication::processEvents();
  Menu* bar = palette->MainMenu();
  ASSERT_EQ(QFontInfo(bar->font()).family(), "DejaVu Sans");
  ASSERT_EQ(bar->width(), Menu::kPaletteWidth);
  int shown = 0;
  for (QAction* title : bar->actions()) {
    if (!title->isVisible()) continue;
    ++shown;
    EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(title))) << title->text().toStdString();
  }
  EXPECT_EQ(shown, 6);
  const QWidget* overflow = bar->findChild<QWidget*>("qt_menubar_ext_button");
  EXPECT_TRUE(!overflow || overflow->isHidden());
  // Shrunk no further than it must: a pixel larger and the titles overflow.
  QFont larger = bar->font();
  larger.setPixelSize(larger.pixelSize() + 1);
  bar->setFont(larger);
  EXPECT_GT(bar->sizeHint().width(), Menu::kPaletteWidth);
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("FONTCONFIG_FILE", VOX_SOURCE_DIR "/tests/support/fallback-fonts.conf");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
