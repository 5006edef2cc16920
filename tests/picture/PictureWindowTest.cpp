#include <QGuiApplication>
#include <QScreen>

#include "picture/PictureWindowLayout.h"
#include "picture/PictureTestFixture.h"

namespace {

// test_picture runs on one 800 x 600 screen (one-screen.json); the palette
// stands at left 0, 257 wide, so the window goes to x = 257 + 20 = 277 and
// its limits are 800 - 257 - 45 = 498 wide and 600 - 50 = 550 high.
constexpr QSize kScreen(800, 600);

struct OpenCase {
  QSize picture;
  QRect window;
  QSize canvas;
  int horizontalMaximum, verticalMaximum;
};

TEST_F(PictureWindowTest, OpensBesideThePaletteWithinTheScreenLimits) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreen) << "needs tests/picture/one-screen.json";
  const OpenCase cases[] = {
      // Smaller than both limits: the picture plus the 16-pixel scroll band.
      {{120, 90}, {277, 45, 136, 106}, {120, 90}, 0, 0},
      // Larger both ways: the limits, scrolling over the rest.
      {{2000, 1500}, {277, 45, 498, 550}, {482, 534}, 1518, 966},
      // Tall: fitted across, limited down.
      {{400, 700}, {277, 45, 416, 550}, {400, 534}, 0, 166},
      // Exactly the width limit is not smaller than it: the limit, and the
      // band hides 16 columns; one row below the height limit fits, the
      // window moved up so that its frame (2 pixels each way) ends at the
      // screen's bottom edge.
      {{498, 549}, {277, 33, 498, 565}, {482, 549}, 16, 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
    Dialog1* window = open(c.picture.width(), c.picture.height());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(palette->CanOpen);
    EXPECT_EQ(window->geometry(), c.window);
    EXPECT_EQ(window->Canvas1->size(), c.canvas);
    EXPECT_EQ(window->ScrollBar1->maximum(), c.horizontalMaximum);
    EXPECT_EQ(window->ScrollBar2->maximum(), c.verticalMaximum);
    EXPECT_EQ(window->maximumSize(), c.picture + QSize(16, 16));
    EXPECT_EQ(window->currentcursor, 1);
    EXPECT_EQ(canvasPixel(7, 5), qRgb(7, 5, 9));
    ASSERT_TRUE(window->Close());
  }
}

TEST_F(PictureWindowTest, LargePictureScrollsAndResizesWithinThePicture) {
  Dialog1* window = open(2000, 1500);
  ASSERT_EQ(window->Canvas1->size(), QSize(482, 534));
  window->ScrollBar1->setValue(30);
  window->ScrollBar2->setValue(50);
  EXPECT_EQ(canvasPixel(0, 0), qRgb(30, 50, 9));
  // Resizing fits the canvas and the scroll ranges, never past picture + 16.
  window->resize(200, 150);
  EXPECT_EQ(window->Canvas1->size(), QSize(184, 134));
  EXPECT_EQ(window->ScrollBar1->maximum(), 2000 - 184);
  window->resize(5000, 5000);
  EXPECT_LE(window->width(), 2016);
}

TEST_F(PictureWindowTest, ScrollingMovesTheSelectionWithThePicture) {
  Dialog1* window = open(2000, 1500);
  dragRectangle({10, 20}, {110, 70});
  const Selection before = window->selections;
  window->ScrollBar1->setValue(40);
  EXPECT_EQ(window->lastHorzValue, 40);
  EXPECT_EQ(window->selections[0].PolyPoints[0], QPoint(-30, 20));
  EXPECT_EQ(window->StartX, -30);
  window->ScrollBar1->setValue(0);
  EXPECT_EQ(window->selections, before);
}

TEST_F(PictureWindowTest, ModifiedFlagIsAPlainProperty) {
  Dialog1* window = open(50, 50);
  EXPECT_FALSE(window->Modified());
  window->setModified(true);
  EXPECT_TRUE(window->isDirty);
}

