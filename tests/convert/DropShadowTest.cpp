// The drop shadow (code 4).
#include <gtest/gtest.h>

#include "ConvertTestSupport.h"

using namespace ConvertTest;

namespace {

SelectionShape rectangleSelection(QSize size, const QRect& selected) {
  return {rectangleMask(size, selected), {SelectionClass(true, QPolygon(selected))}};
}

int level(const QImage& layer, int x, int y) { return layer.constScanLine(y)[x]; }

}  // namespace

// Defaults (opacity 75, angle 135, distance 5): step 32; the copies land at
// (3, 3) grey 225, (2, 2) grey 161 (k = 3 over k = 4), (1, 1) grey 129, and
// the copy at (0, 0) with the selection itself stays clear.
TEST(DropShadow, CopiesAtTheirDistancesAndGreysWithoutBlur) {
  const SelectionShape selection = rectangleSelection({20, 20}, QRect(5, 5, 5, 5));
  EffectRun run;
  const QImage layer = dropShadowLayer(selection, {75, 135, 5, 0, false}, run);
  EXPECT_EQ(level(layer, 7, 7), 255);
  EXPECT_EQ(level(layer, 10, 10), 129);
  EXPECT_EQ(level(layer, 11, 11), 161);
  EXPECT_EQ(level(layer, 12, 12), 225);
  EXPECT_EQ(level(layer, 13, 13), 255);
  EXPECT_EQ(level(layer, 4, 4), 255);
  EXPECT_EQ(level(layer, 10, 5), 255);  // (1, 1) copy starts at row 6
  EXPECT_EQ(level(layer, 10, 6), 129);
}

TEST(DropShadow, AngleCastsTheShadowAwayFromTheLightUsingPi) {
  struct Case {
    double angle;
    int dx, dy;  // direction of copy k = 1, 2, 3
  };
  // Opacity 75, distance 3: step 54, greys 117, 171, 225 for k = 1, 2, 3.
  const Case cases[] = {{90, 0, 1}, {180, 1, 0}, {0, -1, 0}, {270, 0, -1}};
  const SelectionShape selection = rectangleSelection({21, 21}, QRect(10, 10, 1, 1));
  for (const Case& c : cases) {
    EffectRun run;
    const QImage layer = dropShadowLayer(selection, {75, c.angle, 3, 0, false}, run);
    EXPECT_EQ(level(layer, 10, 10), 255);
    EXPECT_EQ(level(layer, 10 + c.dx, 10 + c.dy), 117) << c.angle;
    EXPECT_EQ(level(layer, 10 + 2 * c.dx, 10 + 2 * c.dy), 171) << c.angle;
    EXPECT_EQ(level(layer, 10 + 3 * c.dx, 10 + 3 * c.dy), 225) << c.angle;
    EXPECT_EQ(level(layer, 10 + 4 * c.dx, 10 + 4 * c.dy), 255) << c.angle;
  }
}

TEST(DropShadow, GreyRampFollowsOpacity) {
  const SelectionShape selection = rectangleSelection({30, 10}, QRect(2, 5, 1, 1));
  struct Case {
    int opacity;
    int greys[5];  // k = 1 .. 5 at angle 180: columns 3 .. 7
  };
  const Case cases[] = {{100, {45, 90, 135, 180, 225}}, {1, {221, 222, 223, 224, 225}}, {75, {97, 129, 161, 193, 225}}};
  for (const Case& c : cases) {
    EffectRun run;
    const QImage layer = dropShadowLayer(selection, {c.opacity, 180, 5, 0, false}, run);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(level(layer, 2 + k, 5), c.greys[k - 1]) << c.opacity << " k " << k;
  }
}

