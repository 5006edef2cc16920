#include "app/Resources.h"
#include "picture/PictureTestFixture.h"

namespace {

class SelectionTools : public PictureWindowTest {
protected:
  void SetUp() override {
    PictureWindowTest::SetUp();
    open(200, 150);
  }
};

TEST_F(SelectionTools, RectangleDragKeepsFourCornersAndEndsWithBoxAndMask) {
  chooseTool(2);
  press({10, 20});
  dragTo({50, 40});
  dragTo({110, 70});
  EXPECT_TRUE(palette->didDrag);
  EXPECT_FALSE(palette->CanApply);  // decided at the mouse-up
  release({110, 70});
  ASSERT_EQ(view()->selections.size(), 1);
  EXPECT_TRUE(view()->selections[0].AddtoSelection);
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(10, 20, 110, 70));
  EXPECT_TRUE(palette->CanApply);
  EXPECT_EQ(view()->StartX, 10);
  EXPECT_EQ(view()->xwidth, 100);
  EXPECT_EQ(view()->yheight, 50);
  ASSERT_FALSE(view()->LassoPict.isNull());
  EXPECT_EQ(view()->LassoPict.size(), view()->Canvas1->size());
  EXPECT_EQ(maskAt(50, 50), 0);
  EXPECT_EQ(maskAt(150, 50), 255);
}

TEST_F(SelectionTools, OverlayTintsInsideAndOutlinesInTheEffectColour) {
  palette->RadioIndex = 2;  // Emboss: grey tint C8C8C8
  dragRectangle({10, 20}, {110, 70});
  // Inside: the picture (50, 40, 9) under the tint at 55/255.
  auto tinted = [](int channel) { return (channel * 200 + 200 * 55 + 127) / 255; };
  EXPECT_EQ(canvasPixel(50, 40), qRgb(tinted(50), tinted(40), tinted(9)));
  EXPECT_EQ(canvasPixel(10, 40), qRgb(200, 200, 200));
  EXPECT_EQ(canvasPixel(150, 40), qRgb(150, 40, 9));
}

TEST_F(SelectionTools, LassoRecordsEveryMovedPointClampedToTheCanvas) {
  chooseTool(3);
  press({10, 10});
  dragTo({20, 10});
  dragTo({20, 10});  // same point: nothing recorded
  dragTo({300, -5});
  dragTo({300, -5});  // off the canvas: the edge point again
  release({300, -5});
  const QPolygon expected({QPoint(10, 10), QPoint(20, 10), QPoint(200, 0), QPoint(200, 0)});
  EXPECT_EQ(view()->selections[0].PolyPoints, expected);
}

TEST_F(SelectionTools, ClickWithoutDragDropsTheSelection) {
  dragRectangle({10, 20}, {110, 70});
  click({5, 5});
  EXPECT_FALSE(palette->didDrag);
  EXPECT_FALSE(palette->CanApply);
  ASSERT_EQ(view()->selections.size(), 1);
  EXPECT_EQ(view()->selections[0].PolyPoints, QPolygon({QPoint(5, 5)}));
  EXPECT_TRUE(view()->LassoPict.isNull());
  EXPECT_TRUE(view()->pictureMask.isNull());
  EXPECT_EQ(canvasPixel(50, 40), qRgb(50, 40, 9));
}

