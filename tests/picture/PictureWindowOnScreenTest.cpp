// The picture window stays within the screen, its frame included, on every
// path that sizes it: moved first, then shrunk, the scroll bars reaching the
// rest of the picture. test_picture's one 800 x 600 screen (one-screen.json)
// gives every window a frame of 2 pixels each way.
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "app/iniClass.h"
#include "dialogs/frmImageSize.h"

#include "deform/TDDeform.h"
#include "effects/EffectChooser.h"
#include "picture/PictureTestFixture.h"
#include "picture/PictureWindowLayout.h"
#include "shapes3d/frm3DText.h"

namespace {

constexpr int kRotateCanvas = 8, kDeform = 9, kText3D = 11, kGelButton = 13;

class PictureWindowOnScreen : public PictureWindowTest {
protected:
  // The palette opened as the program opens it, with its pages' handlers.
  void SetUp() override {
    PictureWindowTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    previousPreferences = Module1::myINI;
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    palette->show();
  }

  void TearDown() override {
    if (Module1::IsIn3DMode && palette->PushButton1->text() == "Cancel") palette->PushButton1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PictureWindowTest::TearDown();
    delete Module1::myINI;
    Module1::myINI = previousPreferences;
  }

  void choose(int effectCode) {
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(effectCode));
    palette->DoBevelButtonChange();
  }

  // A 1200 x 800 document, wider and taller than the screen allows, wholly
  // selected, effectCode chosen and Convert pressed.
  void convert(int effectCode) {
    choose(effectCode);
    palette->PopupMenu3->setCurrentIndex(0);  // a turn clockwise, for Rotate Canvas
    open(1200, 800);
    palette->mSelectAll();
    palette->Timer1_Action();
    ASSERT_TRUE(palette->PushButton1->isEnabled());
    palette->PushButton1->click();
  }

  QTemporaryDir folder;
  iniClass* previousPreferences = nullptr;

  // The window with its frame within the screen's available area and clear
  // of the palette's frame, and the scroll bars reaching every pixel of the
  // document.
  void expectWithinScreen() {
    Dialog1* window = view();
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(window->windowHandle()->frameMargins().isNull()) << "needs tests/picture/one-screen.json";
    const QRect available = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.width() << "x" << frame.height() << " at (" << frame.x() << ", " << frame.y() << ")";
    // The palette's window takes a new width when its layout runs.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return palette->width() == palette->Width(); }));
    const QRect paletteFrame = palette->frameGeometry();
    EXPECT_FALSE(frame.intersects(paletteFrame))
        << "frame " << frame.width() << "x" << frame.height() << " at (" << frame.x() << ", " << frame.y()
        << ") covers the palette's, " << paletteFrame.width() << "x" << paletteFrame.height() << " at ("
        << paletteFrame.x() << ", " << paletteFrame.y() << ")";
    const QSize document = palette->OPict.size();
    EXPECT_EQ(window->ScrollBar1->maximum(), document.width() - window->Canvas1->width());
    EXPECT_EQ(window->ScrollBar2->maximum(), document.height() - window->Canvas1->height());
    EXPECT_EQ(window->maximumSize(), document + QSize(kScrollBand, kScrollBand));
  }
};

}  // namespace

