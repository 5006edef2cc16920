// The glasses and emboss effects (codes 0, 1, 2, 5, 15).
#include <gtest/gtest.h>

#include <functional>

#include "ConvertTestSupport.h"

using namespace ConvertTest;
using PixelMath::blue;
using PixelMath::green;
using PixelMath::red;

namespace {

// Checks the effects that build a pixel from two sources: the same picture at an offset, a second
// frame, or the same picture shifted by an amount read from a depth map. Each test runs an effect
// from A into a separate B and compares the result with channel rules written out again in the
// test. The offset effects share one table of rules and one of box placements, which are tried in
// all combinations. The depth map is tested with small hand-traced maps first, then against a
// plain pixel-by-pixel version over many sizes and depths.
struct ShiftedCase {
  const char* name;
  std::function<bool(const Picture&, Picture&, const QRect&, int, int, EffectRun&)> effect;
  std::function<QRgb(quint32 a, quint32 b)> expected;  // a = A(t - s), b = A(t)
};

// Each entry holds the effect and, apart from it, the rule for one pixel. The first lambda only
// brings the settings into the common signature; the second must not call the effect, or the
// comparison would prove nothing.
const ShiftedCase kShiftedCases[] = {
    {"red/cyan",
     [](const Picture& a, Picture& b, const QRect& box, int dx, int dy, EffectRun& run) {
       return anaglyph(a, b, box, {dx, dy, false}, run);
     },
     [](quint32 a, quint32 b) { return rgb(red(a), green(b), blue(b)); }},
    {"yellow/blue",
     [](const Picture& a, Picture& b, const QRect& box, int dx, int dy, EffectRun& run) {
       return anaglyph(a, b, box, {dx, dy, true}, run);
     },
     [](quint32 a, quint32 b) { return rgb(red(a), green(a), blue(b)); }},
    {"faux 3D",
     [](const Picture& a, Picture& b, const QRect& box, int dx, int dy, EffectRun& run) {
       return fauxThreeD(a, b, box, {dx, dy}, run);
     },
     [](quint32 a, quint32 b) { return rgb(red(a), 0, blue(b)); }},
    {"emboss",
     [](const Picture& a, Picture& b, const QRect& box, int dx, int dy, EffectRun& run) {
       return emboss(a, b, box, {dx, dy}, run);
     },
     [](quint32 a, quint32 b) {
       // The difference is centred on 128 and clamped, so equal levels give mid-grey and a
       // difference outside -128 .. 127 saturates.
       auto channel = [](int x, int y) { return std::clamp(x - y + 128, 0, 255); };
       return rgb(channel(red(a), red(b)), channel(green(a), green(b)), channel(blue(a), blue(b)));
     }},
};

// The offset leads from the source pixel to the one written: the pixel at t takes its partner from
// t minus (dx, dy).
struct Placement {
  QRect box;
  int dx, dy;
};

// Boxes inside, across and past the picture's edges, offsets of both signs.
const Placement kPlacements[] = {
    {QRect(0, 0, 9, 6), 3, 0},    {QRect(0, 0, 9, 6), 0, 2},   {QRect(1, 1, 5, 3), 2, 1},
    {QRect(0, 0, 9, 6), -3, -1},  {QRect(-4, -3, 20, 12), 4, 3}, {QRect(-4, -3, 20, 12), -10, -10},
    {QRect(6, 2, 10, 10), 10, 10}, {QRect(0, 0, 9, 6), 0, 0},
};

}  // namespace

