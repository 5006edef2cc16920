// Rotate Canvas (code 8): quarter turns and flips of the whole picture.
#include <gtest/gtest.h>

#include "ConvertTestSupport.h"

using namespace ConvertTest;

namespace {

struct TurnCase {
  CanvasTurn turn;
  bool swapsSides;
  // Where source pixel (x, y) of a W x H picture lands.
  QPoint (*target)(int x, int y, int width, int height);
};

const TurnCase kTurns[] = {
    {CanvasTurn::Clockwise90, true, [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); }},
    {CanvasTurn::Clockwise180, false, [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); }},
    {CanvasTurn::CounterClockwise90, true, [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); }},
    {CanvasTurn::FlipHorizontally, false, [](int x, int y, int w, int) { return QPoint(w - 1 - x, y); }},
    {CanvasTurn::FlipVertically, false, [](int x, int y, int, int h) { return QPoint(x, h - 1 - y); }},
};

}  // namespace

TEST(RotateCanvas, EveryPixelLandsWhereTheTableSays) {
  // 10 x 3 and 1 x 1 from the turn's own cases; 33 x 70 crosses the tiles.
  for (QSize size : {QSize(10, 3), QSize(1, 1), QSize(33, 70), QSize(5, 8)}) {
    const Picture A = distinctPicture(size.width(), size.height());
    for (const TurnCase& c : kTurns) {
      SCOPED_TRACE(testing::Message() << "turn " << int(c.turn) << " size " << size.width() << "x" << size.height());
      Picture B = A.copy();
      EffectRun run;
      EXPECT_TRUE(rotateCanvas(A, B, int(c.turn), run));
      ASSERT_EQ(B.size(), c.swapsSides ? size.transposed() : size);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const QPoint to = c.target(x, y, size.width(), size.height());
          ASSERT_EQ(colourAt(B, to.x(), to.y()), colourAt(A, x, y)) << x << "," << y;
        }
      EXPECT_EQ(A, distinctPicture(size.width(), size.height())) << "the source stays as it was";
    }
  }
}

TEST(RotateCanvas, TurnsComposeAndFlipsUndoThemselves) {
  const Picture A = distinctPicture(300, 200);
  EffectRun run;
  const Picture once = Rotate90CW(A, run);
  EXPECT_EQ(once.size(), QSize(200, 300));
  EXPECT_EQ(colourAt(once, 199, 0), colourAt(A, 0, 0));  // top-left goes to the top-right corner
  const Picture twice = Rotate90CW(once, run);
  EXPECT_EQ(twice, rotate180(A, run));
  const Picture thrice = Rotate90CW(twice, run);
  EXPECT_EQ(thrice, rotate90CCW(A, run));
  EXPECT_EQ(Rotate90CW(thrice, run), A);

  Picture flipped = A.copy(), back = A.copy();
  flipHorizontally(A, flipped, run);
  flipHorizontally(flipped, back, run);
  EXPECT_EQ(back, A);
  flipVertically(A, flipped, run);
  flipVertically(flipped, back, run);
  EXPECT_EQ(back, A);
}

TEST(RotateCanvas, TurnOnTheDestinationsOwnPixelsLeavesTheSourceAlone) {
  const Picture A = distinctPicture(6, 4);
  Picture B = A.copy();
  Picture shared = B;  // shares its pixels: a new picture is made instead
  EffectRun run;
  EXPECT_TRUE(rotateCanvas(A, B, int(CanvasTurn::Clockwise90), run));
  EXPECT_EQ(shared, A);
  Picture alone = A.copy();
  EXPECT_TRUE(rotateCanvas(A, alone, int(CanvasTurn::CounterClockwise90), run));
  EXPECT_EQ(alone, rotate90CCW(A, run));
  Picture turned = alone;
  turned.row(0)[0] = 0xff123456u;  // the turned picture is an ordinary one
  EXPECT_NE(turned, alone);
}

TEST(RotateCanvas, NoRowChosenLeavesACopy) {
  const Picture A = distinctPicture(7, 4);
  Picture B = A.copy();
  EffectRun run;
  EXPECT_TRUE(rotateCanvas(A, B, -1, run));
  EXPECT_EQ(B, A);
}

TEST(RotateCanvas, StoppedTurnGivesNoPictureAndStoppedFlipStopsAtItsRow) {
  const Picture A = distinctPicture(40, 90);
  StoppingRun stoppedTurn(1);
  EXPECT_TRUE(Rotate90CW(A, stoppedTurn.run).isNull());
  Picture B = A.copy();
  StoppingRun stoppedTurnBranch(1);
  EXPECT_FALSE(rotateCanvas(A, B, int(CanvasTurn::Clockwise90), stoppedTurnBranch.run));

  StoppingRun stoppedFlip(3);
  Picture C = A.copy();
  EXPECT_FALSE(flipVertically(A, C, stoppedFlip.run));
  for (int y = 0; y < 90; ++y) {
    const bool flippedRow = y <= 3;  // the flag rose in the report after row 2
    EXPECT_EQ(colourAt(C, 0, y), colourAt(A, 0, flippedRow ? 89 - y : y)) << y;
  }
}
