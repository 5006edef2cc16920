// The 3D Text effect through the opened palette, as a user drives it:
// choose it, select, Convert, type a caption, move and size the row with
// keys and the pointer, Apply with undo or Cancel.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "shapes3d/TextLetters.h"
#include "shapes3d/frm3DText.h"
#include "support/TestSupport.h"

namespace {

// The colour that fills most of these tests' documents. The pixel helpers call a pixel a letter
// when its colour differs from this one, so a letter colour chosen in a test must stay well away
// from it, as red, green, white and black do.
constexpr QRgb kBackground = qRgb(120, 140, 160);

// Drives the effect through the palette's own controls. A test opens a document, presses
// PushButton1 to convert, works on the window that existing() returns, then presses PushButton23
// to apply or PushButton1 again to cancel. Tests that then expect existing() to be null must first
// let the deferred deletion run. The palette comes from Window1::instance(), so a test that
// depends on the caption sets EditField5 itself.
class Text3D : public testing::Test {
protected:
  void SetUp() override {
    QFile file(folder.filePath("Voxtrope.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines end in a bare carriage return. FF0000 gives the red that the typing test looks for, as
    // that test picks no colour itself, and the file must be complete before iniClass is given its
    // path.
    file.write("[3DText]\rTracking=100\rColor=FF0000\r");
    file.close();
    Module1::Optimize = 1;
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->show();
  }
  void TearDown() override {
    // The hook holds this fixture's address, which is gone after the test, so it must not outlive
    // it. The colour hook likewise captures a test's local counter.
    Module1::messageBoxHook = nullptr;
    Window1::colorDialogHook = nullptr;
  }

  // A plain document, 3D Text chosen, the whole picture selected.
  void openDocument(int width, int height) {
    palette->_mnu3DText_Action();
    palette->CreateThisPicture(TestSupport::makePicture(width, height, [](int, int) { return kBackground; }));
    original = palette->OPict.copy();
    palette->mSelectAll();
    // Called by hand instead of waiting for the timer to fire, so that the buttons reflect the new
    // selection at once; convert() checks this before it clicks.
    palette->Timer1_Action();
  }

  // Returns null if no window opened, so callers assert on the result before using it. The default
  // 800 x 200 picture gives a 400 x 100 window, half the document's size each way.
  frm3DText* convert(int width = 800, int height = 200) {
    openDocument(width, height);
    EXPECT_TRUE(palette->PushButton1->isEnabled());
    palette->PushButton1->click();
    return frm3DText::existing();
  }

  // View pixels that are neither the picture plane's colour nor white.
  static int letterPixels(const Picture& frame, QRgb background) {
    int count = 0;
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x) {
        // The mask drops alpha, so only the three colour channels are compared. Because white is
        // left out too, this count can't be used for white letters.
        const QRgb p = frame.row(y)[x] & 0xffffff;
        count += p != (background & 0xffffff) && p != 0xffffff;
      }
    return count;
  }

  // Scans from the top row down and from left to right, so the result is the leftmost letter pixel
  // of the highest row that has one, usually on a letter's edge. Unlike letterPixels it accepts
  // white. With no letter it returns (-1, -1), which must not be used as an index.
  static QPoint firstLetterPixel(const Picture& frame, QRgb background) {
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        if ((frame.row(y)[x] & 0xffffff) != (background & 0xffffff)) return QPoint(x, y);
    return QPoint(-1, -1);
  }

  // Apply renders the row at the box's full size: the document shows the
  // letters where the preview showed them, only finer. The document is
  // sampled at the middle of each preview pixel; letter pixels are those
  // not of the background's colour.
  static void expectLettersAsPreviewed(const Picture& preview, const Picture& applied, QRgb background) {
    const double scaleX = double(applied.Width()) / preview.Width();
    const double scaleY = double(applied.Height()) / preview.Height();
    const auto isLetter = [background](QRgb p) { return (p & 0xffffff) != (background & 0xffffff); };
    int letters = 0, mismatched = 0, inBoth = 0;
    qint64 colourDifference = 0;
    for (int y = 0; y < preview.Height(); ++y)
      for (int x = 0; x < preview.Width(); ++x) {
        const QRgb shown = preview.row(y)[x];
        // With an 800-wide document and a 400-wide preview the scale is 2, so preview column 10
        // reads document column int(10.5 * 2) = 21. The half keeps the last column in range: 399.5
        // * 2 = 799.
        const QRgb put = applied.row(int((y + 0.5) * scaleY))[int((x + 0.5) * scaleX)];
        letters += isLetter(shown);
        mismatched += isLetter(shown) != isLetter(put);
        if (isLetter(shown) && isLetter(put)) {
          ++inBoth;
          colourDifference += std::abs(qRed(shown) - qRed(put)) + std::abs(qGreen(shown) - qGreen(put)) +
                              std::abs(qBlue(shown) - qBlue(put));
        }
      }
    // Without this floor a blank preview and a blank document would agree perfectly and pass. The
    // next check allows a tenth of the letter pixels to differ, since edges fall differently at
    // another resolution.
    EXPECT_GT(letters, 100);
    EXPECT_LE(mismatched, letters / 10) << "of " << letters << " letter pixels";
    // The max avoids dividing by zero when no letter pixel is shared. The division is between
    // integers, so a mean of 24.9 still passes.
    EXPECT_LE(colourDifference / std::max(inBoth, 1), 24) << "mean difference of the three channels";
  }

  // Runs pending deleteLater() deletions now, which would otherwise wait for the event loop. Other
  // kinds of posted events stay queued.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QTemporaryDir folder;
  Window1* palette = nullptr;
  Picture original;
  QStringList messages;
};

}  // namespace

TEST_F(Text3D, ConvertOpensTheWindowSizedFromTheSelectionInThePicturesPlace) {
  struct Case {
    QSize picture, window;
  };
  // The longer side becomes 400 and the other keeps the proportion: 800 x 200 is halved, while 300
  // x 300 is enlarged. All passes share one palette, so the cancel at the end of each must restore
  // it for the next.
  for (const Case& c : {Case{{800, 200}, {400, 100}}, Case{{200, 800}, {100, 400}}, Case{{300, 300}, {400, 400}}}) {
    SCOPED_TRACE(c.picture.width());
    Dialog1* picture = nullptr;
    openDocument(c.picture.width(), c.picture.height());
    picture = Dialog1::existing();
    picture->move(60, 70);
    // Read back after the move, so the check holds even if the window system puts the picture
    // somewhere other than (60, 70).
    const QPoint place = picture->pos();
    palette->PushButton1->click();
    frm3DText* window = frm3DText::existing();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), c.window);
    EXPECT_EQ(window->view->size(), c.window);
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->myPict, original);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(picture->isVisible());
    EXPECT_TRUE(Module1::IsIn3DMode);
    EXPECT_TRUE(palette->PushButton23->isEnabled());
    EXPECT_FALSE(palette->GroupBox2->isEnabled());
    EXPECT_FALSE(palette->BevelButton1->isEnabled());
    EXPECT_EQ(palette->PushButton1->text(), "Cancel");
    // The picture fills the view behind the (empty) row.
    const double distance = TextLetters::ViewDistance(c.window.width(), c.window.height(), 30);
    // For the square case ViewDistance is about 746.41, which puts the camera at about 3732.05.
    EXPECT_NEAR(window->view->Camera()->Position.Z, 5 * distance, 0.01);
    const Picture& frame = window->view->frame();
    // One pixel in from two opposite corners: a picture plane too small or off centre would leave
    // another colour in at least one of them.
    EXPECT_EQ(frame.row(1)[1] & 0xffffff, kBackground & 0xffffff);
    EXPECT_EQ(frame.row(frame.Height() - 2)[frame.Width() - 2] & 0xffffff, kBackground & 0xffffff);

    palette->PushButton1->click();
    settle();
    EXPECT_EQ(frm3DText::existing(), nullptr);
    EXPECT_FALSE(Module1::IsIn3DMode);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(palette->OPict, original);
    EXPECT_FALSE(picture->Modified());
    EXPECT_FALSE(palette->PushButton23->isEnabled());
    EXPECT_TRUE(palette->BevelButton1->isEnabled());
  }
}