// Every written pixel t mixes A(t - s) and A(t); t - s must lie in the box
// and in the picture, t in the picture; everything else keeps its colour.
TEST(ShiftedPairEffects, MixEachPixelWithItsShiftedPartnerInsideThePicture) {
  // Distinct colours let a wrong partner show up as a wrong colour. The offsets of 10 exceed both
  // sides of this 9 x 6 picture, so those placements write nothing, and the effect must still
  // return true.
  const Picture A = distinctPicture(9, 6);
  for (const ShiftedCase& effect : kShiftedCases) {
    for (const Placement& place : kPlacements) {
      SCOPED_TRACE(testing::Message() << effect.name << " box " << place.box.x() << "," << place.box.y() << " "
                                      << place.box.width() << "x" << place.box.height() << " offset "
                                      << place.dx << "," << place.dy);
      Picture B = A.copy();
      EffectRun run;
      EXPECT_TRUE(effect.effect(A, B, place.box, place.dx, place.dy, run));
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
          const QPoint from(x - place.dx, y - place.dy);
          // The box limits the source, not the target. Box (1, 1) 5 x 3 with offset (2, 1) writes
          // columns 3 .. 7 and rows 2 .. 4, partly outside the box, while its own column 1 stays
          // as it was.
          const bool written = place.box.contains(from) && A.rect().contains(from);
          // The conditional keeps the lookup valid: the partner is read only once it is known to
          // lie in the picture.
          const QRgb expected =
              written ? effect.expected(A.row(from.y())[from.x()], A.row(y)[x]) : colourAt(A, x, y);
          ASSERT_EQ(colourAt(B, x, y), expected) << "at " << x << "," << y;
        }
    }
  }
}

TEST(Emboss, FlatAreaBecomesMidGreyAndEdgesClamp) {
  struct Case {
    QRgb shiftedFrom, here, expected;
  };
  const Case cases[] = {
      {rgb(90, 40, 200), rgb(90, 40, 200), grey(128)},
      {grey(255), grey(0), grey(255)},  // 383 clamped
      {grey(0), grey(255), grey(0)},    // -127 clamped
      {rgb(100, 0, 0), rgb(50, 0, 0), rgb(178, 128, 128)},
  };
  for (const Case& c : cases) {
    // With offset (1, 0) the left pixel is the source for the right one. The left pixel's own
    // source would be column -1, so it must keep its colour.
    const Picture A = TestSupport::makePicture(2, 1, [&](int x, int) { return x == 0 ? c.shiftedFrom : c.here; });
    Picture B = A.copy();
    EffectRun run;
    emboss(A, B, A.rect(), {1, 0}, run);
    EXPECT_EQ(colourAt(B, 1, 0), c.expected);
    EXPECT_EQ(colourAt(B, 0, 0), c.shiftedFrom);
  }
}

// Only the odd columns are compared. Their left neighbour is the even pixel with the same i, so
// red is i - y + 128, green y - i + 128 and blue 255 - 2i + 128, each clamped; i = 255, y = 0
// gives 255, 0, 0.
TEST(Emboss, EveryPairOfChannelValues) {
  // Pixel (2i, y) is (i, y, 255 - i) and (2i + 1, y) is (y, i, i): with the
  // offset (1, 0) red and green meet every pair of values.
  const Picture A = TestSupport::makePicture(512, 256, [](int x, int y) {
    const int i = x / 2;
    return x % 2 == 0 ? rgb(i, y, 255 - i) : rgb(y, i, i);
  });
  Picture B = A.copy();
  EffectRun run;
  emboss(A, B, A.rect(), {1, 0}, run);
  for (int y = 0; y < 256; ++y)
    for (int i = 0; i < 256; ++i) {
      auto channel = [](int a, int b) { return std::clamp(a - b + 128, 0, 255); };
      ASSERT_EQ(colourAt(B, 2 * i + 1, y), rgb(channel(i, y), channel(y, i), channel(255 - i, i))) << i << "," << y;
    }
}

