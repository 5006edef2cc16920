// What the five 3D windows (3D Shapes, the six-sided cube, 3D Text, the
// deform editor and the flag) share, driven through the palette as a user
// would: the picture they take from a dragged selection, and where the keys
// go once their preview ends.
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "deform/TDDeform.h"
#include "effects/EffectChooser.h"
#include "flag/FlagScene.h"
#include "flag/frmFlag.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "shapes3d/frm3DShape.h"
#include "shapes3d/frm3DText.h"
#include "support/TestSupport.h"

namespace {

constexpr QRgb kOutside = qRgb(255, 0, 255);
// Inside the selection every pixel's blue is this, outside it is 255: a
// texture pixel with any other blue holds something from outside.
constexpr int kInsideBlue = 60;
const QRect kSelection(20, 30, 200, 100);

class ThreeDWindows : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    previousPreferences = Module1::myINI;
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    Module1::Optimize = 1;
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->show();
    palette->setWidth(257);
    palette->setLeft(0);
  }

  void TearDown() override {
    endAnyPreview();
    if (Dialog1* picture = Dialog1::existing()) {
      picture->setModified(false);
      picture->Close();
    }
    settle();
    Module1::messageBoxHook = nullptr;
    delete Module1::myINI;
    Module1::myINI = previousPreferences;
  }

  // A 300 x 200 document, magenta outside kSelection, the effect chosen,
  // kSelection dragged with the rectangle tool and Convert pressed.
  void convert(int effectCode) {
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(effectCode));
    palette->DoBevelButtonChange();
    palette->CreateThisPicture(TestSupport::makePicture(300, 200, [](int x, int y) {
      return kSelection.contains(x, y) ? qRgb(x, y, kInsideBlue) : kOutside;
    }));
    original = palette->OPict;
    Dialog1* picture = Dialog1::existing();
    ASSERT_EQ(picture->scrollOffset(), QPoint(0, 0));
    palette->BevelButton2->setValue(true);
    palette->BevelButton2_Action();
    mouse(picture->Canvas1, QEvent::MouseButtonPress, kSelection.topLeft(), Qt::LeftButton, Qt::LeftButton);
    mouse(picture->Canvas1, QEvent::MouseMove, kSelection.bottomRight() + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
    mouse(picture->Canvas1, QEvent::MouseButtonRelease, kSelection.bottomRight() + QPoint(1, 1), Qt::LeftButton,
          Qt::NoButton);
    palette->Timer1_Action();
    ASSERT_TRUE(palette->PushButton1->isEnabled());
    palette->PushButton1->click();
    ASSERT_TRUE(Module1::IsIn3DMode) << messages.join("; ").toStdString();
    if (frmFlag* flag = frmFlag::existing()) flag->Timer1->stop();
  }

  static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  void endAnyPreview() {
    if (Module1::IsIn3DMode && palette->PushButton1->text() == "Cancel") palette->PushButton1->click();
    settle();
  }

  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Where a typed key goes: the focused widget, or the active window.
  static QWidget* keyTarget() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  }

  QTemporaryDir folder;
  iniClass* previousPreferences = nullptr;
  Window1* palette = nullptr;
  Picture original;
  QStringList messages;
};

struct WindowCase {
  const char* name;
  int effectCode;
};

const WindowCase kWindows[] = {
    {"3D Shapes", 6}, {"six-sided cube", 14}, {"3D Text", 11}, {"deform editor", 9}, {"flag", 10}};

}  // namespace

TEST_F(ThreeDWindows, TakeExactlyThePixelsTheSelectionCovers) {
  struct Texture {
    const char* what;
    Picture picture;
  };
  const std::function<std::vector<Texture>()> texturesOf[] = {
      [] { return std::vector<Texture>{{"model", frm3DShape::existing()->Obj3D->Material(0).Texture}}; },
      [this] {
        return std::vector<Texture>{{"cube", frm3DShape::existing()->Obj3D->Material(0).Texture},
                                    {"face well", palette->p6SideCube[0]},
                                    {"last face well", palette->p6SideCube[5]}};
      },
      [] { return std::vector<Texture>{{"text picture", frm3DText::existing()->myPict}}; },
      [] { return std::vector<Texture>{{"surface picture", TDDeform::existing()->p}}; },
      [] { return std::vector<Texture>{{"cloth", frmFlag::existing()->tm->Material.Texture}}; },
  };
  for (size_t i = 0; i < std::size(kWindows); ++i) {
    SCOPED_TRACE(kWindows[i].name);
    ASSERT_NO_FATAL_FAILURE(convert(kWindows[i].effectCode));
    for (const Texture& texture : texturesOf[i]()) {
      SCOPED_TRACE(texture.what);
      ASSERT_FALSE(texture.picture.isNull());
      // The flag stretches the box over a texture of the document's size.
      const bool stretched = kWindows[i].effectCode == 10;
      EXPECT_EQ(texture.picture.size(), stretched ? FlagScene::TextureSize(original.size()) : kSelection.size());
      if (!stretched) {
        EXPECT_EQ(texture.picture, original.copy(kSelection));
      }
      int foreign = 0;
      for (int y = 0; y < texture.picture.Height(); ++y)
        for (int x = 0; x < texture.picture.Width(); ++x) foreign += qBlue(texture.picture.row(y)[x]) != kInsideBlue;
      EXPECT_EQ(foreign, 0);
    }
    endAnyPreview();
  }
}