TEST_F(Text3D, TypingChangesTheLettersAndApplyPutsThemIntoThePictureWithUndo) {
  palette->EditField5->setText("");
  frm3DText* window = convert();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->mLetters.empty());
  ASSERT_NE(window->mGroup, nullptr);
  EXPECT_EQ(letterPixels(window->view->frame(), kBackground), 0);

  QTest::keyClicks(palette->EditField5, "Hi 3");
  // Four characters but three letters: the space makes no model and only leaves a gap in the row.
  EXPECT_EQ(window->mLetters.size(), 3u);
  const int shown = letterPixels(window->view->frame(), kBackground);
  EXPECT_GT(shown, 100);
  // Red letters, lit: red leads every letter pixel.
  const QPoint hit = firstLetterPixel(window->view->frame(), kBackground);
  const QRgb letter = window->view->frame().row(hit.y())[hit.x()];
  EXPECT_GT(qRed(letter), qGreen(letter) + 50);

  palette->Slider14->setValue(50);
  // Halving the tracking from 100 to 50 doubles the advance from 40 to 80. The first two letters
  // are neighbours, so their distance is exactly one advance.
  EXPECT_FLOAT_EQ(window->mLetters[1]->Position.X - window->mLetters[0]->Position.X, 80);

  // A copy is needed because applying deletes the window that owns the frame.
  const Picture preview = window->view->frame().copy();
  palette->PushButton23->click();
  settle();
  EXPECT_EQ(frm3DText::existing(), nullptr);
  EXPECT_FALSE(Module1::IsIn3DMode);
  ASSERT_EQ(palette->OPict.size(), QSize(800, 200));
  // The document has four times the preview's pixels, 800 x 200 against 400 x 100, so the letters
  // should cover about four times as many; three leaves room for edges.
  EXPECT_GT(letterPixels(palette->OPict, kBackground), 3 * shown) << "rendered at the box's full size";
  expectLettersAsPreviewed(preview, palette->OPict, kBackground);
  Dialog1* picture = Dialog1::existing();
  EXPECT_TRUE(picture->isVisible());
  EXPECT_TRUE(picture->Modified());
  // The picture's size plus 16 each way.
  EXPECT_EQ(picture->maximumSize(), QSize(816, 216));
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(palette->CanSave);
  EXPECT_FALSE(palette->CanApply);
  EXPECT_FALSE(palette->didDrag);
  EXPECT_FALSE(palette->PushButton23->isEnabled());

  const Picture render = palette->OPict;
  palette->mUndo();
  EXPECT_EQ(palette->OPict, original);
  // A second undo swaps the render back in, so undo also serves as redo.
  palette->mUndo();
  EXPECT_EQ(palette->OPict, render);
}

