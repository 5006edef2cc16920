// The palette's 2 ms timer and menu pass: the Convert button, "Select All"
// and "New Text Picture" follow the document, and the bar follows the state.
#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "support/TestSupport.h"

namespace {

class PaletteTimer : public ::testing::Test {
protected:
  // Hidden items read as disabled; the document commands are bound by the
  // picture window's code, so stand-ins make them show here.
  Window1* open() {
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    Window1* palette = Window1::instance();
    palette->show();
    for (const char* item : {"mnuNew", "mnuZoomIn", "mnuZoomOut", "mnuApply"})
      if (!palette->MainMenu()->item(item)->isVisible()) palette->bindMenu(item, &Window1::Timer2_Action);
    return palette;
  }
  void chooseRow(Window1* palette, int row) {
    palette->BevelButton1->setMenuValue(row);
    palette->DoBevelButtonChange();
  }
  bool enabled(Window1* palette, const char* item) { return palette->MainMenu()->item(item)->isEnabled(); }

  QTemporaryDir folder;
};

}  // namespace

TEST_F(PaletteTimer, ConvertFollowsDocumentSelectionAndZoom) {
  Window1* palette = open();
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  EXPECT_FALSE(palette->PushButton19->isEnabled());
  EXPECT_TRUE(palette->btnNewTextPicture->isEnabled());

  palette->OpenedPict = true;
  chooseRow(palette, 9);  // Rotate Canvas: no selection needed
  palette->Timer1_Action();
  EXPECT_TRUE(palette->PushButton1->isEnabled());
  EXPECT_TRUE(palette->PushButton19->isEnabled());

  chooseRow(palette, 7);  // Drop Shadow needs a selection and valid fields
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  palette->didDrag = palette->CanApply = true;
  palette->Timer1_Action();
  EXPECT_TRUE(palette->PushButton1->isEnabled());
  palette->EditField2->setText("360");
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  palette->EditField2->setText("359");

  chooseRow(palette, 0);  // 3D Glasses: an offset must be off zero
  palette->didDrag = true;
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  palette->Slider1->setValue(2);
  palette->Timer1_Action();
  EXPECT_TRUE(palette->PushButton1->isEnabled());

  palette->ZoomedIn = true;
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  palette->PushButton1->setText("Cancel");
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  palette->ZoomedIn = false;
  palette->OpenedPict = false;
  palette->Timer1_Action();
  EXPECT_TRUE(palette->PushButton1->isEnabled());
}

TEST_F(PaletteTimer, NewTextPictureFollowsTheModifiedFlag) {
  Window1* palette = open();
  bool modified = true;
  palette->pictureModified = [&modified] { return modified; };
  palette->OpenedPict = true;
  palette->Timer1_Action();
  EXPECT_FALSE(palette->btnNewTextPicture->isEnabled());
  EXPECT_FALSE(enabled(palette, "mnuNew"));
  modified = false;
  palette->Timer1_Action();
  EXPECT_TRUE(palette->btnNewTextPicture->isEnabled());
  EXPECT_TRUE(enabled(palette, "mnuNew"));
  modified = true;
  palette->OpenedPict = false;
  palette->Timer1_Action();
  EXPECT_TRUE(palette->btnNewTextPicture->isEnabled());
  palette->pictureModified = nullptr;
}

TEST_F(PaletteTimer, MenuStateFollowsTheTimerAndOpeningAMenu) {
  Window1* palette = open();
  palette->Timer1_Action();
  EXPECT_TRUE(enabled(palette, "mnu3DGlasses"));
  EXPECT_TRUE(enabled(palette, "mnuAbout"));
  EXPECT_FALSE(enabled(palette, "mnuZoom"));

  palette->ThreadIsRunning = true;
  palette->PushButton1->setText("Cancel");
  palette->Timer1_Action();
  EXPECT_FALSE(enabled(palette, "mnu3DGlasses"));
  EXPECT_FALSE(enabled(palette, "mnuApply"));
  EXPECT_FALSE(enabled(palette, "mnuNew"));
  EXPECT_TRUE(palette->PushButton1->isEnabled());  // Cancel stays available

  palette->ThreadIsRunning = false;
  palette->PushButton1->setText("Convert");
  palette->OpenedPict = true;
  emit palette->MainMenu()->menu("mnuZoom")->aboutToShow();
  EXPECT_TRUE(enabled(palette, "mnuZoom"));
  EXPECT_TRUE(enabled(palette, "mnuZoomIn"));
}

TEST_F(PaletteTimer, ThePictureWindowTakesTheBarsShortcuts) {
  Window1* palette = open();
  palette->CreateThisPicture(TestSupport::makePicture(20, 20, [](int, int) { return 0xffffffu; }));
  ASSERT_NE(Dialog1::existing(), nullptr);
  palette->Timer1_Action();
  const QList<QAction*> shared = Dialog1::existing()->actions();
  EXPECT_TRUE(shared.contains(palette->MainMenu()->item("mnuSave")));
  EXPECT_TRUE(shared.contains(palette->MainMenu()->item("mnuApply")));
  EXPECT_FALSE(shared.contains(palette->MainMenu()->item("mnuExport")));  // no shortcut
}