// After the preview ends the document has the keys: Ctrl+Z undoes, whatever
// palette control (the caption field among them) had the focus, and also
// where the window manager leaves the palette active.
TEST_F(ThreeDWindows, AfterApplyCancelOrEscapeCtrlZUndoesTheDocument) {
  enum class End { Apply, Cancel, Escape };
  struct Case {
    int effectCode;
    End end;
    QAbstractButton* apply;
  };
  const Case cases[] = {
      {6, End::Apply, palette->PushButton14},   {6, End::Cancel, nullptr},  {6, End::Escape, nullptr},
      {14, End::Apply, palette->PushButton28},  {14, End::Cancel, nullptr}, {14, End::Escape, nullptr},
      {11, End::Apply, palette->PushButton23},  {11, End::Cancel, nullptr}, {9, End::Apply, palette->PushBtnApply},
      {9, End::Cancel, nullptr},                {10, End::Apply, palette->PushButton20},
      {10, End::Cancel, nullptr},
  };
  QAction* undo = palette->MainMenu()->item("mnuUndo");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effectCode << ", end " << int(c.end));
    palette->EditField5->setText("");
    ASSERT_NO_FATAL_FAILURE(convert(c.effectCode));
    // A modified document, so that Undo is offered after a Cancel too.
    Dialog1::existing()->setModified(true);
    if (c.end == End::Escape) {
      // Typed in the 3D window itself.
      QTest::keyClick(frm3DShape::existing(), Qt::Key_Escape);
    } else {
      // The user goes to the palette for its buttons, typing the caption
      // first where the page shows it.
      palette->activateWindow();
      ASSERT_TRUE(TestSupport::waitUntil([this] { return QApplication::activeWindow() == palette; }, 2000));
      if (c.effectCode == 11) {
        palette->EditField5->setFocus();
        QTest::keyClicks(palette->EditField5, "Hi");
      }
      if (c.end == End::Apply)
        c.apply->click();
      else
        palette->PushButton1->click();
    }
    settle();
    ASSERT_FALSE(Module1::IsIn3DMode);
    Dialog1* picture = Dialog1::existing();
    ASSERT_TRUE(picture->isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([picture] { return QApplication::activeWindow() == picture; }, 2000));
    palette->Timer1_Action();
    ASSERT_TRUE(undo->isEnabled());
    const Picture before = palette->OPict;
    QSignalSpy undone(undo, &QAction::triggered);
    QTest::keyClick(keyTarget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 1) << "Ctrl+Z went to " << keyTarget()->objectName().toStdString();
    if (c.end == End::Apply) {
      EXPECT_NE(before, original);
      EXPECT_EQ(palette->OPict, original);
    }
    if (c.end != End::Escape) {
      // A window manager that keeps the palette active: Ctrl+Z still undoes.
      palette->activateWindow();
      ASSERT_TRUE(TestSupport::waitUntil([this] { return QApplication::activeWindow() == palette; }, 2000));
      QTest::keyClick(keyTarget(), Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(undone.count(), 2) << "Ctrl+Z went to " << keyTarget()->objectName().toStdString();
      EXPECT_EQ(palette->EditField5->text(), QString(c.effectCode == 11 ? "Hi" : ""));
    }
    endAnyPreview();
  }
}

// Once a 3D window has ended, nothing of it runs on: no timer, no call
// waiting, as before it opened (the flag's simulation was running).
TEST_F(ThreeDWindows, NothingRunsOnOnceTheyEnd) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(convert(c.effectCode));
    if (frmFlag* flag = frmFlag::existing()) flag->Timer1->start();
    endAnyPreview();
    ASSERT_FALSE(Module1::IsIn3DMode);
    for (int pass = 0; pass < 10 && palette->Timer1->pending(); ++pass) QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(palette->Timer1->pending());
    EXPECT_FALSE(Dialog1::existing()->Timer1->pending());
    EXPECT_THAT(TestSupport::runningTimers(), testing::IsEmpty());
  }
}

// A window manager closes any window (Alt+F4, a close button it shows
// anyway): a close the program did not ask for is a Cancel, whichever 3D
// window it reaches, and the next Convert opens the window again.
TEST_F(ThreeDWindows, AWindowManagersCloseIsACancel) {
  const auto open3DWindow = []() -> QWidget* {
    if (frm3DShape* window = frm3DShape::existing()) return window;
    if (frm3DText* window = frm3DText::existing()) return window;
    if (TDDeform* window = TDDeform::existing()) return window;
    return frmFlag::existing();
  };
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 2; ++round) {
      ASSERT_NO_FATAL_FAILURE(convert(c.effectCode));
      Dialog1* picture = Dialog1::existing();
      const QRect place = picture->geometry();
      ASSERT_FALSE(picture->isVisible());
      QWidget* window = open3DWindow();
      ASSERT_NE(window, nullptr);
      // What the window manager's close reaches the window as.
      window->close();
      settle();
      EXPECT_EQ(open3DWindow(), nullptr);
      EXPECT_FALSE(Module1::IsIn3DMode);
      EXPECT_EQ(palette->PushButton1->text(), "Convert");
      EXPECT_FALSE(palette->CanApply);
      EXPECT_FALSE(palette->didDrag);
      EXPECT_TRUE(palette->BevelButton1->isEnabled());
      EXPECT_TRUE(palette->GroupBox2->isEnabled());
      for (QWidget* control : std::initializer_list<QWidget*>{
               palette->PushButton14, palette->PushButton28, palette->PushButton23, palette->PushBtnApply,
               palette->PushButton22, palette->PushBtnApply1, palette->PushButton20, palette->PushButton21})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
      ASSERT_TRUE(picture->isVisible());
      EXPECT_EQ(picture->geometry(), place);
      EXPECT_EQ(palette->OPict, original);
    }
  }
}
