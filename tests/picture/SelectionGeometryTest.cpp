/*
 * Checks the selection and window arithmetic on plain values, without opening a window. Polygons
 * are first reduced to a SelectionBox, which clippedBox and coveredArea then shift by the scroll
 * offset and limit to the picture. Other tests move and zoom polygons, place the picture window on
 * a screen and scale a picture to a printed page. The last one compares the quick answer of
 * coversPicture with the mask built from the same polygons.
 */
#include <gtest/gtest.h>

#include "picture/PictureWindowLayout.h"
#include "picture/SelectionGeometry.h"
#include "picture/SelectionMask.h"

namespace {

// The corners run from the top left down and around, so PolyPoints[0] is (x0, y0), which the move
// tests rely on. x1 and y1 lie one past the last selected pixel: a picture 40 wide needs x1 = 40.
SelectionClass rectangle(bool add, int x0, int y0, int x1, int y1) {
  return SelectionClass(add, QPolygon({QPoint(x0, y0), QPoint(x0, y1), QPoint(x1, y1), QPoint(x1, y0)}));
}

TEST(BoundingBox, RectangleInsideThePicture) {
  const SelectionBox box = SelectionGeometry::boundingBox({rectangle(true, 10, 20, 110, 70)}, 200);
  EXPECT_EQ(box.StartX, 10);
  EXPECT_EQ(box.StartY, 20);
  EXPECT_EQ(box.oldx, 110);
  EXPECT_EQ(box.oldy, 70);
  // Width and height are plain differences of the corners, with no 1 added: 110 - 10 = 100.
  EXPECT_EQ(box.xwidth, 100);
  EXPECT_EQ(box.yheight, 50);
}

// The second argument is the picture's width. A right edge that reaches it is lowered by exactly
// one, not clamped: 300 becomes 299, but 305 becomes 304. No height is passed in, so the bottom
// stays at 200 and clippedBox has to deal with it.
TEST(BoundingBox, RightEdgeStepIsTakenOnceAndNeverForTheBottom) {
  // Select All of a 300 x 200 picture: right edge one past the last column.
  const SelectionBox all = SelectionGeometry::boundingBox({SelectionGeometry::wholePicture(QSize(300, 200))}, 300);
  EXPECT_EQ(all.oldx, 299);
  EXPECT_EQ(all.oldy, 200);
  EXPECT_EQ(all.xwidth, 299);
  EXPECT_EQ(all.yheight, 200);
  const SelectionBox past = SelectionGeometry::boundingBox({rectangle(true, 0, 0, 305, 10)}, 300);
  EXPECT_EQ(past.oldx, 304);
}

// A cutting polygon widens the box just as an adding one does: the top 5 and the right 90 come
// from the cut, the left 10 and the bottom 50 from the added rectangle. The box can thus be larger
// than what is selected.
TEST(BoundingBox, SpansAddingAndCuttingPolygonsAndEmptyListIsNoArea) {
  const SelectionBox box =
      SelectionGeometry::boundingBox({rectangle(true, 10, 10, 50, 50), rectangle(false, 40, 5, 90, 20)}, 200);
  EXPECT_EQ(box.StartX, 10);
  EXPECT_EQ(box.StartY, 5);
  EXPECT_EQ(box.oldx, 90);
  EXPECT_EQ(box.oldy, 50);

  const SelectionBox empty = SelectionGeometry::boundingBox({}, 200);
  // With no polygon the search values remain: 32000 for the minimum, 0 for the maximum, so the
  // width is 0 - 32000. clippedBox must turn this inverted box into an empty rectangle.
  EXPECT_EQ(empty.StartX, 32000);
  EXPECT_EQ(empty.StartY, 32000);
  EXPECT_EQ(empty.oldx, 0);
  EXPECT_EQ(empty.oldy, 0);
  EXPECT_EQ(empty.xwidth, -32000);
  EXPECT_TRUE(SelectionGeometry::clippedBox(empty, QPoint(0, 0), QSize(200, 200)).isEmpty());
}

struct ClipCase {
  // Becomes part of the test's name, where gtest accepts only letters, digits and underscores, and
  // no duplicates.
  const char* name;
  // Build it from two QPoints. QRect's right() is left + width - 1, so the form with width and
  // height would give corners one too small.
  QRect corners;   // polygon corners (left, top) .. (right, bottom)
  QPoint offset;   // scroll values
  QRect expected;  // on a 100 x 80 picture
  QRect covered;   // the pixels Crop and Copy take there
};

class ClippedBox : public testing::TestWithParam<ClipCase> {};

// The width handed to boundingBox must match the 100 x 80 picture used for clipping. For Select
// All the box arrives with right 99 and bottom 80; clipping lowers the bottom to 79, and
// coveredArea must still return all 100 columns.
TEST_P(ClippedBox, StaysOnThePicture) {
  const ClipCase& c = GetParam();
  const SelectionBox box = SelectionGeometry::boundingBox(
      {rectangle(true, c.corners.left(), c.corners.top(), c.corners.right(), c.corners.bottom())}, 100);
  EXPECT_EQ(SelectionGeometry::clippedBox(box, c.offset, QSize(100, 80)), c.expected);
  EXPECT_EQ(SelectionGeometry::coveredArea(box, c.offset, QSize(100, 80)), c.covered);
}

// QRect compares its coordinates, so the case off the picture demands exactly QRect(), not just
// some empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClippedBox,
    testing::Values(
        // Inside: the box has both ends, the covered pixels stop before the right and bottom corners.
        ClipCase{"Inside", QRect(QPoint(10, 20), QPoint(30, 40)), QPoint(0, 0), QRect(QPoint(10, 20), QPoint(30, 40)),
                 QRect(10, 20, 20, 20)},
        // Select All: the bottom row past the picture is dropped.
        ClipCase{"SelectAllDropsTheRowPastThePicture", QRect(QPoint(0, 0), QPoint(100, 80)), QPoint(0, 0), QRect(0, 0, 100, 80),
                 QRect(0, 0, 100, 80)},
        // Nudged past the left and top edges.
        ClipCase{"NudgedPastTheLeftAndTop", QRect(QPoint(-5, -7), QPoint(20, 10)), QPoint(0, 0), QRect(QPoint(0, 0), QPoint(20, 10)),
                 QRect(0, 0, 20, 10)},
        // Scrolled view: shifted into picture coordinates first.
        ClipCase{"ScrolledView", QRect(QPoint(10, 10), QPoint(20, 20)), QPoint(30, 5), QRect(QPoint(40, 15), QPoint(50, 25)),
                 QRect(40, 15, 10, 10)},
        // Moved off the picture entirely.
        ClipCase{"OffThePicture", QRect(QPoint(150, 10), QPoint(170, 20)), QPoint(0, 0), QRect(), QRect()}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(SelectionMoves, ScrollingThereAndBackRestoresEveryCorner) {
  Selection selection{rectangle(true, 10, 20, 110, 70), rectangle(false, 30, 30, 40, 40)};
  const Selection before = selection;
  SelectionGeometry::move(selection, -40, 0);
  // A corner scrolled out of view keeps its negative coordinate, 10 - 40 = -30. Clamping it to 0
  // would make the way back end at 40.
  EXPECT_EQ(selection[0].PolyPoints[0], QPoint(-30, 20));
  SelectionGeometry::move(selection, 40, 0);
  EXPECT_EQ(selection, before);
}

TEST(SelectionMoves, ShiftedCopySharesNothing) {
  Selection live{rectangle(true, 1, 2, 3, 4)};
  const Selection kept = SelectionGeometry::shifted(live, 10, 20);
  // Writing to the live polygon must not reach the copy, which keeps 1 + 10 = 11 and 2 + 20 = 22.
  live[0].PolyPoints[0] = QPoint(99, 99);
  EXPECT_EQ(kept[0].PolyPoints[0], QPoint(11, 22));
  EXPECT_TRUE(kept[0].AddtoSelection);
}

TEST(SelectionZoom, DoublesOntoTheSamePixelsAndBack) {
  // View x 10 with scroll 30 is picture pixel 40; doubled 80, shown at 50.
  Selection selection{SelectionClass(true, QPolygon({QPoint(10, 7), QPoint(11, 9)}))};
  SelectionGeometry::zoomIn(selection, QPoint(30, 4));
  // The same sum vertically: (7 + 4) * 2 - 4 = 18. zoomOut reverses it with the same scroll
  // values: (18 + 4) / 2 - 4 = 7.
  EXPECT_EQ(selection[0].PolyPoints[0], QPoint(50, 18));
  EXPECT_EQ(selection[0].PolyPoints[1], QPoint(52, 22));
  SelectionGeometry::zoomOut(selection, QPoint(30, 4));
  EXPECT_EQ(selection[0].PolyPoints[0], QPoint(10, 7));
  EXPECT_EQ(selection[0].PolyPoints[1], QPoint(11, 9));
  // Drawn at an odd view coordinate while zoomed: halved, truncated.
  Selection odd{SelectionClass(true, QPolygon({QPoint(7, 5)}))};
  SelectionGeometry::zoomOut(odd, QPoint(0, 0));
  // The lost half does not return: zooming in again would give 6, not 7.
  EXPECT_EQ(odd[0].PolyPoints[0], QPoint(3, 2));
}

// The window is the picture plus 16 each way, cut to the screen's limit; the canvas is the window
// less 16, and each scroll maximum is the picture less the canvas. For the large picture that is
// 978 - 16 = 962 and 4000 - 962 = 3038. A wider palette takes its extra width from the limit: 533
// - 257 = 276, and 978 - 276 = 702.
struct PlacementCase {
  const char* name;
  QSize screen;
  int paletteWidth;
  QSize picture;
  QSize window;
  QSize canvas;
  int horizontalMaximum;
  int verticalMaximum;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FromScreenPaletteAndPicture) {
  const PlacementCase& c = GetParam();
  const PictureWindowPlacement p = PictureWindowLayout::place(c.screen, 10, c.paletteWidth, c.picture);
  // The left edge follows the palette: 10 + 257 + 20 = 287 for the narrower one.
  EXPECT_EQ(p.window.topLeft(), QPoint(10 + c.paletteWidth + 20, 45));
  EXPECT_EQ(p.window.size(), c.window);
  EXPECT_EQ(p.canvas, c.canvas);
  EXPECT_EQ(p.horizontalMaximum, c.horizontalMaximum);
  EXPECT_EQ(p.verticalMaximum, c.verticalMaximum);
  // Unlike the window's size, this is not cut to the screen's limit: 4016 x 3016 for the large
  // picture.
  EXPECT_EQ(p.maximumSize, c.picture + QSize(16, 16));
}

// Limits on a 1280 x 1024 screen with a 257-wide palette: 978 x 974.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    testing::Values(
        PlacementCase{"Small", {1280, 1024}, 257, {300, 200}, {316, 216}, {300, 200}, 0, 0},
        PlacementCase{"ExactlyTheLimitIsNotNarrower", {1280, 1024}, 257, {978, 974}, {978, 974}, {962, 958}, 16, 16},
        PlacementCase{"Large", {1280, 1024}, 257, {4000, 3000}, {978, 974}, {962, 958}, 3038, 2042},
        PlacementCase{"WideOnly", {1280, 1024}, 257, {2000, 100}, {978, 116}, {962, 100}, 1038, 0},
        PlacementCase{"GelButtonPalette", {1280, 1024}, 533, {4000, 3000}, {702, 974}, {686, 958}, 3314, 2042},
        // Below the canvas's size the view scrolls nowhere (never a negative maximum).
        PlacementCase{"Tiny", {1280, 1024}, 257, {10, 10}, {26, 26}, {10, 10}, 0, 0}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(PrintSize, OneScaleFitsThePage) {
  // Strictly smaller both ways: printed at its own size.
  EXPECT_EQ(PictureWindowLayout::printSize({400, 300}, {500, 700}), QSize(400, 300));
  // As wide as the page counts as too wide.
  EXPECT_EQ(PictureWindowLayout::printSize({500, 100}, {500, 700}), QSize(500, 100));
  // Shrunk in both directions by the smaller factor.
  EXPECT_EQ(PictureWindowLayout::printSize({1000, 10}, {500, 700}), QSize(500, 5));
  // The factors are 500 / 1000 = 0.5 and 700 / 2000 = 0.35; the smaller one applies to both sides.
  EXPECT_EQ(PictureWindowLayout::printSize({1000, 2000}, {500, 700}), QSize(350, 700));
}

}  // namespace

// A true answer is a promise that every pixel is selected, while false may only mean that this was
// not established. The slanted polygon does enclose the whole picture, yet false is expected for
// it. The crossed one has the picture's own four corners in another order and leaves gaps, so
// looking at the corners' extent alone would not do.
TEST(SelectionGeometry, CoversPictureOnlyWhenEveryPixelIsSelected) {
  const QSize picture(40, 30);
  struct Case {
    const char* name;
    Selection selection;
    bool covers;
  };
  const Case cases[] = {
      {"select all", {SelectionGeometry::wholePicture(picture)}, true},
      {"past every edge", {rectangle(true, -5, -5, 60, 50)}, true},
      {"one column short", {rectangle(true, 0, 0, 39, 30)}, false},
      {"one row short", {rectangle(true, 0, 1, 40, 30)}, false},
      {"cut into afterwards", {SelectionGeometry::wholePicture(picture), rectangle(false, 5, 5, 8, 8)}, false},
      {"cut, then all again", {rectangle(false, 5, 5, 8, 8), SelectionGeometry::wholePicture(picture)}, true},
      {"a smaller rectangle added", {SelectionGeometry::wholePicture(picture), rectangle(true, 5, 5, 8, 8)}, true},
      {"crossed corners", {SelectionClass(true, QPolygon({QPoint(0, 0), QPoint(40, 30), QPoint(40, 0), QPoint(0, 30)}))},
       false},
      {"slanted", {SelectionClass(true, QPolygon({QPoint(-1, 0), QPoint(0, 31), QPoint(41, 30), QPoint(40, -1)}))},
       false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionGeometry::coversPicture(c.selection, picture), c.covers) << c.name;
    // Where it says so, the mask agrees.
    if (c.covers) {
      // ASSERT ends the test at the first unselected pixel, instead of reporting up to 40 * 30 =
      // 1200 of them.
      const QImage mask = SelectionMask::build(c.selection, picture);
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(mask.constScanLine(y)[x], 0) << c.name;
    }
  }
}