// The flag also changes which frame gives what: red/cyan takes red from the first frame and the
// rest from the second, yellow/blue takes blue from the first and the rest from the second.
TEST(TwoFrame, MixesTheFramesInPlace) {
  const Picture A = distinctPicture(6, 4);
  const Picture second = TestSupport::makePicture(6, 4, [](int x, int y) { return rgb(200 - x, 100 + y, 50 + x + y); });
  for (bool yellowBlue : {false, true}) {
    Picture B = A.copy();
    EffectRun run;
    EXPECT_TRUE(twoFrameAnaglyph(A, B, QRect(1, 1, 4, 2), {second, 0, 0, yellowBlue}, run));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const quint32 a = A.row(y)[x], b = second.row(y)[x];
        QRgb expected = colourAt(A, x, y);
        if (QRect(1, 1, 4, 2).contains(x, y))
          expected = yellowBlue ? rgb(red(b), green(b), blue(a)) : rgb(red(a), green(b), blue(b));
        ASSERT_EQ(colourAt(B, x, y), expected) << x << "," << y << " yellow/blue " << yellowBlue;
      }
  }
}

// The second frame is black, so a mixed pixel keeps only its red and is easy to tell from an
// untouched one. Offset -2 leaves columns 0 and 1 without a partner; a 3 x 2 frame reaches only
// columns 0 .. 2 and rows 0 .. 1.
TEST(TwoFrame, NegativeOffsetLeavesTheFirstColumnsAndAnotherSizeOnlyItsOverlap) {
  const Picture A = distinctPicture(6, 3);
  Picture B = A.copy();
  EffectRun run;
  twoFrameAnaglyph(A, B, A.rect(), {uniformPicture(6, 3, grey(0)), -2, 0, false}, run);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(colourAt(B, x, y), x < 2 ? colourAt(A, x, y) : rgb(red(A.row(y)[x]), 0, 0));

  Picture C = A.copy();
  twoFrameAnaglyph(A, C, A.rect(), {uniformPicture(3, 2, grey(0)), 0, 0, false}, run);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(colourAt(C, x, y), x < 3 && y < 2 ? rgb(red(A.row(y)[x]), 0, 0) : colourAt(A, x, y));
}

// From -2 * depth to 1 there are 2 * depth + 1 steps over the 255 levels. At depth 7 that is 15
// steps of 17 levels, so grey 16 still gives -14 and grey 17 gives -13.
TEST(DepthMap, OffsetRunsFromMinusTwiceTheDepthForBlackUpToOneForWhite) {
  EXPECT_EQ(depthOffset(0, 7), -14);
  EXPECT_EQ(depthOffset(255, 7), 1);
  EXPECT_EQ(depthOffset(17, 7), -13);
  EXPECT_EQ(depthOffset(16, 7), -14);
  EXPECT_EQ(depthOffset(0, 1), -2);
  EXPECT_EQ(depthOffset(255, 1), 1);
  // A lighter map pixel must never shift further left than a darker one, at any of the ten depths.
  for (int depth = 1; depth <= 10; ++depth)
    for (int grey = 1; grey < 256; ++grey) ASSERT_GE(depthOffset(grey, depth), depthOffset(grey - 1, depth));
}

TEST(DepthMap, BlackMapShiftsEveryColumnFourteenLeftAndNeverWritesOutside) {
  const Picture A = distinctPicture(20, 2);
  for (bool yellowBlue : {false, true}) {
    Picture B = A.copy();
    EffectRun run;
    EXPECT_TRUE(depthMapAnaglyph(A, B, A.rect(), {uniformPicture(20, 2, grey(0)), 7, 0, 0, yellowBlue}, run));
    for (int y = 0; y < 2; ++y)
      for (int t = 0; t < 20; ++t) {
        // Columns 14 .. 19 land on 0 .. 5, and the other sources leave the picture. For t of 6 and
        // more the index falls back to t just to stay within the row; that value is not used.
        const quint32 a = A.row(y)[t + 14 < 20 ? t + 14 : t], b = A.row(y)[t];
        QRgb expected = colourAt(A, t, y);
        if (t < 6) expected = yellowBlue ? rgb(red(b), green(b), blue(a)) : rgb(red(a), green(b), blue(b));
        ASSERT_EQ(colourAt(B, t, y), expected) << t << "," << y;
      }
  }
}