TEST_F(SelectionTools, ShiftAddsControlCutsOutBothAdd) {
  dragRectangle({10, 10}, {100, 100});
  dragRectangle({120, 10}, {150, 40}, Qt::ShiftModifier);
  dragRectangle({40, 40}, {60, 60}, Qt::ControlModifier);
  dragRectangle({160, 100}, {170, 110}, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_EQ(view()->selections.size(), 4);
  EXPECT_EQ(view()->SelectionCount, 3);
  EXPECT_TRUE(view()->selections[1].AddtoSelection);
  EXPECT_FALSE(view()->selections[2].AddtoSelection);
  EXPECT_TRUE(view()->selections[3].AddtoSelection);
  EXPECT_EQ(maskAt(20, 20), 0);
  EXPECT_EQ(maskAt(50, 50), 255);
  EXPECT_EQ(maskAt(130, 20), 0);
  EXPECT_EQ(view()->oldx, 170);
}

TEST_F(SelectionTools, ControlWithoutSelectionStartsNothing) {
  click({30, 30}, Qt::ControlModifier);
  ASSERT_EQ(view()->selections.size(), 1);
  EXPECT_TRUE(view()->selections[0].PolyPoints.isEmpty());
  EXPECT_FALSE(palette->didDrag);
}

TEST_F(SelectionTools, RotateCanvasAndGelButtonRefuseSelections) {
  for (int code : {8, 13}) {
    palette->RadioIndex = code;
    press({10, 10});
    EXPECT_TRUE(view()->selections.isEmpty()) << code;
  }
}

TEST_F(SelectionTools, ClickPolygonWithRubberBandFinishesOnReturn) {
  chooseTool(4);
  click({10, 10});
  EXPECT_EQ(Module1::LineToolMode, 2);
  EXPECT_FALSE(palette->GroupBox2->isEnabled());
  EXPECT_EQ(palette->BevelButton4->IconPicture(), Resources::LineToolDownPict());
  hover({50, 12});
  click({50, 12});
  hover({45, 60});
  hover({40, 60});
  EXPECT_EQ(view()->selections[0].PolyPoints, QPolygon({QPoint(10, 10), QPoint(50, 12), QPoint(40, 60)}));
  QTest::keyClick(view(), Qt::Key_Return);
  EXPECT_EQ(Module1::LineToolMode, 0);
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
  EXPECT_EQ(palette->BevelButton4->IconPicture(), Resources::LineToolPict());
  EXPECT_TRUE(palette->didDrag);
  EXPECT_TRUE(palette->CanApply);
  EXPECT_EQ(view()->StartX, 10);
  EXPECT_EQ(view()->oldy, 60);
  EXPECT_EQ(maskAt(30, 25), 0);
}

TEST_F(SelectionTools, ClickPolygonWithLHeldTakesTheClicksAndFinishesOnEnter) {
  chooseTool(4);
  QTest::keyPress(view(), Qt::Key_L);
  click({10, 10});
  QTest::keyRelease(view(), Qt::Key_L);
  EXPECT_EQ(Module1::LineToolMode, 1);
  hover({90, 90});  // no rubber band
  click({60, 10});
  click({60, 60});
  EXPECT_EQ(view()->selections[0].PolyPoints, QPolygon({QPoint(10, 10), QPoint(60, 10), QPoint(60, 60)}));
  QTest::keyClick(view(), Qt::Key_Enter);
  EXPECT_EQ(Module1::LineToolMode, 0);
  EXPECT_TRUE(palette->didDrag);
}

TEST_F(SelectionTools, OnePointClickPolygonMakesNoSelection) {
  chooseTool(4);
  QTest::keyPress(view(), Qt::Key_L);
  click({10, 10});
  QTest::keyRelease(view(), Qt::Key_L);
  QTest::keyClick(view(), Qt::Key_Return);
  EXPECT_EQ(Module1::LineToolMode, 0);
  EXPECT_FALSE(palette->didDrag);
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
}

TEST_F(SelectionTools, ArrowKeysNudgeALiveSelectionByOnePixel) {
  dragRectangle({10, 20}, {110, 70});
  for (int i = 0; i < 15; ++i) QTest::keyClick(view(), Qt::Key_Left);
  EXPECT_EQ(view()->StartX, -5);
  QTest::keyClick(view(), Qt::Key_Down);
  EXPECT_EQ(view()->StartY, 21);
  EXPECT_EQ(maskAt(0, 30), 0);
  // Keys typed in the palette act on the picture window too.
  QTest::keyClick(palette, Qt::Key_Right);
  EXPECT_EQ(view()->StartX, -4);
  // Without a live selection the arrows move nothing.
  palette->didDrag = false;
  QTest::keyClick(view(), Qt::Key_Right);
  EXPECT_EQ(view()->StartX, -4);
}

}  // namespace

namespace {

TEST_F(SelectionTools, ClosingTheWindowMidClickPolygonFreesTheTools) {
  chooseTool(4);
  click({10, 10});
  ASSERT_FALSE(palette->GroupBox2->isEnabled());
  ASSERT_TRUE(view()->Close());
  EXPECT_EQ(Module1::LineToolMode, 0);
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
  EXPECT_EQ(palette->BevelButton4->IconPicture(), Resources::LineToolPict());
}

}  // namespace

namespace {

TEST_F(SelectionTools, RepaintShowsTheTintOfTheCurrentEffect) {
  palette->RadioIndex = 0;  // green
  dragRectangle({10, 20}, {110, 70});
  EXPECT_EQ(canvasPixel(10, 40), qRgb(0, 255, 0));
  view()->myRadioIndex = 4;  // Drop Shadow: black
  view()->Refresh();
  EXPECT_EQ(canvasPixel(10, 40), qRgb(0, 0, 0));
  EXPECT_EQ(canvasPixel(50, 40), qRgb((50 * 200 + 127) / 255, (40 * 200 + 127) / 255, (9 * 200 + 127) / 255));
}

}  // namespace