TEST_F(PictureWindowTest, UnchangedPictureClosesWithoutPromptAndEndsTheDocument) {
  Dialog1* window = open(50, 50);
  palette->CanSave = true;
  int prompts = 0;
  Dialog1::savePromptHook = [&] { ++prompts; return Dialog1::SaveAnswer::Cancel; };
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(Dialog1::existing(), nullptr);
  EXPECT_TRUE(palette->OPict.isNull());
  EXPECT_FALSE(palette->OpenedPict);
  EXPECT_FALSE(palette->CanSave);
  EXPECT_TRUE(palette->CanOpen);
  EXPECT_TRUE(Module1::fKeepPict.isEmpty());
  EXPECT_TRUE(Module1::KeepPict.isNull());
}

TEST_F(PictureWindowTest, SavePromptCancelKeepsTheWindowAndDontSaveCloses) {
  Dialog1* window = open(50, 50);
  window->setModified(true);
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Cancel; };
  palette->HitCancel = false;
  EXPECT_FALSE(window->Close());
  EXPECT_TRUE(palette->HitCancel);
  EXPECT_EQ(Dialog1::existing(), window);

  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::DontSave; };
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(Dialog1::existing(), nullptr);
  EXPECT_FALSE(window->Modified());
}

TEST_F(PictureWindowTest, RefusesToCloseWhileAConversionRuns) {
  Dialog1* window = open(50, 50);
  window->setModified(true);
  int prompts = 0;
  Dialog1::savePromptHook = [&] { ++prompts; return Dialog1::SaveAnswer::DontSave; };
  palette->ThreadIsRunning = true;
  palette->HitCancel = false;
  EXPECT_FALSE(window->Close());
  EXPECT_EQ(prompts, 0);
  EXPECT_FALSE(palette->HitCancel);
  // Clicks are ignored too.
  press({5, 5});
  EXPECT_TRUE(window->selections.isEmpty());
  palette->ThreadIsRunning = false;
  EXPECT_TRUE(window->Close());
}

TEST_F(PictureWindowTest, HeldGraveKeySwitchesTheCursor) {
  Dialog1* window = open(50, 50);
  KeyState::setHeld(Qt::Key_QuoteLeft, true);
  window->Timer1_Action();
  EXPECT_EQ(window->currentcursor, 2);
  KeyState::setHeld(Qt::Key_QuoteLeft, false);
  window->Timer1_Action();
  EXPECT_EQ(window->currentcursor, 1);
}

}  // namespace

namespace {

TEST_F(PictureWindowTest, TinyPictureKeepsTheMinimumWindowAndScrollsNowhere) {
  Dialog1* window = open(10, 8);
  EXPECT_EQ(window->size(), QSize(64, 64));
  EXPECT_EQ(window->Canvas1->size(), QSize(48, 48));
  EXPECT_EQ(window->ScrollBar1->maximum(), 0);
  EXPECT_EQ(window->ScrollBar2->maximum(), 0);
  // A press past the picture's edge is recorded as it is.
  dragRectangle({2, 2}, {30, 40});
  EXPECT_EQ(window->selections[0].PolyPoints[2], QPoint(30, 40));
  EXPECT_EQ(window->clippedBox(window->scrollOffset()), QRect(2, 2, 8, 6));
}

}  // namespace

TEST_F(PictureWindowTest, GelButtonPaletteDoesNotHideUnderThePictureWindow) {
  Dialog1* window = open(300, 200);
  ASSERT_EQ(window->geometry(), QRect(277, 45, 316, 216));
  palette->BevelButton1->setMenuValue(14);  // Gel Button
  palette->DoBevelButtonChange();
  ASSERT_EQ(palette->Width(), 533);
  // Moved to 533 + 20 = 553 and narrowed to the room the 800-pixel screen
  // leaves beside the wider palette, less the window's 2-pixel frame:
  // 800 - 2 - 553 = 245.
  EXPECT_EQ(window->geometry(), QRect(553, 45, 245, 216));
  EXPECT_EQ(window->Canvas1->width(), 229);
  EXPECT_EQ(window->ScrollBar1->maximum(), 300 - 229);
}

TEST_F(PictureWindowTest, ShownAgainItPaintsWhatIsTrueNow) {
  Dialog1* window = open(120, 90);
  dragRectangle({10, 10}, {60, 50});
  ASSERT_NE(canvasPixel(20, 20), qRgb(20, 20, 9)) << "the overlay tints the selection";
  // A 3D preview stands in the window's place and ends the selection.
  window->hide();
  palette->didDrag = false;
  window->show();
  window->Canvas1->grab();
  EXPECT_EQ(canvasPixel(20, 20), qRgb(20, 20, 9));
}