// A 2 x 1 map (black, white) stretched over 8 columns at depth 1: columns
// 0 .. 3 shift by -2, columns 4 .. 7 by +1; targets outside are skipped.
TEST(DepthMap, MapOfAnotherSizeIsStretchedToThePicture) {
  const Picture A = distinctPicture(8, 3);
  const Picture map = TestSupport::makePicture(2, 1, [](int x, int) { return x == 0 ? grey(0) : grey(255); });
  Picture B = A.copy();
  EffectRun run;
  depthMapAnaglyph(A, B, A.rect(), {map, 1, 0, 0, false}, run);
  // Columns 0 and 1 would go to -2 and -1, and column 7 to 8, so they are dropped. Nothing lands
  // on 2 .. 4, which lie between the part moving left and the part moving right and keep their
  // colours.
  const int sourceOf[8] = {2, 3, -1, -1, -1, 4, 5, 6};  // which column wrote each target
  for (int y = 0; y < 3; ++y)
    for (int t = 0; t < 8; ++t) {
      const int x = sourceOf[t];
      const QRgb expected =
          x < 0 ? colourAt(A, t, y) : rgb(red(A.row(y)[x]), green(A.row(y)[t]), blue(A.row(y)[t]));
      EXPECT_EQ(colourAt(B, t, y), expected) << t << "," << y;
    }
}

// Columns are handled from left to right and a later write replaces an earlier one, so on column 1
// the source 3 replaces the source 0. Columns 3 and 4 are reached by none.
TEST(DepthMap, RightMostSourceWinsWhereOffsetsFall) {
  // At depth 1 white shifts by +1 and black by -2: columns 0 and 3 both
  // reach column 1, column 4 would leave the picture.
  const Picture A = distinctPicture(5, 1);
  const Picture map = TestSupport::makePicture(5, 1, [](int x, int) { return x <= 1 || x == 4 ? grey(255) : grey(0); });
  Picture B = A.copy();
  EffectRun run;
  depthMapAnaglyph(A, B, A.rect(), {map, 1, 0, 0, false}, run);
  // Green and blue come from A at the target, not from what an earlier write left in B, so a
  // column hit twice mixes only the last source with the original.
  auto mixed = [&](int from, int to) { return rgb(red(A.row(0)[from]), green(A.row(0)[to]), blue(A.row(0)[to])); };
  EXPECT_EQ(colourAt(B, 0, 0), mixed(2, 0));
  EXPECT_EQ(colourAt(B, 1, 0), mixed(3, 1));
  EXPECT_EQ(colourAt(B, 2, 0), mixed(1, 2));
  EXPECT_EQ(colourAt(B, 3, 0), colourAt(A, 3, 0));
  EXPECT_EQ(colourAt(B, 4, 0), colourAt(A, 4, 0));
}

