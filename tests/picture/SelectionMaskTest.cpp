#include <gtest/gtest.h>

#include "picture/Overlay.h"
#include "picture/PictureEdits.h"
#include "picture/SelectionMask.h"
#include "support/TestSupport.h"

namespace {

SelectionClass rectangle(bool add, int x0, int y0, int x1, int y1) {
  return SelectionClass(add, QPolygon({QPoint(x0, y0), QPoint(x0, y1), QPoint(x1, y1), QPoint(x1, y0)}));
}

int grey(const QImage& mask, int x, int y) { return mask.constScanLine(y)[x]; }

TEST(SelectionMaskTest, RectangleCoversItsInteriorPixels) {
  const QImage mask = SelectionMask::build({rectangle(true, 2, 3, 6, 5)}, QSize(10, 10));
  ASSERT_EQ(mask.format(), QImage::Format_Grayscale8);
  int count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) count += grey(mask, x, y) == 0;
  EXPECT_EQ(count, 4 * 2);  // columns 2..5, rows 3..4
  EXPECT_EQ(grey(mask, 2, 3), 0);
  EXPECT_EQ(grey(mask, 5, 4), 0);
  EXPECT_EQ(grey(mask, 6, 4), 255);
  EXPECT_EQ(grey(mask, 1, 3), 255);
}

TEST(SelectionMaskTest, PolygonsApplyInOrder) {
  // Add A, cut B inside A, add C overlapping B.
  const Selection selection{rectangle(true, 0, 0, 20, 20), rectangle(false, 5, 5, 15, 15),
                            rectangle(true, 12, 12, 30, 30)};
  const QImage mask = SelectionMask::build(selection, QSize(40, 40));
  EXPECT_EQ(grey(mask, 2, 2), 0);      // A
  EXPECT_EQ(grey(mask, 8, 8), 255);    // B cut out of A
  EXPECT_EQ(grey(mask, 13, 13), 0);    // C selects again inside B
  EXPECT_EQ(grey(mask, 25, 25), 0);    // C outside A
  EXPECT_EQ(grey(mask, 35, 35), 255);
}

TEST(SelectionMaskTest, LeadingCutOutChangesNothingAndPartsOffTheMaskAreDropped) {
  const QImage cut = SelectionMask::build({rectangle(false, 0, 0, 10, 10), rectangle(true, 5, 0, 8, 3)}, QSize(10, 10));
  EXPECT_EQ(grey(cut, 1, 1), 255);
  EXPECT_EQ(grey(cut, 6, 1), 0);
  // A selection nudged 15 pixels left of the canvas: only what remains shows.
  const QImage nudged = SelectionMask::build({rectangle(true, -5, 0, 4, 4)}, QSize(10, 10));
  EXPECT_EQ(grey(nudged, 0, 0), 0);
  EXPECT_EQ(grey(nudged, 3, 3), 0);
  EXPECT_EQ(grey(nudged, 4, 0), 255);
}

TEST(SelectionMaskTest, SelfCrossingLassoUsesTheOddEvenRule) {
  // A bow tie: the two lobes are selected, the crossing point's neighbourhood
  // belongs to one lobe or the other, never to neither.
  const QImage mask = SelectionMask::build(
      {SelectionClass(true, QPolygon({QPoint(0, 0), QPoint(20, 20), QPoint(20, 0), QPoint(0, 20)}))}, QSize(21, 21));
  EXPECT_EQ(grey(mask, 2, 10), 0);
  EXPECT_EQ(grey(mask, 18, 10), 0);
  EXPECT_EQ(grey(mask, 10, 2), 255);
  EXPECT_EQ(grey(mask, 10, 18), 255);
}

