/*
 * Drives the palette's selection commands against an open picture window and checks the polygons,
 * the mask and the tool state they leave. Live polygons are held in view coordinates, which are
 * picture coordinates minus the scroll values, while the saved and the last used selection are
 * held in picture coordinates. Saving therefore adds the scroll offset, and restoring subtracts
 * the one in force at that moment. The last tests cover the mask during a conversion run and key
 * input in 3D mode.
 */
#include "app/Resources.h"
#include "picture/SelectionGeometry.h"
#include "picture/Window1Hooks.h"
#include "picture/PictureTestFixture.h"

namespace {

TEST_F(PictureWindowTest, SelectAllUnscrolledIsOneAddingPolygonAroundThePicture) {
  open(300, 200);
  dragRectangle({10, 10}, {50, 50});
  dragRectangle({20, 20}, {30, 30}, Qt::ControlModifier);
  QTest::mouseClick(palette->PushButton19, Qt::LeftButton);
  ASSERT_EQ(view()->selections.size(), 1);
  EXPECT_TRUE(view()->selections[0].AddtoSelection);
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(0, 0, 300, 200));
  // SelectionCount is the index of the last polygon, not their number: 0 for this single one, 1
  // when two polygons are restored further down.
  EXPECT_EQ(view()->SelectionCount, 0);
  EXPECT_TRUE(palette->didDrag);
  EXPECT_TRUE(palette->CanApply);
  EXPECT_EQ(view()->clippedBox(view()->scrollOffset()), QRect(0, 0, 300, 200));
}

TEST_F(PictureWindowTest, SelectAllOnAScrolledViewKeepsTheScrollPosition) {
  open(1000, 800);
  view()->ScrollBar1->setValue(40);
  view()->ScrollBar2->setValue(25);
  palette->mSelectAll();
  EXPECT_EQ(view()->scrollOffset(), QPoint(40, 25));
  // The picture's edges minus the scroll values: 1000 - 40 = 960 and 800 - 25 = 775. clippedBox
  // adds the offset back.
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(-40, -25, 960, 775));
  EXPECT_EQ(view()->clippedBox(view()->scrollOffset()), QRect(0, 0, 1000, 800));
  EXPECT_EQ(maskAt(0, 0), 0);
}

TEST_F(PictureWindowTest, DeselectEndsAClickPolygonAndReenablesTheTools) {
  open(200, 150);
  chooseTool(4);
  click({10, 10});
  click({40, 10});
  // GroupBox2 stays disabled while a click polygon is open, so Deselect has to end the polygon as
  // well as empty the list.
  ASSERT_FALSE(palette->GroupBox2->isEnabled());
  palette->_mnuDeselect_Action();
  EXPECT_EQ(Module1::LineToolMode, 0);
  EXPECT_EQ(palette->BevelButton4->IconPicture(), Resources::LineToolPict());
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
  EXPECT_TRUE(view()->selections.isEmpty());
  EXPECT_FALSE(palette->didDrag);
  EXPECT_TRUE(view()->LassoPict.isNull());
}

TEST_F(PictureWindowTest, SavedSelectionComesBackOnTheSamePicturePixels) {
  open(1000, 800);
  view()->ScrollBar1->setValue(40);
  view()->ScrollBar2->setValue(25);
  dragRectangle({10, 20}, {110, 70});
  dragRectangle({30, 30}, {40, 40}, Qt::ControlModifier);
  palette->_mnuSaveSelection_Action();
  EXPECT_TRUE(palette->HaveSavedSelection);
  // Stored with the scroll values added: 10 + 40 = 50, 20 + 25 = 45, 110 + 40 = 150, 70 + 25 = 95.
  EXPECT_EQ(palette->SavedSelection[0].PolyPoints, rectangleCorners(50, 45, 150, 95));

  view()->ScrollBar1->setValue(0);
  view()->ScrollBar2->setValue(0);
  palette->_mnuDeselect_Action();
  palette->_mnuRestoreSelection_Action();
  ASSERT_EQ(view()->selections.size(), 2);
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(50, 45, 150, 95));
  EXPECT_FALSE(view()->selections[1].AddtoSelection);
  EXPECT_EQ(view()->SelectionCount, 1);
  EXPECT_TRUE(palette->didDrag);
  EXPECT_TRUE(palette->CanApply);

  // Changing the live selection leaves the kept one alone.
  dragRectangle({0, 0}, {5, 5});
  palette->_mnuRestoreSelection_Action();
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(50, 45, 150, 95));
  // A Shift polygon goes behind the restored ones.
  dragRectangle({300, 300}, {310, 310}, Qt::ShiftModifier);
  EXPECT_EQ(view()->selections.size(), 3);
}

