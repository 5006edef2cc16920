// The 3D Shapes effect driven through the opened palette as a user would:
// choose the effect, select, Convert, type keys, then Apply or Cancel.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "app/Resources.h"
#include "app/iniClass.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "shapes3d/ShapeModel.h"
#include "shapes3d/frm3DShape.h"
#include "support/TestSupport.h"

namespace {

// Drives the opened palette through a whole 3D Shapes session and checks the picture, the preview
// and the controls at its end. SetUp writes the settings file before it asks for the palette, so
// shape and light come from that file. Each test then calls convert(), which makes a striped
// document, presses the button and returns the preview window, or null if none opened. Messages
// sent through the hook gather in one list. Tests that end the preview call settle() before they
// ask whether it is gone.
class PaletteShapes : public testing::Test {
protected:
  void SetUp() override {
    // The page's settings as the palette restores them: the cone, light 60.
    QFile file(folder.filePath("Voxtrope.ini"));
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // with a null palette.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[3DCube]\rShape=2\rLight=60\r");
    file.close();
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    // The hook is static and captures the fixture, so it must not outlive it; TearDown clears it.
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->show();
  }
  void TearDown() override { Module1::messageBoxHook = nullptr; }

  // A 64 x 48 document of stripes, wholly selected, 3D Shapes chosen, Convert.
  frm3DShape* convert() {
    palette->_mnu3DShape_Action();
    // Stripes eight pixels wide: x 0 to 7 is blue, 8 to 15 yellow, and so on.
    palette->CreateThisPicture(TestSupport::makePicture(64, 48, [](int x, int) {
      return (x / 8) % 2 ? qRgb(240, 200, 0) : qRgb(0, 0, 200);
    }));
    original = palette->OPict.copy();
    palette->mSelectAll();
    // Called directly rather than waiting for the timer to fire; the button has to be enabled
    // next, because click() does nothing on a disabled one.
    palette->Timer1_Action();
    EXPECT_TRUE(palette->PushButton1->isEnabled());
    palette->PushButton1->click();
    return frm3DShape::existing();
  }

  // Delivers pending deleteLater() requests for all objects. The tests run no event loop of their
  // own that would do it, so a closed window could otherwise still be found.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QTemporaryDir folder;
  Window1* palette = nullptr;
  Picture original;
  QStringList messages;
};

}  // namespace

TEST_F(PaletteShapes, ConvertShowsTheShapeKeysTurnItApplyTakesTheViewWithUndo) {
  EXPECT_EQ(palette->ShapeIndex, 2);
  frm3DShape* window = convert();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(Dialog1::existing()->isVisible());
  EXPECT_EQ(palette->PushButton1->text(), "Cancel");
  EXPECT_FALSE(palette->BevelButton1->isEnabled());
  EXPECT_FALSE(palette->GroupBox2->isEnabled());
  EXPECT_EQ(Module1::Stored3DMF, ShapeModel::FillTemplate(Resources::conemesh(), window->PixMap));
  EXPECT_EQ(window->Ozi3DSpace1->AmbientLight(), 60);

  const Picture& frame = window->Ozi3DSpace1->frame();
  int yellow = 0;
  // Loose bounds leave room for shading: yellow (240, 200, 0) darkened to half is (120, 100, 0)
  // and still counts, while the blue stripe (0, 0, 200) fails both conditions.
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      yellow += qRed(frame.row(y)[x]) > 100 && qBlue(frame.row(y)[x]) < 60;
  EXPECT_GT(yellow, 50) << "the picture is on the shape";

  // The view draws again after the keys, so the comparison needs a copy of the earlier frame. One
  // key goes to the preview and the other to the palette.
  const Picture before = frame.copy();
  QTest::keyClick(window, Qt::Key_Z);
  QTest::keyClick(palette, Qt::Key_Left);
  EXPECT_NE(window->Ozi3DSpace1->frame(), before);

  // Taken before Apply, because the view goes away with its window; the document must then equal
  // exactly this render.
  const Picture render = window->Ozi3DSpace1->GetPicture();
  palette->PushButton14->click();
  settle();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->OPict, render);
  EXPECT_TRUE(Dialog1::existing()->isVisible());
  EXPECT_TRUE(Dialog1::existing()->Modified());
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());

  palette->_mnuUndo_Action();
  EXPECT_EQ(palette->OPict, original);
}

// Down would normally move the list and Left the slider. Unchanged control values together with a
// changed frame show that the keys went to the model instead.
TEST_F(PaletteShapes, MovementKeysReachTheModelWhateverPaletteControlHasFocus) {
  frm3DShape* window = convert();
  ASSERT_NE(window, nullptr);
  const int shape = palette->PopupMenu1->currentIndex();
  const int light = palette->Slider3->value();
  Picture before = window->Ozi3DSpace1->frame().copy();
  QTest::keyClick(palette->PopupMenu1, Qt::Key_Down);
  EXPECT_EQ(palette->PopupMenu1->currentIndex(), shape);
  EXPECT_NE(window->Ozi3DSpace1->frame(), before);
  // A fresh copy, so that the change found below comes from Left and Q and not from the earlier
  // Down.
  before = window->Ozi3DSpace1->frame().copy();
  QTest::keyClick(palette->Slider3, Qt::Key_Left);
  QTest::keyClick(palette->Slider3, Qt::Key_Q);
  EXPECT_EQ(palette->Slider3->value(), light);
  EXPECT_NE(window->Ozi3DSpace1->frame(), before);
  // Other keys still reach the focused control.
  QTest::keyClick(palette->Slider3, Qt::Key_End);
  EXPECT_EQ(palette->Slider3->value(), palette->Slider3->maximum());
}

// Ends the preview without touching the palette's button, yet expects the same state as after
// Cancel: the picture as it was, Convert offered again and Apply off.
TEST_F(PaletteShapes, ClosingThePreviewFromTheWindowManagerIsACancel) {
  frm3DShape* window = convert();
  ASSERT_NE(window, nullptr);
  // What the window manager's close button and Alt+F4 send.
  window->close();
  settle();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_TRUE(Dialog1::existing()->isVisible());
  EXPECT_EQ(palette->OPict, original);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
  EXPECT_FALSE(palette->PushButton14->isEnabled());
  EXPECT_FALSE(palette->CanApply);
}

TEST_F(PaletteShapes, CancelClosesThePreviewAndLeavesThePictureUntouched) {
  frm3DShape* window = convert();
  ASSERT_NE(window, nullptr);
  // Turns the shape first, so that Cancel has a changed view to throw away.
  QTest::keyClick(window, Qt::Key_Q);
  palette->PushButton1->click();
  settle();
  EXPECT_EQ(frm3DShape::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_TRUE(Dialog1::existing()->isVisible());
  EXPECT_EQ(palette->OPict, original);
  EXPECT_FALSE(Dialog1::existing()->Modified());
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
  EXPECT_FALSE(palette->PushButton14->isEnabled());
}