TEST(DropShadow, BlurIsARoundedMeanAtItsOwnCentre) {
  // A one-pixel selection at (10, 10), distance 1, angle 90: one shadow
  // pixel of grey 225 at (10, 11).
  const SelectionShape selection = rectangleSelection({21, 21}, QRect(10, 10, 1, 1));
  EffectRun run;
  const QImage sharp = dropShadowLayer(selection, {75, 90, 1, 0, false}, run);
  EXPECT_EQ(level(sharp, 10, 11), 225);

  // 3 x 3: (8 * 255 + 225 + 4) / 9 = 252 around (10, 11), no shift.
  const QImage three = dropShadowLayer(selection, {75, 90, 1, 2, false}, run);
  for (int y = 8; y <= 14; ++y)
    for (int x = 7; x <= 13; ++x)
      EXPECT_EQ(level(three, x, y), std::abs(x - 10) <= 1 && std::abs(y - 11) <= 1 ? 252 : 255) << x << "," << y;

  // Blur 1 is 2 x 2 reaching right and down: (3 * 255 + 225 + 2) / 4 = 248
  // at the four pixels whose window holds (10, 11).
  const QImage two = dropShadowLayer(selection, {75, 90, 1, 1, false}, run);
  for (int y = 9; y <= 12; ++y)
    for (int x = 8; x <= 11; ++x)
      EXPECT_EQ(level(two, x, y), (x == 9 || x == 10) && (y == 10 || y == 11) ? 248 : 255) << x << "," << y;

  // Blur 5 is 5 x 5: (24 * 255 + 225 + 12) / 25 = 254.
  const QImage five = dropShadowLayer(selection, {75, 90, 1, 5, false}, run);
  EXPECT_EQ(level(five, 12, 13), 254);
  EXPECT_EQ(level(five, 13, 13), 255);
}

TEST(DropShadow, PixelsWithoutShadowKeepTheirColoursExactly) {
  const Picture A = distinctPicture(24, 18);
  for (int blur = 0; blur <= 5; ++blur) {
    // Nothing selected: no shadow anywhere, at the edges neither.
    Picture B = A.copy();
    EffectRun run;
    EXPECT_TRUE(dropShadow(A, B, {rectangleMask(A.size(), QRect()), {}}, {75, 135, 5, blur, false}, run));
    EXPECT_EQ(B, A) << "blur " << blur;

    // A selection at the bottom-right corner: its shadow falls off the
    // picture, the rest stays exact (no dark band on the last column or rows).
    Picture C = A.copy();
    dropShadow(A, C, rectangleSelection(A.size(), QRect(18, 12, 6, 6)), {75, 135, 5, blur, false}, run);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(colourAt(C, x, y), colourAt(A, x, y)) << x << "," << y;
  }
}

TEST(DropShadow, DarkensThePictureThroughTheLayerOutsideTheSelection) {
  const Picture A = uniformPicture(20, 20, rgb(200, 100, 51));
  Picture B = A.copy();
  EffectRun run;
  dropShadow(A, B, rectangleSelection(A.size(), QRect(5, 5, 5, 5)), {75, 135, 5, 0, false}, run);
  EXPECT_EQ(colourAt(B, 7, 7), rgb(200, 100, 51));
  EXPECT_EQ(colourAt(B, 12, 12), rgb(176, 88, 45));  // round(c * 225 / 255)
  EXPECT_EQ(colourAt(B, 10, 10), rgb(101, 51, 26));  // round(c * 129 / 255)
}

TEST(DropShadow, BorderOutlinesOnlyTheAddingPolygons) {
  QImage mask = rectangleMask({20, 20}, QRect(2, 2, 10, 10));
  for (int y = 5; y < 8; ++y) std::fill_n(mask.scanLine(y) + 5, 3, uchar(255));
  const SelectionShape selection{
      mask, {SelectionClass(true, QPolygon(QRect(2, 2, 10, 10))), SelectionClass(false, QPolygon(QRect(5, 5, 3, 3)))}};
  EffectRun run;
  const QImage sharp = dropShadowLayer(selection, {75, 135, 5, 0, true}, run);
  EXPECT_EQ(level(sharp, 2, 2), 100);
  EXPECT_EQ(level(sharp, 12, 6), 100);  // a rectangle's polygon runs along x + width
  EXPECT_EQ(level(sharp, 7, 12), 100);
  EXPECT_EQ(level(sharp, 3, 3), 255);
  EXPECT_NE(level(sharp, 5, 5), 100);  // the hole gets shadow but no outline
  EXPECT_LT(level(sharp, 6, 6), 255);
  const QImage blurred = dropShadowLayer(selection, {75, 135, 5, 2, true}, run);
  EXPECT_EQ(level(blurred, 2, 2), (6 * 255 + 3 * 10 + 4) / 9);  // drawn in grey 10, then blurred
}

TEST(DropShadow, StopsWhenExitNowIsRaised) {
  const Picture A = distinctPicture(10, 10);
  Picture B = A.copy();
  std::atomic<bool> exitNow{true};
  EffectRun run;
  run.ExitNow = &exitNow;
  EXPECT_FALSE(dropShadow(A, B, rectangleSelection(A.size(), QRect(2, 2, 3, 3)), {}, run));
}