TEST_F(Text3D, WhiteAndBlackLettersBothSurviveApply) {
  for (const QRgb colour : {qRgb(255, 255, 255), qRgb(0, 0, 0)}) {
    SCOPED_TRACE(colour);
    palette->Rectangle10->setFillColor(QColor(colour));
    palette->EditField5->setText("MW");
    // At this size window and document are both 400 x 200, so the comparison below is pixel for
    // pixel. It also treats white as a letter colour, which letterPixels would not.
    frm3DText* window = convert(400, 200);
    ASSERT_NE(window, nullptr);
    // Turned and moved, so that Apply must follow the row, not its start.
    QTest::keyClick(window, Qt::Key_Z);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Down);
    const Picture preview = window->view->frame().copy();
    palette->PushButton23->click();
    settle();
    ASSERT_EQ(palette->OPict.size(), QSize(400, 200));
    expectLettersAsPreviewed(preview, palette->OPict, kBackground);
  }
}

TEST_F(Text3D, SwatchRecoloursTheLettersOncePerClick) {
  palette->EditField5->setText("O");
  frm3DText* window = convert();
  ASSERT_NE(window, nullptr);
  int asked = 0;
  // Answers in place of the colour dialog and counts the requests; a filled optional stands for a
  // colour being chosen.
  Window1::colorDialogHook = [&](const QColor&) {
    ++asked;
    return std::optional<QColor>(QColor(0, 200, 0));
  };
  EXPECT_FALSE(palette->Rectangle10_MouseDown(2, 2));
  EXPECT_FALSE(palette->Rectangle10_MouseDown(2, 2)) << "a second press at once does nothing";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(palette->Rectangle10->FillColor(), QColor(0, 200, 0));
  const QPoint hit = firstLetterPixel(window->view->frame(), kBackground);
  ASSERT_GE(hit.x(), 0);
  const QRgb letter = window->view->frame().row(hit.y())[hit.x()];
  EXPECT_GT(qGreen(letter), qRed(letter) + 50);
  // Waits until panelbug has dropped again, so the shared palette isn't left in that state for the
  // next test.
  ASSERT_TRUE(TestSupport::waitUntil([&] { return !palette->panelbug; }, 2000));
}