TEST_F(PictureWindowTest, LastUsedSelectionRestoresFromPictureCoordinates) {
  open(1000, 800);
  palette->lastSelection = {SelectionClass(true, rectangleCorners(100, 100, 200, 150))};
  palette->HaveLastSelection = true;
  view()->ScrollBar1->setValue(60);
  palette->_mnuRestoreLast_Action();
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(40, 100, 140, 150));
  // The kept list must stay in picture coordinates; if the restore shifted it in place, a second
  // restore would be 60 pixels off.
  EXPECT_EQ(palette->lastSelection[0].PolyPoints, rectangleCorners(100, 100, 200, 150));
}

TEST_F(PictureWindowTest, RestoreEndsAClickPolygonFirst) {
  open(200, 150);
  palette->SavedSelection = {SelectionClass(true, rectangleCorners(10, 10, 20, 20))};
  chooseTool(4);
  click({50, 50});
  ASSERT_EQ(Module1::LineToolMode, 2);
  palette->_mnuRestoreSelection_Action();
  EXPECT_EQ(Module1::LineToolMode, 0);
  EXPECT_TRUE(palette->GroupBox2->isEnabled());
  // Moving the pointer after the restore must not alter the restored corners.
  hover({80, 80});
  EXPECT_EQ(view()->selections[0].PolyPoints, rectangleCorners(10, 10, 20, 20));
}

}  // namespace

namespace {

TEST_F(PictureWindowTest, ConversionShiftLeavesAPictureSizedMaskThatScrollingDoesNotTouch) {
  open(1000, 800);
  view()->ScrollBar1->setValue(100);
  dragRectangle({10, 20}, {60, 40});
  // What Convert does before it starts the run.
  SelectionGeometry::move(view()->selections, 100, 0);
  view()->setMaxMin();
  view()->CreateBigLassoPict();
  palette->didDrag = false;
  // With didDrag off and ThreadIsRunning on, scrolling back to 0 must leave both the corners and
  // the mask as they are.
  palette->ThreadIsRunning = true;
  EXPECT_EQ(view()->LassoPict.size(), QSize(1000, 800));
  // The offset is zero because the corners already hold picture coordinates: 10 + 100 = 110 and 60
  // + 100 = 160.
  EXPECT_EQ(view()->clippedBox(QPoint(0, 0)), QRect(QPoint(110, 20), QPoint(160, 40)));
  view()->ScrollBar1->setValue(0);
  EXPECT_EQ(view()->LassoPict.size(), QSize(1000, 800));
  EXPECT_EQ(view()->selections[0].PolyPoints[0], QPoint(110, 20));
  EXPECT_EQ(view()->LassoPict.constScanLine(30)[120], 0);
}

TEST_F(PictureWindowTest, KeysTypedInThePaletteGoTo3DMovementIn3DMode) {
  open(200, 150);
  dragRectangle({10, 20}, {60, 40});
  QStringList moved;
  PictureHooks::movement3D = [&](const QString& key) { moved << key; };
  Module1::IsIn3DMode = true;
  QTest::keyClick(palette, Qt::Key_Left);
  Module1::IsIn3DMode = false;
  // The hook refers to the local list, so it must not outlive this test.
  PictureHooks::movement3D = nullptr;
  EXPECT_EQ(moved, QStringList{QString(QChar(28))});
  // The arrow key went to the hook alone; the selection was not nudged.
  EXPECT_EQ(view()->StartX, 10);
}

}  // namespace