TEST(SelectionMaskTest, OverlayFillsAddingPolygonsOutlinesThemAndClearsCutOuts) {
  QImage mask(30, 30, QImage::Format_Grayscale8);
  SelectionMask::drawOverlay({rectangle(true, 2, 2, 20, 20), rectangle(false, 10, 0, 25, 10)}, mask);
  EXPECT_EQ(grey(mask, 5, 15), SelectionMask::OverlayInside);
  EXPECT_EQ(grey(mask, 2, 15), SelectionMask::OverlayOutline);   // left edge
  EXPECT_EQ(grey(mask, 20, 15), SelectionMask::OverlayOutline);  // right edge, on its corner column
  EXPECT_EQ(grey(mask, 15, 5), 255);   // inside the cut-out
  EXPECT_EQ(grey(mask, 15, 2), 255);   // the adding outline where the cut-out crosses it
  EXPECT_EQ(grey(mask, 15, 10), 255);  // the cut-out's own outline
  EXPECT_EQ(grey(mask, 27, 27), 255);
}

TEST(OverlayTest, TintShowsAt55Of255InsideAndPureOnTheOutline) {
  const Picture backdrop = TestSupport::makePicture(40, 40, [](int, int) { return qRgb(200, 100, 0); });
  QImage mask(20, 20, QImage::Format_Grayscale8);
  SelectionMask::drawOverlay({rectangle(true, 2, 2, 10, 10)}, mask);
  QImage canvas(20, 20, QImage::Format_RGB32);
  Overlay::compose(backdrop, QPoint(5, 5), mask, qRgb(0, 255, 0), canvas);
  // Inside: backdrop * 200/255 + tint * 55/255.
  EXPECT_EQ(canvas.pixel(5, 5), qRgb((200 * 200 + 127) / 255, (100 * 200 + 255 * 55 + 127) / 255, 0));
  EXPECT_EQ(canvas.pixel(2, 5), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.pixel(15, 15), qRgb(200, 100, 0));
  // A black tint darkens.
  Overlay::compose(backdrop, QPoint(5, 5), mask, qRgb(0, 0, 0), canvas);
  EXPECT_EQ(canvas.pixel(5, 5), qRgb((200 * 200 + 127) / 255, (100 * 200 + 127) / 255, 0));
}

TEST(OverlayTest, ShowsTheScrolledPartAndWhitePastThePicture) {
  const Picture picture = TestSupport::makePicture(50, 60, [](int x, int y) { return qRgb(x, y, 7); });
  QImage canvas(30, 30, QImage::Format_RGB32);
  Overlay::plain(picture, QPoint(30, 50), canvas);
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(30, 50, 7));
  EXPECT_EQ(canvas.pixel(19, 9), qRgb(49, 59, 7));
  EXPECT_EQ(canvas.pixel(20, 0), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(0, 10), qRgb(255, 255, 255));
}

TEST(PictureEditsTest, CopyTakesTheBoxWithWhiteOutsideTheSelection) {
  const Picture document = TestSupport::makePicture(50, 50, [](int x, int y) { return qRgb(x, y, 1); });
  // A triangle: it covers 10 x 10 pixels of its box, the corner away from it white.
  const Selection triangle{SelectionClass(true, QPolygon({QPoint(10, 10), QPoint(20, 10), QPoint(10, 20)}))};
  QRect area;
  const Picture copy = PictureEdits::copySelection(document, triangle, &area);
  EXPECT_EQ(area, QRect(10, 10, 10, 10));
  ASSERT_EQ(copy.size(), QSize(10, 10));
  EXPECT_EQ(copy.image().pixel(1, 1), qRgb(11, 11, 1));
  EXPECT_EQ(copy.image().pixel(9, 9), qRgb(255, 255, 255));
  EXPECT_FALSE(copy.hasMask());
  // A selection off the picture gives nothing.
  EXPECT_TRUE(PictureEdits::copySelection(document, {rectangle(true, 60, 60, 70, 70)}).isNull());
}

TEST(PictureEditsTest, DoubledMakesTwoByTwoBlocks) {
  const Picture picture = TestSupport::makePicture(3, 2, [](int x, int y) { return qRgb(x, y, 0); });
  const Picture twice = PictureEdits::doubled(picture);
  ASSERT_EQ(twice.size(), QSize(6, 4));
  EXPECT_EQ(twice.image().pixel(5, 3), qRgb(2, 1, 0));
  EXPECT_EQ(twice.image().pixel(4, 2), qRgb(2, 1, 0));
  EXPECT_EQ(twice.image().pixel(1, 0), qRgb(0, 0, 0));
}

}  // namespace