TEST_F(Text3D, KeysMoveTurnAndSizeTheRowWhichKeepsItsPlaceAcrossRebuilds) {
  palette->EditField5->setText("AB");
  frm3DText* window = convert();
  ASSERT_NE(window, nullptr);
  const Vector3D start = window->mGroup->Position;
  const float letterX = window->mLetters[0]->Position.X;
  QTest::keyClick(window, Qt::Key_Right);
  QTest::keyClick(window, Qt::Key_Up);
  EXPECT_FLOAT_EQ(window->mGroup->Position.X, start.X + 1);
  EXPECT_FLOAT_EQ(window->mGroup->Position.Y, start.Y + 1);
  // Letters hold positions that already include the row's, so moving the group must move each of
  // them too.
  EXPECT_FLOAT_EQ(window->mLetters[0]->Position.X, letterX + 1) << "the letters go with the row";
  QTest::keyClick(window, Qt::Key_Q);
  const Quaternion turned = window->mGroup->Orientation;
  // An unturned quaternion has W = 1, so any other value shows that Q turned the row.
  EXPECT_NE(turned.W, 1.0f);

  // A rebuild (typing) keeps place and turn.
  QTest::keyClicks(palette->EditField5, "C");
  EXPECT_EQ(window->mLetters.size(), 3u);
  EXPECT_EQ(window->mGroup->Position, Vector3D(start.X + 1, start.Y + 1, start.Z));
  EXPECT_EQ(window->mGroup->Orientation.W, turned.W);
  EXPECT_EQ(window->mGroup->Orientation.X, turned.X);

  // Sizes: one step down reaches the smallest letters, the next does nothing.
  QTest::keyClick(window, Qt::Key_Period);
  EXPECT_NEAR(window->myScale, 0.0125, 1e-9);
  EXPECT_EQ(window->myScaleDelta, 2);
  // From one step above the opening size, the first press returns to the opening size, the second
  // reaches the minimum, and the last two must leave it there instead of going to zero or below.
  for (int press = 0; press < 4; ++press) QTest::keyClick(window, Qt::Key_Comma);
  EXPECT_NEAR(window->myScale, TextLetters::kMinimumScale, 1e-9);
  EXPECT_GT(window->myScale, 0);
  EXPECT_NEAR(window->mLetters[0]->Scale(), TextLetters::kMinimumScale, 1e-9);

  // Escape, Return and other letters do nothing here.
  const Vector3D before = window->mGroup->Position;
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_K}) QTest::keyClick(window, key);
  EXPECT_EQ(window->mGroup->Position, before);
  EXPECT_EQ(frm3DText::existing(), window);
  EXPECT_TRUE(Module1::IsIn3DMode);
}

TEST_F(Text3D, TheCaptionFieldKeepsTheMovementKeysForTyping) {
  palette->EditField5->setText("");
  frm3DText* window = convert();
  ASSERT_NE(window, nullptr);
  palette->activateWindow();
  palette->EditField5->setFocus();
  const Vector3D place = window->mGroup->Position;
  const Quaternion turn = window->mGroup->Orientation;
  const double scale = window->myScale;

  QTest::keyClicks(palette->EditField5, "SWAQZX,.<>swaqzx");
  EXPECT_EQ(palette->EditField5->text(), QString("SWAQZX,.<>swaqzx"));
  // Sixteen characters were typed, four of them signs without a model, which leaves twelve
  // letters.
  EXPECT_EQ(window->mLetters.size(), 12u) << "every letter typed rebuilt the row";
  QTest::keyClick(palette->EditField5, Qt::Key_Left);
  QTest::keyClick(palette->EditField5, Qt::Key_Left);
  QTest::keyClick(palette->EditField5, Qt::Key_Right);
  // The cursor goes from 16 back two and forward one. Backspace at 15 then removes the z before
  // the final x, which leaves eleven letters.
  EXPECT_EQ(palette->EditField5->cursorPosition(), 15);
  QTest::keyClick(palette->EditField5, Qt::Key_Backspace);
  EXPECT_EQ(palette->EditField5->text(), QString("SWAQZX,.<>swaqx"));
  EXPECT_EQ(window->mLetters.size(), 11u);

  // None of it moved, turned or sized the row.
  EXPECT_EQ(window->mGroup->Position, place);
  EXPECT_EQ(window->mGroup->Orientation.W, turn.W);
  EXPECT_EQ(window->mGroup->Orientation.Y, turn.Y);
  EXPECT_EQ(window->myScale, scale);

  palette->PushButton1->click();
  settle();
  EXPECT_EQ(frm3DText::existing(), nullptr);
}

