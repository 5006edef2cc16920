// The picture window on a real X server, framed by a window manager
// (tests/support/under-openbox.sh): after each path that places or sizes
// it, with a picture larger than the screen, its frame, title bar
// included, stands within the screen and clear of the palette's frame, and
// the scroll bars reach the rest of the picture. The window manager frames
// the picture window only after it is shown, so every path here also
// meets a new frame from it.
#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "dialogs/frmImageSize.h"
#include "deform/TDDeform.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/widgets/FullScreen.h"
#include "support/TestSupport.h"
#include "support/XEvents.h"
#include "support/XWindowState.h"

namespace {

using XWindowState::Window;

constexpr int kGuardMs = XEvents::WindowManagerEcho::kGuardMs;
constexpr int kRotateCanvas = 8, kDeform = 9, kGelButton = 13;

class FramedPictureWindow : public testing::Test {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs an X server with a window manager: run it through tests/support/under-openbox.sh";
    echo_.emplace();
    Module1::Optimize = 1;
    // The palette opens as the program opens it, with its pages' handlers.
    ASSERT_TRUE(folder.isValid());
    previousPreferences = Module1::myINI;
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    palette = Window1::instance();
    palette->show();
  }

  void TearDown() override {
    if (Module1::IsIn3DMode && palette && palette->PushButton1->text() == "Cancel") palette->PushButton1->click();
    if (Dialog1* picture = Dialog1::existing()) {
      picture->setModified(false);
      picture->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (previousPreferences != Module1::myINI) {
      delete Module1::myINI;
      Module1::myINI = previousPreferences;
    }
    echo_.reset();
  }

  // Waits until the program and the window manager have done all they were
  // asked (tests/support/XEvents.h): no window waits for the window
  // manager, and the window manager has answered after that, twice (the
  // program answers what the window manager did, the window manager that).
  // Then reads the window.
  std::optional<Window> settled(const QWidget* window) {
    for (int round = 0; round < 100; ++round) {
      if (!echo_->roundTrip()) return std::nullopt;
      if (!FullScreen::switching(window)) {
        if (!echo_->roundTrip() || !echo_->roundTrip()) return std::nullopt;
        return XWindowState::read(window);
      }
    }
    return std::nullopt;
  }

  void choose(int effectCode) {
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(effectCode));
    palette->DoBevelButtonChange();
  }

  // A 2000 x 1200 picture, larger than the 1440 x 900 screen, shown and framed.
  void openLarge() {
    palette->CreateThisPicture(
        TestSupport::makePicture(2000, 1200, [](int x, int y) { return qRgb(x & 0xff, y & 0xff, 90); }));
    const std::optional<Window> framed = settled(Dialog1::existing());
    ASSERT_TRUE(framed && framed->framed) << "the picture window is never framed: " << framed;
  }

  // The large picture, wholly selected, effectCode chosen and Convert pressed.
  void convert(int effectCode) {
    choose(effectCode);
    palette->PopupMenu3->setCurrentIndex(0);  // a turn clockwise, for Rotate Canvas
    ASSERT_NO_FATAL_FAILURE(openLarge());
    palette->mSelectAll();
    palette->Timer1_Action();
    ASSERT_TRUE(palette->PushButton1->isEnabled());
    palette->PushButton1->click();
  }

  void expectFrameWithinScreen() {
    Dialog1* picture = Dialog1::existing();
    const std::optional<Window> shown = settled(picture);
    ASSERT_TRUE(shown && shown->framed) << shown;
    const QRect screen = XWindowState::screen();
    EXPECT_TRUE(screen.contains(shown->frameRect())) << *shown << " on a screen of " << screen.width() << "x"
                                                     << screen.height();
    const std::optional<Window> beside = settled(palette);
    ASSERT_TRUE(beside && beside->framed) << beside;
    EXPECT_FALSE(shown->frameRect().intersects(beside->frameRect())) << *shown << " covers the palette, " << *beside;
    const QSize document = palette->OPict.size();
    EXPECT_EQ(picture->ScrollBar1->maximum(), document.width() - picture->Canvas1->width());
    EXPECT_EQ(picture->ScrollBar2->maximum(), document.height() - picture->Canvas1->height());
  }

  std::optional<XEvents::WindowManagerEcho> echo_;
  QTemporaryDir folder;
  iniClass* previousPreferences = nullptr;
  Window1* palette = nullptr;
};

}  // namespace

TEST_F(FramedPictureWindow, AQuarterTurnOfALargePicture) {
  ASSERT_NO_FATAL_FAILURE(convert(kRotateCanvas));
  ASSERT_TRUE(TestSupport::waitUntil([this] { return !palette->ThreadIsRunning; }, kGuardMs));
  ASSERT_EQ(palette->OPict.size(), QSize(1200, 2000));
  expectFrameWithinScreen();
}

TEST_F(FramedPictureWindow, ApplyWhileTheDeformEditorIsFullScreen) {
  ASSERT_NO_FATAL_FAILURE(convert(kDeform));
  TDDeform* editor = TDDeform::existing();
  ASSERT_NE(editor, nullptr);
  const std::optional<Window> framed = settled(editor);
  ASSERT_TRUE(framed && framed->framed) << "the deform window is never framed: " << framed;
  palette->PushButton22->click();  // "Full Screen Mode"
  const std::optional<Window> full = settled(editor);
  ASSERT_TRUE(full && full->viewable && full->fullScreen()) << full;
  palette->PushBtnApply->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(TDDeform::existing(), nullptr);
  expectFrameWithinScreen();
}

TEST_F(FramedPictureWindow, OpenCropImageSizeAndAWiderPaletteKeepTheWindowBesideThePalette) {
  const int paletteLeft = palette->Left();
  const struct {
    const char* name;
    std::function<void()> path;
  } paths[] = {
      {"open, the palette moved right by the user",
       [&] {
         palette->setLeft(500);
         ASSERT_TRUE(settled(palette));
         openLarge();
       }},
      {"Crop of the whole picture",
       [&] {
         openLarge();
         palette->mSelectAll();
         palette->_mnuCrop_Action();
       }},
      {"Image Size, larger",
       [&] {
         openLarge();
         frmImageSize::modalHook = [](frmImageSize* dialog) {
           dialog->CheckBox1->setChecked(false);
           dialog->EditField1->setText("2400");
           dialog->EditField2->setText("1500");
           dialog->PushButton2->click();
         };
         palette->_mnuImageSize_Action();
       }},
      {"the palette widening (Gel Button)",
       [&] {
         openLarge();
         choose(kGelButton);
       }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    ASSERT_NO_FATAL_FAILURE(path.path());
    expectFrameWithinScreen();
    frmImageSize::modalHook = nullptr;
    Dialog1::existing()->setModified(false);
    ASSERT_TRUE(Dialog1::existing()->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    choose(0);
    palette->setLeft(paletteLeft);
  }
}