TEST(PictureWindowLayout, WithinScreenMovesTheFrameFirstThenShrinksIt) {
  // A 1440 x 900 screen whose window manager draws a frame of 1 pixel with
  // a 20-pixel title bar.
  const QRect screen(0, 0, 1440, 900);
  const QMargins frame(1, 20, 1, 1);
  const struct {
    const char* name;
    QRect content;
    QRect available;
    QRect placed;
  } cases[] = {
      {"fits", {292, 45, 816, 616}, screen, {292, 45, 816, 616}},
      {"frame just fits", {1, 20, 1438, 879}, screen, {1, 20, 1438, 879}},
      {"a turn: too tall, from y = 20", {292, 20, 816, 900}, screen, {292, 20, 816, 879}},
      {"3D text: past the right edge", {292, 45, 1216, 816}, screen, {223, 45, 1216, 816}},
      {"one pixel past the right edge", {624, 45, 816, 616}, screen, {623, 45, 816, 616}},
      {"full-screen view: too large both ways", {1, 20, 1456, 916}, screen, {1, 20, 1438, 879}},
      {"above and left of the screen", {-40, -5, 300, 200}, screen, {1, 20, 300, 200}},
      {"below a panel", {300, 10, 400, 300}, {0, 30, 1440, 870}, {300, 50, 400, 300}},
      {"never below 64 x 64", {0, 0, 300, 300}, {0, 0, 50, 50}, {1, 20, 64, 64}},
      {"no screen known", {-40, -5, 300, 200}, QRect(), {-40, -5, 300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureWindowLayout::withinScreen(c.content, frame, c.available, {}), c.placed);
  }
}

TEST(PictureWindowLayout, WithinScreenKeepsTheFrameClearOfThePalette) {
  // The same screen and frame; a palette of 257 x 600 at (10, 40) under a
  // menu bar, its frame 1 pixel each way and reaching the screen's top. The
  // open step puts the picture window's content at 10 + 257 + 20 = 287.
  const QRect screen(0, 0, 1440, 900);
  const QMargins frame(1, 20, 1, 1);
  using Palette = PictureWindowLayout::PaletteArea;
  const Palette left{{10, 40, 257, 600}, {9, 0, 259, 641}};
  const struct {
    const char* name;
    QRect content;
    Palette palette;
    QRect placed;
  } cases[] = {
      {"beside the palette as opened: stays", {287, 45, 800, 600}, left, {287, 45, 800, 600}},
      {"a turn: too wide and tall, moved onto the palette, shrinks beside it instead",
       {287, 45, 1216, 1616}, left, {287, 20, 1152, 879}},
      {"over the palette, as an old turn left it: moved off and shrunk", {1, 20, 1278, 775}, left,
       {287, 20, 1152, 775}},
      {"the palette widened under it (Gel Button): 10 + 533 + 20", {287, 45, 800, 600},
       Palette{{10, 40, 533, 600}, {9, 0, 535, 641}}, {563, 45, 800, 600}},
      {"a palette frame thicker than the gap: the frames still do not touch", {287, 45, 800, 600},
       Palette{{10, 40, 257, 600}, {-15, 0, 307, 665}}, {293, 45, 800, 600}},
      {"a palette at the right edge: the window keeps to its left", {300, 45, 1000, 600},
       Palette{{1170, 40, 257, 600}, {1169, 0, 259, 641}}, {150, 45, 1000, 600}},
      {"no room left of the palette: the window goes right of it", {20, 45, 300, 200},
       Palette{{60, 40, 257, 600}, {59, 0, 259, 641}}, {337, 45, 300, 200}},
      {"below a short palette: stays", {100, 400, 300, 200}, Palette{{10, 40, 257, 300}, {9, 0, 259, 341}},
       {100, 400, 300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = PictureWindowLayout::withinScreen(c.content, frame, screen, c.palette);
    EXPECT_EQ(placed, c.placed);
    EXPECT_FALSE(placed.marginsAdded(frame).intersects(c.palette.frame));
    EXPECT_TRUE(screen.contains(placed.marginsAdded(frame)));
  }
}

TEST_F(PictureWindowOnScreen, AQuarterTurnOfALargePicture) {
  convert(kRotateCanvas);
  ASSERT_TRUE(TestSupport::waitUntil([this] { return !palette->ThreadIsRunning; }));
  ASSERT_EQ(palette->OPict.size(), QSize(800, 1200));
  expectWithinScreen();
}

TEST_F(PictureWindowOnScreen, ApplyOf3DTextOnALargePicture) {
  palette->EditField5->setText("Hi");
  convert(kText3D);
  ASSERT_NE(frm3DText::existing(), nullptr);
  palette->PushButton23->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(frm3DText::existing(), nullptr) << messages.join("; ").toStdString();
  ASSERT_EQ(palette->OPict.size(), QSize(1200, 800));
  expectWithinScreen();
}

TEST_F(PictureWindowOnScreen, ApplyWhileTheDeformEditorIsFullScreen) {
  convert(kDeform);
  TDDeform* editor = TDDeform::existing();
  ASSERT_NE(editor, nullptr);
  palette->PushButton22->click();  // "Full Screen Mode"
  const QSize screen = editor->screen()->size();
  ASSERT_TRUE(TestSupport::waitUntil([editor, screen] { return editor->isVisible() && editor->view->size() == screen; }));
  palette->PushBtnApply->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(TDDeform::existing(), nullptr);
  // The picture is the whole screen's view.
  ASSERT_EQ(palette->OPict.size(), view()->screen()->size());
  expectWithinScreen();
}

// The paths that size the window without a run or a 3D window, each on a
// document larger than the screen. Before, each either moved the window
// left onto the palette (as far as the screen made it) or let it run past
// the screen.
TEST_F(PictureWindowOnScreen, OpenCropImageSizeAndAWiderPaletteKeepTheWindowBesideThePalette) {
  const struct {
    const char* name;
    std::function<void()> path;
    QSize document;
  } paths[] = {
      {"open, the palette moved right by the user",
       [this] {
         palette->setLeft(300);
         open(1200, 800);
       },
       {1200, 800}},
      {"Crop of the whole picture",
       [this] {
         open(1200, 800);
         palette->mSelectAll();
         palette->_mnuCrop_Action();
       },
       {1200, 800}},
      {"Image Size, larger",
       [this] {
         open(1200, 800);
         frmImageSize::modalHook = [](frmImageSize* dialog) {
           dialog->CheckBox1->setChecked(false);
           dialog->EditField1->setText("1500");
           dialog->EditField2->setText("1000");
           dialog->PushButton2->click();
         };
         palette->_mnuImageSize_Action();
       },
       {1500, 1000}},
      {"the palette widening (Gel Button)",
       [this] {
         open(1200, 800);
         choose(kGelButton);
       },
       {1200, 800}},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    path.path();
    ASSERT_EQ(palette->OPict.size(), path.document);
    ASSERT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    expectWithinScreen();
    frmImageSize::modalHook = nullptr;
    view()->setModified(false);
    ASSERT_TRUE(view()->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    choose(0);
    palette->setLeft(0);
  }
}