TEST_F(Text3D, DraggingALetterMovesTheRowByThePointersMove) {
  palette->EditField5->setText("WWW");
  frm3DText* window = convert(400, 400);
  ASSERT_NE(window, nullptr);
  const QPoint hit = firstLetterPixel(window->view->frame(), kBackground);
  ASSERT_GE(hit.x(), 0);
  // The first pixel found lies on the letter's upper edge; a small step inwards puts the press on
  // the letter itself.
  const QPoint on = hit + QPoint(1, 2);
  ASSERT_TRUE(window->view_MouseDown(on.x(), on.y()));
  const Vector3D start = window->mGroup->Position;
  // View y grows downwards and world Y upwards, so 20 pixels up the screen adds 20 to Y. One pixel
  // equals one unit at the row's depth, and the depth itself must not change.
  window->view_MouseDrag(on.x() + 30, on.y() - 20);
  EXPECT_NEAR(window->mGroup->Position.X, start.X + 30, 1e-3);
  EXPECT_NEAR(window->mGroup->Position.Y, start.Y + 20, 1e-3);
  EXPECT_NEAR(window->mGroup->Position.Z, start.Z, 1e-3);

  // Through the view's own mouse events, a press on the picture drags nothing.
  const Vector3D placed = window->mGroup->Position;
  QTest::mousePress(window->view, Qt::LeftButton, {}, QPoint(390, 390));
  QTest::mouseMove(window->view, QPoint(300, 300));
  QTest::mouseRelease(window->view, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(window->mGroup->Position, placed);
  EXPECT_FALSE(window->view_MouseDown(390, 390));
}

TEST_F(Text3D, ApplyWithNoCaptionCropsToTheBoxAndUndoHoldsTheWholePicture) {
  palette->EditField5->setText("");
  palette->_mnu3DText_Action();
  // Every pixel has its own colour, so a crop that is off by even one column or row fails the
  // comparison.
  palette->CreateThisPicture(TestSupport::makePicture(120, 90, [](int x, int y) { return qRgb(x, y, 7); }));
  original = palette->OPict.copy();
  Dialog1* picture = Dialog1::existing();
  // The box of a 50 x 30 rectangle with its corner at (10, 20).
  picture->StartX = picture->MinX = 10;
  picture->StartY = picture->MinY = 20;
  // The right and bottom edges are exclusive: 10 + 50 = 60 and 20 + 30 = 50. Corner, edges and
  // size are separate fields and must be set to agree.
  picture->oldx = picture->MaxX = 60;
  picture->oldy = picture->MaxY = 50;
  picture->xwidth = 50;
  picture->yheight = 30;
  palette->CanApply = true;
  palette->didDrag = true;
  palette->Timer1_Action();
  palette->PushButton1->click();
  frm3DText* window = frm3DText::existing();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(400, 240));
  palette->PushButton23->click();
  settle();
  // The result is the box's own 50 x 30 pixels unchanged, not the 400 x 240 preview scaled back
  // down.
  EXPECT_EQ(palette->OPict, original.copy(QRect(10, 20, 50, 30)));
  palette->mUndo();
  EXPECT_EQ(palette->OPict, original);
}

TEST_F(Text3D, ABoxWithNoWidthOrHeightIsRefusedBeforeAnyWindowOpens) {
  openDocument(100, 80);
  Dialog1* picture = Dialog1::existing();
  // Only the width is zero; the height is still that of the whole selection, so one empty side
  // must be enough for a refusal.
  picture->StartX = picture->oldx = 30;
  picture->xwidth = 0;
  palette->CanApply = true;
  palette->Timer1_Action();
  for (int code : {11, 6, 14}) {
    SCOPED_TRACE(code);
    palette->RadioIndex = code;
    // Cleared on each pass so that the count below means exactly one message per effect code.
    messages.clear();
    palette->Convert();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(frm3DText::existing(), nullptr);
    EXPECT_FALSE(Module1::IsIn3DMode);
    EXPECT_EQ(palette->PushButton1->text(), "Convert");
    EXPECT_TRUE(picture->isVisible());
  }
}

TEST_F(Text3D, ClosingTheWindowFromOutsideCancels) {
  palette->EditField5->setText("X");
  frm3DText* window = convert();
  ASSERT_NE(window, nullptr);
  window->close();
  // Closing here goes through no palette button, so the test lets events run until the window is
  // gone and only then checks that the palette and picture are as after Cancel.
  ASSERT_TRUE(TestSupport::waitUntil([] { return frm3DText::existing() == nullptr; }, 2000));
  settle();
  EXPECT_FALSE(Module1::IsIn3DMode);
  EXPECT_EQ(palette->PushButton1->text(), "Convert");
  EXPECT_TRUE(Dialog1::existing()->isVisible());
  EXPECT_EQ(palette->OPict, original);
  EXPECT_TRUE(palette->BevelButton1->isEnabled());
}