// The row passes (shifts of whole rows, the scatter into a row of slots, the
// mix) against the formula applied one pixel at a time, on rows wide enough
// for the block loops and their tails. The map takes every channel sum
// 0 .. 765 across its first row, and B starts unlike A, so pixels that no
// column reaches must keep B's colour.
namespace {

// The reference for the row passes. It starts from B, walks x upwards so that the right-most
// source wins, and takes both colours from A. A negative offset moves the first row or column
// inwards, -2 starting at 2; a positive one changes nothing here.
Picture depthMapOneByOne(const Picture& A, const Picture& B, const QRect& box, const DepthMapSettings& settings) {
  Picture result = B.copy();
  const Picture& map = settings.depthMap;
  const int width = A.Width(), height = A.Height();
  // Marks the channel taken from the shifted source, blue for yellow/blue and red otherwise; the
  // remaining two come from the target's own pixel.
  const quint32 fromFirst = settings.yellowBlue ? 0x000000ffu : 0x00ff0000u;
  for (int y = std::max({box.top(), 0, -settings.yOffset}); y <= std::min(box.bottom(), height - 1); ++y)
    for (int x = std::max({box.left(), 0, -settings.xOffset}); x <= std::min(box.right(), width - 1); ++x) {
      // Samples the map at pixel centres. For a map 2 wide over 8 columns, x = 3 gives 7 * 2 / 16
      // = 0 and x = 4 gives 18 / 16 = 1; with equal sizes the index is x itself.
      const quint32 p = map.row((2 * y + 1) * map.Height() / (2 * height))[(2 * x + 1) * map.Width() / (2 * width)];
      const int t = x + depthOffset((red(p) + green(p) + blue(p)) / 3, settings.depth);
      if (t < 0 || t >= width) continue;
      result.row(y)[t] = 0xff000000u | (A.row(y)[x] & fromFirst) | (A.row(y)[t] & ~fromFirst & 0x00ffffffu);
    }
  return result;
}

Picture everySumMap(int width, int height) {
  return TestSupport::makePicture(width, height, [](int x, int y) {
    // 7 and 766 share no factor, which is why the steps of 7 along row 0 repeat no sum before x =
    // 766.
    const int sum = (x * 7 + y * 331) % 766;  // row 0: x = 0 .. 765 hits every sum once
    // Fills one channel after another up to 255: a sum of 600 becomes 255, 255, 90. The next line
    // swaps the channels about by position, which leaves the sum, and so the depth, unchanged.
    const int r = std::min(sum, 255), g = std::min(sum - r, 255), b = sum - r - g;
    return (x + y) % 3 == 0 ? rgb(r, g, b) : (x + y) % 3 == 1 ? rgb(g, b, r) : rgb(b, r, g);
  });
}

}  // namespace

TEST(DepthMap, RowPassesMatchTheFormulaPixelByPixel) {
  struct Case {
    QSize picture;
    Picture map;
    QRect box;
    int dx, dy;
  };
  const Case cases[] = {
      {{766, 3}, everySumMap(766, 3), QRect(0, 0, 766, 3), 0, 0},
      {{53, 9}, everySumMap(53, 9), QRect(0, 0, 53, 9), 0, 0},
      {{53, 9}, everySumMap(53, 9), QRect(5, 2, 40, 5), 3, 1},  // box inside: targets fall left of it
      {{53, 9}, uniformPicture(53, 9, grey(255)), QRect(5, 2, 40, 5), 0, 0},  // and one right of it
      {{53, 9}, everySumMap(53, 9), QRect(-7, -3, 80, 20), -6, -2},
      {{61, 7}, everySumMap(17, 3), QRect(0, 0, 61, 7), 0, 0},   // map stretched, rows repeat
      {{40, 6}, everySumMap(97, 13), QRect(3, 1, 33, 4), 2, 0},  // map shrunk
  };
  for (const Case& c : cases) {
    const Picture A = distinctPicture(c.picture.width(), c.picture.height());
    // B differs from A so that a pixel wrongly copied from A, where no column lands, does not pass
    // for one left alone.
    const Picture B = TestSupport::makePicture(c.picture.width(), c.picture.height(),
                                               [](int x, int y) { return rgb(255 - x % 256, x * y % 256, 3 * y); });
    const Picture& map = c.map;
    for (int depth = 1; depth <= 10; ++depth)
      for (bool yellowBlue : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " map " << map.Width()
                                        << "x" << map.Height() << " box " << c.box.x() << "," << c.box.y()
                                        << " depth " << depth << " yellow/blue " << yellowBlue);
        const DepthMapSettings settings{map, depth, c.dx, c.dy, yellowBlue};
        // A fresh copy for each depth and colour mode, since the effect writes into it and pixels
        // left by an earlier run would spoil the comparison.
        Picture result = B.copy();
        EffectRun run;
        EXPECT_TRUE(depthMapAnaglyph(A, result, c.box, settings, run));
        const Picture expected = depthMapOneByOne(A, B, c.box, settings);
        for (int y = 0; y < c.picture.height(); ++y)
          for (int x = 0; x < c.picture.width(); ++x)
            ASSERT_EQ(result.row(y)[x], expected.row(y)[x]) << "at " << x << "," << y;
      }
  }
}
