// The palette's button pass (Timer1_Action) and menu pass: the Convert
// button, "Select All" and "New Text Picture" follow the document, at the
// next pass of the event loop after what they read changed and with no timer
// running while nothing changes; the bar follows the state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "support/TestSupport.h"

using testing::IsEmpty;

namespace {

class PaletteButtons : public ::testing::Test {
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

TEST_F(PaletteButtons, ConvertFollowsDocumentSelectionAndZoom) {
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
  palette->setConvertCaption("Cancel");
  palette->Timer1_Action();
  EXPECT_FALSE(palette->PushButton1->isEnabled());
  palette->ZoomedIn = false;
  palette->OpenedPict = false;
  palette->Timer1_Action();
  EXPECT_TRUE(palette->PushButton1->isEnabled());
}

TEST_F(PaletteButtons, NewTextPictureFollowsTheModifiedFlag) {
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

TEST_F(PaletteButtons, MenuStateFollowsTheTimerAndOpeningAMenu) {
  Window1* palette = open();
  palette->Timer1_Action();
  EXPECT_TRUE(enabled(palette, "mnu3DGlasses"));
  EXPECT_TRUE(enabled(palette, "mnuAbout"));
  EXPECT_FALSE(enabled(palette, "mnuZoom"));

  palette->ThreadIsRunning = true;
  palette->setConvertCaption("Cancel");
  palette->Timer1_Action();
  EXPECT_FALSE(enabled(palette, "mnu3DGlasses"));
  EXPECT_FALSE(enabled(palette, "mnuApply"));
  EXPECT_FALSE(enabled(palette, "mnuNew"));
  EXPECT_TRUE(palette->PushButton1->isEnabled());  // Cancel stays available

  palette->ThreadIsRunning = false;
  palette->setConvertCaption("Convert");
  palette->OpenedPict = true;
  emit palette->MainMenu()->menu("mnuZoom")->aboutToShow();
  EXPECT_TRUE(enabled(palette, "mnuZoom"));
  EXPECT_TRUE(enabled(palette, "mnuZoomIn"));
}

TEST_F(PaletteButtons, ThePictureWindowTakesTheBarsShortcuts) {
  Window1* palette = open();
  palette->CreateThisPicture(TestSupport::makePicture(20, 20, [](int, int) { return 0xffffffu; }));
  ASSERT_NE(Dialog1::existing(), nullptr);
  palette->Timer1_Action();
  const QList<QAction*> shared = Dialog1::existing()->actions();
  EXPECT_TRUE(shared.contains(palette->MainMenu()->item("mnuSave")));
  EXPECT_TRUE(shared.contains(palette->MainMenu()->item("mnuApply")));
  EXPECT_FALSE(shared.contains(palette->MainMenu()->item("mnuExport")));  // no shortcut
}

namespace {

// Runs the posted calls until none waits: the state a change left, settled.
void settle(Window1* palette) {
  for (int pass = 0; pass < 10 && palette->Timer1->pending(); ++pass) QCoreApplication::sendPostedEvents();
}

// The state every case starts from: no document, nothing chosen or loaded,
// the drop shadow's fields valid, the buttons settled.
void baseline(Window1* palette) {
  palette->setConvertCaption("Convert");
  palette->OpenedPict = false;
  palette->didDrag = false;
  palette->CanApply = false;
  palette->ZoomedIn = false;
  palette->RadioIndex = 0;
  palette->tileCanvas = Picture();
  palette->g2Canvas = Picture();
  palette->g15Canvas = Picture();
  palette->BevelButtonRS->setValue(true);
  palette->Slider1->setValue(0);
  palette->Slider2->setValue(0);
  palette->PushButton3_Action();  // the drop shadow's fields back to 75, 135, 5, 2
}

void documentWithSelection(Window1* palette, int code) {
  palette->OpenedPict = true;
  palette->didDrag = true;
  palette->CanApply = true;
  palette->RadioIndex = code;
}

Picture smallPicture() {
  return TestSupport::makePicture(8, 8, [](int, int) { return 0xff808080u; });
}

struct FollowCase {
  const char* input;
  std::function<void(Window1*)> arrange;  // from the baseline
  std::function<void(Window1*)> change;   // the one input changed
  QPushButton* Window1::*button;
  bool before;
  bool after;
};

const FollowCase kFollowCases[] = {
    {"OpenedPict (Rotate Canvas)", [](Window1* p) { p->RadioIndex = 8; }, [](Window1* p) { p->OpenedPict = true; },
     &Window1::PushButton1, false, true},
    {"OpenedPict (Select All)", [](Window1*) {}, [](Window1* p) { p->OpenedPict = true; }, &Window1::PushButton19,
     false, true},
    {"didDrag",
     [](Window1* p) {
       documentWithSelection(p, 6);
       p->didDrag = false;
     },
     [](Window1* p) { p->didDrag = true; }, &Window1::PushButton1, false, true},
    {"CanApply",
     [](Window1* p) {
       documentWithSelection(p, 6);
       p->CanApply = false;
     },
     [](Window1* p) { p->CanApply = true; }, &Window1::PushButton1, false, true},
    {"RadioIndex", [](Window1* p) { p->OpenedPict = true; }, [](Window1* p) { p->RadioIndex = 13; },
     &Window1::PushButton1, false, true},
    {"ZoomedIn",
     [](Window1* p) {
       p->OpenedPict = true;
       p->RadioIndex = 8;
     },
     [](Window1* p) { p->ZoomedIn = true; }, &Window1::PushButton1, true, false},
    {"tileCanvas",
     [](Window1* p) {
       documentWithSelection(p, 3);
       p->BevelButtonRS->setValue(false);
     },
     [](Window1* p) { p->tileCanvas = smallPicture(); }, &Window1::PushButton1, false, true},
    {"BevelButtonRS",
     [](Window1* p) {
       documentWithSelection(p, 3);
       p->BevelButtonRS->setValue(false);
     },
     [](Window1* p) { p->BevelButtonRS->setValue(true); }, &Window1::PushButton1, false, true},
    {"g2Canvas", [](Window1* p) { documentWithSelection(p, 5); }, [](Window1* p) { p->g2Canvas = smallPicture(); },
     &Window1::PushButton1, false, true},
    {"g15Canvas", [](Window1* p) { documentWithSelection(p, 15); },
     [](Window1* p) { p->g15Canvas = smallPicture(); }, &Window1::PushButton1, false, true},
    {"Slider1", [](Window1* p) { documentWithSelection(p, 0); }, [](Window1* p) { p->Slider1->setValue(2); },
     &Window1::PushButton1, false, true},
    {"Slider2", [](Window1* p) { documentWithSelection(p, 2); }, [](Window1* p) { p->Slider2->setValue(-3); },
     &Window1::PushButton1, false, true},
    {"drop shadow opacity", [](Window1* p) { documentWithSelection(p, 4); },
     [](Window1* p) { p->EditField1->setText("0"); }, &Window1::PushButton1, true, false},
    {"drop shadow angle", [](Window1* p) { documentWithSelection(p, 4); },
     [](Window1* p) { p->EditField2->setText("360"); }, &Window1::PushButton1, true, false},
    {"drop shadow distance", [](Window1* p) { documentWithSelection(p, 4); },
     [](Window1* p) { p->EditField3->setText("0"); }, &Window1::PushButton1, true, false},
    {"drop shadow blur", [](Window1* p) { documentWithSelection(p, 4); },
     [](Window1* p) { p->EditField4->setText("6"); }, &Window1::PushButton1, true, false},
    {"caption", [](Window1*) {}, [](Window1* p) { p->setConvertCaption("Cancel"); }, &Window1::PushButton1, false,
     true},
    {"Dialog1.isDirty",
     [](Window1* p) { p->CreateThisPicture(smallPicture()); },
     [](Window1*) { Dialog1::existing()->setModified(true); }, &Window1::btnNewTextPicture, true, false},
    // Whoever else enables or disables the three buttons is overruled.
    {"PushButton1 disabled elsewhere",
     [](Window1* p) {
       p->OpenedPict = true;
       p->RadioIndex = 8;
     },
     [](Window1* p) { p->PushButton1->setEnabled(false); }, &Window1::PushButton1, true, true},
    {"PushButton19 disabled elsewhere", [](Window1* p) { p->OpenedPict = true; },
     [](Window1* p) { p->PushButton19->setEnabled(false); }, &Window1::PushButton19, true, true},
    {"btnNewTextPicture disabled elsewhere", [](Window1*) {},
     [](Window1* p) { p->btnNewTextPicture->setEnabled(false); }, &Window1::btnNewTextPicture, true, true},
};

}  // namespace

// Each input of the rule, changed alone, brings its button along within one
// pass of the event loop: nothing ticks in between, so a change that does not
// ask for the pass is never followed.
TEST_F(PaletteButtons, ButtonsFollowEachInputAtTheNextPass) {
  Window1* palette = open();
  for (const FollowCase& test : kFollowCases) {
    SCOPED_TRACE(test.input);
    baseline(palette);
    test.arrange(palette);
    palette->Timer1_Action();
    settle(palette);
    ASSERT_FALSE(palette->Timer1->pending());
    ASSERT_EQ((palette->*test.button)->isEnabled(), test.before);

    test.change(palette);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ((palette->*test.button)->isEnabled(), test.after);

    if (Dialog1* picture = Dialog1::existing()) {
      picture->setModified(false);
      picture->Close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  baseline(palette);
  settle(palette);
}

// At rest nothing runs: no timer, no call waiting, with the palette alone
// and with a picture open; a write that changes nothing asks for nothing.
TEST_F(PaletteButtons, NothingRunsAtRest) {
  Window1* palette = open();
  settle(palette);
  EXPECT_FALSE(palette->Timer1->pending());
  EXPECT_THAT(TestSupport::runningTimers(), IsEmpty());

  palette->CreateThisPicture(TestSupport::makePicture(40, 30, [](int, int) { return 0xffffffffu; }));
  Dialog1* picture = Dialog1::existing();
  ASSERT_NE(picture, nullptr);
  settle(palette);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(palette->Timer1->pending());
  EXPECT_FALSE(picture->Timer1->pending());
  EXPECT_THAT(TestSupport::runningTimers(), IsEmpty());

  palette->OpenedPict = true;
  palette->didDrag = palette->didDrag.get();
  palette->Slider1->setValue(palette->Slider1->value());
  picture->setModified(false);
  EXPECT_FALSE(palette->Timer1->pending());
}

// The menu's other inputs (CanSave here) tell no one when they change; a
// shortcut typed before any menu opens still finds its item up to date.
TEST_F(PaletteButtons, AShortcutFindsTheMenuUpToDate) {
  Window1* palette = open();
  palette->OpenedPict = true;
  palette->CanSave = false;
  palette->Timer1_Action();
  settle(palette);
  ASSERT_FALSE(enabled(palette, "mnuSave"));

  palette->CanSave = true;
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
  QCoreApplication::sendEvent(palette, &shortcut);
  EXPECT_TRUE(enabled(palette, "mnuSave"));
  palette->CanSave = false;
  palette->OpenedPict = false;
}
