// The Miscellaneous filters (code 7).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "ConvertTestSupport.h"

using namespace ConvertTest;

namespace {

// Runs the filters on small synthetic pictures and compares the result with literal values or with
// the formula worked out again in the test. A filter reads one picture and writes into a second
// one that starts as a copy, so a pixel it does not write can be recognised by its old colour. Two
// tests go through a shared table of filters and check what they have in common: staying inside
// the box, and stopping when asked. The remaining tests take one filter at a time, with tiny
// pictures for arithmetic done by hand and wide noise pictures for the formula at many positions.
Picture singlePixel(int width, int height, QPoint at, QRgb colour, QRgb background = 0) {
  return TestSupport::makePicture(width, height, [=](int x, int y) { return QPoint(x, y) == at ? colour : background; });
}

using BoxEffect = std::function<bool(const Picture&, Picture&, const QRect&, EffectRun&)>;

// Pairs a label with a filter call in one common signature. The label is more than trace text: the
// box test compares it with "diffuse" to exempt that entry, so renaming the entry would bring the
// exemption to an end.
struct NamedEffect {
  const char* name;
  BoxEffect effect;
};

// Each lambda fixes the settings its filter needs, so the loops can treat all entries alike. An
// entry must keep its writes inside the box. Mosaic could not join on those terms, since it paints
// whole blocks that may reach past the box.
const NamedEffect kBoxEffects[] = {
    {"blur", [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return blur(a, b, box, run); }},
    {"sharpen", [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return sharpen(a, b, box, run); }},
    {"neon", [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return neonEdges(a, b, box, run); }},
    {"diffuse",
     [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return diffuse(a, b, box, {3, 3, 5}, run); }},
    {"invert", [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return invert(a, b, box, run); }},
    {"greyscale",
     [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return greyscale(a, b, box, run); }},
    {"fill",
     [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) { return fill(a, b, box, {0x123456, 60}, run); }},
    {"gradient",
     [](const Picture& a, Picture& b, const QRect& box, EffectRun& run) {
       // The last flag picks the direction: false runs the gradient across the columns, true down
       // the rows.
       return gradientFill(a, b, box, {0xff0000, 0x0000ff, 80, false}, run);
     }},
};

}  // namespace

// Outside the box B must still equal A, even where the box hangs over the picture's edge; inside,
// a change is demanded only where the filter is bound to make one.
TEST(Filters, ChangeOnlyPixelsInsideTheBox) {
  const Picture A = distinctPicture(9, 7);
  // The four boxes lie inside, over the top-left edge, over the bottom-right edge, and on a single
  // pixel. QRect(-3, -2, 6, 5) spans columns -3 .. 2 and rows -2 .. 2, so only the 3 x 3 corner of
  // the picture is in play.
  for (const QRect& box : {QRect(2, 1, 4, 3), QRect(-3, -2, 6, 5), QRect(5, 4, 10, 10), QRect(3, 3, 1, 1)}) {
    for (const NamedEffect& effect : kBoxEffects) {
      SCOPED_TRACE(effect.name);
      Picture B = A.copy();
      EffectRun run;
      EXPECT_TRUE(effect.effect(A, B, box, run));
      bool changedInside = false;
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
          if (!box.contains(x, y)) {
            ASSERT_EQ(colourAt(B, x, y), colourAt(A, x, y)) << x << "," << y;
          }
          // Only pixels inside the box can set this, because the assertion above ends the test at
          // the first changed pixel outside.
          changedInside |= colourAt(B, x, y) != colourAt(A, x, y);
        }
      // A one-pixel box is all border to sharpen and neon, which then change nothing, so only
      // boxes with an interior are held to this. Diffuse is exempt because a random draw may
      // return a pixel's own colour.
      if (box.width() > 2 && box.height() > 2 && QString(effect.name) != "diffuse") {
        EXPECT_TRUE(changedInside);
      }
    }
  }
}

// A stopped filter must return false and leave the later rows alone. The check begins at row 4, so
// it makes no demand on what rows 0 to 3 hold after the stop.
TEST(Filters, StopAtTheRowWhereExitNowRises) {
  const Picture A = distinctPicture(6, 8);
  for (const NamedEffect& effect : kBoxEffects) {
    SCOPED_TRACE(effect.name);
    StoppingRun stopping(2);
    Picture B = A.copy();
    EXPECT_FALSE(effect.effect(A, B, A.rect(), stopping.run));
    // Sharpen starts one row down; the rows after the stop stay as they were.
    for (int y = 4; y < 8; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(colourAt(B, x, y), colourAt(A, x, y)) << x << "," << y;
  }
}

// The mean adds 4, half the divisor, before the integer division by 9. The white pixel sits off
// the middle, so a result shifted by one pixel in either direction would light the wrong 3 x 3
// area.
TEST(Blur, RoundedMeanAtItsOwnCentreWithEdgesRepeated) {
  // One white pixel at (1, 1): every pixel whose 3 x 3 window holds it
  // reads (255 + 4) / 9 = 28, the rest stay black; no shift, both ways.
  const Picture A = singlePixel(5, 5, {1, 1}, grey(255));
  Picture B = A.copy();
  EffectRun run;
  blur(A, B, A.rect(), run);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(colourAt(B, x, y), grey(x <= 2 && y <= 2 ? 28 : 0)) << x << "," << y;

  // The corner pixel's window repeats the edges: (0, 0) counts four times.
  const Picture corner = singlePixel(3, 3, {0, 0}, rgb(90, 9, 0));
  Picture blurred = corner.copy();
  // At (0, 0) the offsets -1 and 0 both clamp to 0 on each axis, so the corner is read 2 x 2 = 4
  // times: 4 * 90 = 360 for red and 4 * 9 = 36 for green.
  blur(corner, blurred, corner.rect(), run);
  EXPECT_EQ(colourAt(blurred, 0, 0), rgb(40, 4, 0));  // (360 + 4) / 9, (36 + 4) / 9
  EXPECT_EQ(colourAt(blurred, 1, 1), rgb(10, 1, 0));  // (90 + 4) / 9, (9 + 4) / 9
  // The window of (2, 2) clamps to columns and rows 1 .. 2 and never reaches the coloured corner.
  EXPECT_EQ(colourAt(blurred, 2, 2), grey(0));
}

// Rounding must not make flat areas drift: nine equal values c give (9c + 4) / 9 = c, for example
// 1804 / 9 = 200. The second half shows that the box limits what is written, not what is read.
TEST(Blur, UniformAreaStaysAndTheWholeBoxIsBlurredWithOutsideNeighbours) {
  const Picture uniform = uniformPicture(6, 5, rgb(200, 1, 255));
  Picture B = uniform.copy();
  EffectRun run;
  blur(uniform, B, uniform.rect(), run);
  EXPECT_EQ(B, uniform);

  // Box (2, 2) .. (3, 3) beside a white pixel at (1, 1) outside it: only
  // (2, 2) sees it.
  const Picture A = singlePixel(6, 6, {1, 1}, grey(255));
  Picture C = A.copy();
  blur(A, C, QRect(2, 2, 2, 2), run);
  // The window of (2, 2) starts at (1, 1), outside the box, and still counts the white pixel. That
  // of (3, 2) starts one column later and misses it.
  EXPECT_EQ(colourAt(C, 2, 2), grey(28));
  EXPECT_EQ(colourAt(C, 3, 2), grey(0));
  EXPECT_EQ(colourAt(C, 1, 1), grey(255));
}

// A repeatable noise source: the same seed gives the same picture. The state is an unsigned 32-bit
// number that wraps round, and the colour comes from its upper 24 bits, as the low bits of such a
// generator repeat after short cycles.
Picture noisePicture(int width, int height, quint32 seed) {
  return TestSupport::makePicture(width, height, [&](int, int) {
    seed = seed * 1664525u + 1013904223u;
    return QRgb(seed >> 8) & 0xffffffu;
  });
}

// Wide enough for the vectorised paths, against the formulas pixel by pixel.
TEST(Blur, WidePictureMatchesTheFormulaAtEveryPixel) {
  // The odd width leaves a remainder after blocks of any even size, so the end of a row is tested
  // as well as its blocks.
  const Picture A = noisePicture(41, 7, 5);
  Picture B = A.copy();
  EffectRun run;
  // The box covers rows 1 .. 5 of 0 .. 6, so the rows above and below are read as real neighbours,
  // while the full width forces the left and right edges to repeat.
  blur(A, B, QRect(0, 1, 41, 5), run);
  for (int y = 1; y <= 5; ++y)
    for (int x = 0; x < 41; ++x) {
      auto channel = [&](int shift) {
        int sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i)
            sum += (A.row(std::clamp(y + j, 0, 6))[std::clamp(x + i, 0, 40)] >> shift) & 0xff;
        return (sum + 4) / 9;
      };
      ASSERT_EQ(colourAt(B, x, y), rgb(channel(16), channel(8), channel(0))) << x << "," << y;
    }
}

TEST(Sharpen, WidePictureMatchesTheFormulaAtEveryPixel) {
  const Picture A = noisePicture(43, 5, 8);
  Picture B = A.copy();
  EffectRun run;
  sharpen(A, B, A.rect(), run);
  // The loops leave out the outermost rows and columns: the border of the box keeps its colours
  // and does not follow the formula.
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 42; ++x) {
      auto channel = [&](int shift) {
        const int here = (A.row(y)[x] >> shift) & 0xff, upperLeft = (A.row(y - 1)[x - 1] >> shift) & 0xff;
        // The conversion to int cuts the fraction off, and clamping comes after it. A pixel of 102
        // beside 100 gives 102.7 and so 102, where rounding would give 103.
        return std::clamp(int(here + 0.35 * (here - upperLeft)), 0, 255);
      };
      ASSERT_EQ(colourAt(B, x, y), rgb(channel(16), channel(8), channel(0))) << x << "," << y;
    }
}

// In a 3 x 3 picture only the middle pixel is interior, and its upper-left neighbour is (0, 0).
// Green is 0 on both sides and must stay 0, which shows that the channels do not mix.
TEST(Sharpen, PushesEachPixelAwayFromItsUpperLeftNeighbour) {
  struct Case {
    int here, upperLeft, expected;
  };
  // Worked through: 200 + 0.35 * 100 = 235 and 100 - 35 = 65; 255 beside 0 gives 344 and clamps to
  // 255, 0 beside 255 falls below zero and clamps to 0; equal values stay.
  const Case cases[] = {{200, 100, 235}, {100, 200, 65}, {255, 0, 255}, {0, 255, 0},
                        {77, 77, 77},    {10, 30, 3},    {120, 100, 127}};
  for (const Case& c : cases) {
    const Picture A = TestSupport::makePicture(3, 3, [&](int x, int y) {
      return x == 1 && y == 1 ? rgb(c.here, 0, c.here) : rgb(c.upperLeft, 0, c.upperLeft);
    });
    Picture B = A.copy();
    EffectRun run;
    sharpen(A, B, A.rect(), run);
    EXPECT_EQ(colourAt(B, 1, 1), rgb(c.expected, 0, c.expected)) << c.here << " beside " << c.upperLeft;
    for (int y = 0; y < 3; ++y)  // the ring keeps its colours
      for (int x = 0; x < 3; ++x)
        if (x != 1 || y != 1) {
          EXPECT_EQ(colourAt(B, x, y), colourAt(A, x, y));
        }
  }
}

// Both columns of the box are its left and right border, so no interior column is left, however
// tall the box is.
TEST(Sharpen, BoxTwoPixelsWideChangesNothing) {
  const Picture A = distinctPicture(6, 6);
  Picture B = A.copy();
  EffectRun run;
  sharpen(A, B, QRect(1, 1, 2, 5), run);
  EXPECT_EQ(B, A);
}

// The corner form of QRect includes both points, so this box has rows 0 .. 5 on a picture with
// rows 0 .. 4. Its bottom border falls outside the picture, which makes row 4 an interior row;
// with A.rect() that row would keep its colours.
TEST(Sharpen, BoxOnePastThePictureSharpensItsLastRow) {
  const Picture A = distinctPicture(6, 5);
  Picture B = A.copy();
  EffectRun run;
  sharpen(A, B, QRect(QPoint(0, 0), QPoint(5, 5)), run);
  for (int x = 1; x < 5; ++x) {
    auto channel = [&](int shift) {
      const int here = (A.row(4)[x] >> shift) & 0xff, upperLeft = (A.row(3)[x - 1] >> shift) & 0xff;
      return std::clamp(int(here + 0.35 * (here - upperLeft)), 0, 255);
    };
    EXPECT_EQ(colourAt(B, x, 4), rgb(channel(16), channel(8), channel(0))) << x;
  }
  EXPECT_EQ(colourAt(B, 5, 4), colourAt(A, 5, 4));  // the box's right column is its ring
}

// With the box reaching past the picture, the last real row and column are no longer its border
// and must be computed. At (3, 0) the missing right neighbour counts as 0, so the difference
// across is the pixel's own level.
TEST(NeonEdges, NeighboursPastThePictureReadBlack) {
  const Picture A = distinctPicture(4, 3);
  Picture B = A.copy();
  EffectRun run;
  // One row past the bottom and two columns past the right edge.
  neonEdges(A, B, QRect(QPoint(0, 0), QPoint(5, 3)), run);
  auto channel = [&](int x, int y, int shift) {
    // Only the upper limits need a test: the formula looks right and down, so its coordinates
    // never fall below 0.
    auto level = [&](int px, int py) { return px < 4 && py < 3 ? int((A.row(py)[px] >> shift) & 0xff) : 0; };
    const int here = level(x, y), across = here - level(x + 1, y), down = here - level(x, y + 1);
    return std::min(255, int(std::sqrt(2.0 * (across * across + down * down))));
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(colourAt(B, x, y), rgb(channel(x, y, 16), channel(x, y, 8), channel(x, y, 0))) << x << "," << y;
}

// The strength is sqrt(2 * (across^2 + down^2)), cut to an integer and capped at 255. Differences
// of 3 and 4 give sqrt(50) = 7, a single 10 gives sqrt(200) = 14, and 255 gives 360, capped.
TEST(NeonEdges, StrengthOfTheChangeRightAndDown) {
  struct Case {
    int here, right, below, expected;
  };
  const Case cases[] = {{50, 50, 50, 0}, {50, 60, 50, 14}, {50, 51, 51, 2}, {0, 255, 0, 255}, {100, 97, 104, 7}};
  for (const Case& c : cases) {
    const Picture A = TestSupport::makePicture(2, 2, [&](int x, int y) {
      // The pixel at (1, 1) takes the right-hand level, which has no effect on the result: (0, 0)
      // looks only at its direct right and lower neighbours.
      const int level = x == 1 ? c.right : y == 1 ? c.below : c.here;
      return rgb(level, 0, 0);
    });
    Picture B = A.copy();
    EffectRun run;
    neonEdges(A, B, A.rect(), run);
    EXPECT_EQ(colourAt(B, 0, 0), rgb(c.expected, 0, 0)) << c.here << " " << c.right << " " << c.below;
    EXPECT_EQ(colourAt(B, 1, 0), colourAt(A, 1, 0));  // right column and bottom row keep theirs
    EXPECT_EQ(colourAt(B, 0, 1), colourAt(A, 0, 1));
  }
}

TEST(NeonEdges, WidePictureMatchesTheFormulaAtEveryPixel) {
  quint32 noise = 99;
  const Picture A = TestSupport::makePicture(37, 6, [&](int, int) {
    noise = noise * 1664525u + 1013904223u;
    return QRgb(noise >> 8) & 0xffffffu;
  });
  Picture B = A.copy();
  EffectRun run;
  // The box spans columns 1 .. 35 and rows 0 .. 5. Its last column and last row keep their
  // colours, so the comparison ends at column 34 and row 4.
  neonEdges(A, B, QRect(1, 0, 35, 6), run);
  for (int y = 0; y < 5; ++y)
    for (int x = 1; x < 35; ++x) {
      auto channel = [&](int shift) {
        const int here = (A.row(y)[x] >> shift) & 0xff, right = (A.row(y)[x + 1] >> shift) & 0xff,
                  below = (A.row(y + 1)[x] >> shift) & 0xff;
        const double e = 2.0 * ((here - right) * (here - right) + (here - below) * (here - below));
        return std::min(255, int(std::pow(e, 0.5)));
      };
      ASSERT_EQ(colourAt(B, x, y), rgb(channel(16), channel(8), channel(0))) << x << "," << y;
    }
}

// The right-hand block is flat and must keep its 90, so any leak between neighbouring blocks would
// show in one of the two means.
TEST(Mosaic, PaintsEachBlockInItsMeanColour) {
  // Block (0..2, 0..2) with reds 0 .. 8: 36 / 9 = 4.
  const Picture A = TestSupport::makePicture(6, 3, [](int x, int y) { return rgb(x < 3 ? y * 3 + x : 90, 30, 0); });
  Picture B = A.copy();
  EffectRun run;
  mosaic(A, B, A.rect(), {3, 3}, run);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(colourAt(B, x, y), rgb(x < 3 ? 4 : 90, 30, 0));
}

TEST(Mosaic, BlockPartlyOutsideThePictureIsAveragedOverItsInside) {
  // Red = 10x + y on a picture 5 x 4, blocks of 3 x 3 from the corner. Only
  // the first block lies wholly inside; the others are averaged over the
  // pixels they have (a division by 9 would give 24, 4 and 8):
  //   (0..2, 0..2): 99 / 9 = 11      (3..4, 0..2): 216 / 6 = 36
  //   (0..2, 3):    39 / 3 = 13      (3..4, 3):     76 / 2 = 38
  const Picture A = TestSupport::makePicture(5, 4, [](int x, int y) { return rgb(10 * x + y, 0, 0); });
  Picture B = A.copy();
  EffectRun run;
  mosaic(A, B, A.rect(), {3, 3}, run);
  // Dividing a coordinate by 3 gives its block index only because the box, and with it the first
  // block, starts at (0, 0).
  const int means[2][2] = {{11, 36}, {13, 38}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(colourAt(B, x, y), rgb(means[y / 3][x / 3], 0, 0)) << x << "," << y;
}

// Blocks are counted from the corner of the box, not from that of the picture. The mean 148 / 8 =
// 18.5 is cut to 18, unlike the blur, which rounds.
TEST(Mosaic, BoxNarrowerThanABlockPaintsOneWholeBlock) {
  // A one-pixel box at (2, 1) with blocks of 4 x 2 paints the block
  // (2..5, 1..2); red = x + 10y there sums to 54 + 94 = 148, / 8 = 18.
  const Picture A = TestSupport::makePicture(8, 4, [](int x, int y) { return rgb(x + 10 * y, 50, 7); });
  Picture B = A.copy();
  EffectRun run;
  mosaic(A, B, QRect(2, 1, 1, 1), {4, 2}, run);
  const QRect block(2, 1, 4, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(colourAt(B, x, y), block.contains(x, y) ? rgb(18, 50, 7) : colourAt(A, x, y)) << x << "," << y;
}

TEST(Diffuse, EveryPixelComesFromItsAllowedNeighbourhood) {
  const int width = 12, height = 9;
  // Colour = position, so every output names its source.
  const Picture A = TestSupport::makePicture(width, height, [](int x, int y) { return rgb(x, y, 7); });
  // The last spread is larger than the picture, so many draws point outside it; the checks must
  // hold for those as well.
  for (auto [spreadX, spreadY] : {std::pair{2, 2}, std::pair{5, 1}, std::pair{25, 25}}) {
    Picture B = A.copy();
    EffectRun run;
    diffuse(A, B, A.rect(), {spreadX, spreadY, 20261217}, run);  // a fixed seed: the run is repeatable
    std::set<std::pair<int, int>> movesSeen;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Red and green of an output pixel are the column and row it was taken from, so
        // subtracting the pixel's own position gives the move that was drawn.
        const int dx = PixelMath::red(B.row(y)[x]) - x, dy = PixelMath::green(B.row(y)[x]) - y;
        // Moves go right and down only, from 0 up to and including the spread.
        ASSERT_TRUE(dx >= 0 && dx <= spreadX && dy >= 0 && dy <= spreadY) << x << "," << y;
        movesSeen.insert({dx, dy});
      }
    // Guards against a filter that copies the picture or shifts it by one fixed offset, either of
    // which would pass the range check with few distinct moves.
    EXPECT_GT(movesSeen.size(), 3u);
    // From the bottom-right corner any move but (0, 0) leaves the picture, so this pixel must keep
    // its colour whatever is drawn.
    EXPECT_EQ(colourAt(B, width - 1, height - 1), colourAt(A, width - 1, height - 1));
  }
}

TEST(Diffuse, DrawsLeavingThePictureKeepTheOwnColour) {
  // On a 2 x 2 picture with spread 25 a draw stays inside for at most 4 of
  // the 26 x 26 offsets, so over 50 runs the three pixels that can change
  // keep their own colour nearly every time (0.4 changes expected). A draw
  // clamped to the picture's edge, or wrapped round it, would change most.
  const Picture A = distinctPicture(2, 2);
  int kept = 0, draws = 0;
  for (quint64 seed = 1; seed <= 50; ++seed) {
    Picture B = A.copy();
    EffectRun run;
    diffuse(A, B, A.rect(), {25, 25, seed}, run);
    // Pixel (1, 1) is left out of the count because it cannot change. Of 676 offsets, three can
    // change (0, 0) and one each the other two, so 50 runs give 50 * 5 / 676, about 0.4.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
      ++draws;
      kept += colourAt(B, x, y) == colourAt(A, x, y);
    }
    EXPECT_EQ(colourAt(B, 1, 1), colourAt(A, 1, 1));
  }
  // With 150 draws at least 145 must be kept, well clear of the expected number of changes.
  EXPECT_GE(kept, draws - 5);
}

TEST(PointFilters, InvertAndGreyscaleOfSinglePixels) {
  struct Case {
    QRgb from, inverted, greyed;
  };
  // Greyscale takes the largest channel, not a weighted sum: (200, 50, 10) becomes 200, and pure
  // blue becomes white. Invert is 255 - c for each channel.
  const Case cases[] = {{rgb(0, 128, 255), rgb(255, 127, 0), grey(255)},
                        {rgb(200, 50, 10), rgb(55, 205, 245), grey(200)},
                        {rgb(0, 0, 255), rgb(255, 255, 0), grey(255)},
                        {grey(77), grey(178), grey(77)}};
  for (const Case& c : cases) {
    const Picture A = uniformPicture(1, 1, c.from);
    Picture inverted = A.copy(), greyed = A.copy();
    EffectRun run;
    invert(A, inverted, A.rect(), run);
    greyscale(A, greyed, A.rect(), run);
    EXPECT_EQ(colourAt(inverted, 0, 0), c.inverted);
    EXPECT_EQ(colourAt(greyed, 0, 0), c.greyed);
  }
  const Picture wide = distinctPicture(13, 3);
  Picture greyed = wide.copy();
  EffectRun wideRun;
  greyscale(wide, greyed, wide.rect(), wideRun);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 13; ++x) {
      const quint32 p = wide.row(y)[x];
      ASSERT_EQ(colourAt(greyed, x, y), grey(std::max({PixelMath::red(p), PixelMath::green(p), PixelMath::blue(p)})));
    }

  const Picture A = distinctPicture(5, 4);
  Picture once = A.copy(), twice = A.copy();
  EffectRun run;
  invert(A, once, A.rect(), run);
  invert(once, twice, A.rect(), run);
  EXPECT_EQ(twice, A);
}

// A mask level states how much of the picture is kept: 0 gives the pure colour, 255 the untouched
// picture. At level 127 blue becomes 250 * 127 / 255 = 124.5, rounded to 125.
TEST(Fill, LaysTheColourOverTheWholeBoxAtItsOpacity) {
  struct Case {
    int opacity;
    QRgb expected;  // colour (200, 100, 0) over (0, 100, 250)
  };
  // Mask levels 0, 255 and 127 (50 %): round((c * 128 + a * 127) / 255).
  const Case cases[] = {{100, rgb(200, 100, 0)}, {0, rgb(0, 100, 250)}, {50, rgb(100, 100, 125)}};
  for (const Case& c : cases) {
    const Picture A = uniformPicture(5, 5, rgb(0, 100, 250));
    Picture B = A.copy();
    EffectRun run;
    fill(A, B, QRect(QPoint(1, 1), QPoint(3, 2)), {rgb(200, 100, 0), c.opacity}, run);
    EXPECT_EQ(colourAt(B, 1, 1), c.expected) << c.opacity;
    EXPECT_EQ(colourAt(B, 3, 2), c.expected) << "the box's right column and bottom row are filled too";
    EXPECT_EQ(colourAt(B, 4, 2), rgb(0, 100, 250));
    EXPECT_EQ(colourAt(B, 3, 3), rgb(0, 100, 250));
  }
  // Half of 255 is 127.5 and is cut to 127, which is why the 50 % case weighs the colour with 128.
  EXPECT_EQ(PixelMath::maskLevelForOpacity(50), 127);
}

// The row mix (four pixels at a time, then one by one) against the formula
// for every mask level, over a row whose pairs of channel values run from
// 0 to 255 in both orders, with a colour per pixel and one for the row.
TEST(Fill, RowMixMatchesTheFormulaAtEveryMaskLevel) {
  // 259 is 64 groups of four and three single pixels, and it exceeds 256, so i % 256 takes each
  // channel value.
  constexpr int kCount = 259;  // not a multiple of four: the last pixels go one by one
  std::vector<quint32> bottom(kCount), top(kCount), mixed(kCount);
  for (int i = 0; i < kCount; ++i) {
    bottom[i] = 0xff000000u | rgb(i % 256, 255 - i % 256, (i * 97) % 256);
    top[i] = rgb(255 - i % 256, i % 256, (i * 31 + 7) % 256);
  }
  for (unsigned level = 0; level <= 255; ++level) {
    // The colour is passed as a function of the index, so one routine serves both a row of
    // colours, as here, and a single colour, as in the second call.
    PixelMath::mixRowThroughMask(bottom.data(), mixed.data(), kCount, [&](int i) { return top[i]; }, level);
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(mixed[i], PixelMath::mixThroughMask(top[i], bottom[i], level)) << "level " << level << " at " << i;
    PixelMath::mixRowThroughMask(bottom.data(), mixed.data(), kCount, [](int) { return rgb(200, 3, 129); }, level);
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(mixed[i], PixelMath::mixThroughMask(rgb(200, 3, 129), bottom[i], level)) << "level " << level << " at " << i;
  }
}

// At row y the colour is start + (end - start) * y / 100 whatever the box: row 25 gives red 150
// and blue 25, row 99 gives 2 and 99.
TEST(GradientFill, ColourOfARowIsMeasuredOverTheWholePicture) {
  const Picture A = uniformPicture(4, 100, grey(50));
  const GradientSettings settings{rgb(200, 0, 0), rgb(0, 0, 100), 100, true};
  // The one-row box at row 25 is the telling case: a gradient measured over the box would give it
  // the start colour. The middle box lacks column 0 and serves only the check that (3, 99) stays
  // grey.
  for (const QRect& box : {A.rect(), QRect(1, 20, 2, 10), QRect(0, 25, 1, 1)}) {
    Picture B = A.copy();
    EffectRun run;
    gradientFill(A, B, box, settings, run);
    if (box.contains(0, 25)) {
      EXPECT_EQ(colourAt(B, 0, 25), rgb(150, 0, 25));
    }
    if (box.contains(0, 0)) {
      EXPECT_EQ(colourAt(B, 0, 0), rgb(200, 0, 0));
    }
    EXPECT_EQ(colourAt(B, 3, 99), box.contains(3, 99) ? rgb(2, 0, 99) : grey(50));
  }
}

TEST(GradientFill, OpacityDirectionAndRange) {
  const Picture A = distinctPicture(400, 3);
  EffectRun run;
  Picture unchanged = A.copy();
  gradientFill(A, unchanged, A.rect(), {rgb(10, 200, 30), rgb(250, 20, 90), 0, false}, run);
  EXPECT_EQ(unchanged, A);

  Picture across = A.copy();
  gradientFill(A, across, A.rect(), {rgb(10, 200, 30), rgb(250, 20, 90), 100, false}, run);
  for (int x = 0; x < 400; ++x) {
    const quint32 p = across.row(1)[x];
    ASSERT_EQ(p, across.row(0)[x]);
    // Red rises and green falls along the row; neither may pass its end values, as an overflow or
    // a wrong sign would make it do.
    ASSERT_TRUE(PixelMath::red(p) >= 10 && PixelMath::red(p) <= 250);
    ASSERT_TRUE(PixelMath::green(p) >= 20 && PixelMath::green(p) <= 200);
  }
  EXPECT_EQ(colourAt(across, 0, 0), rgb(10, 200, 30));
  // Column 399 of 400 stops one step short of the end: red is 10 + 240 * 399 / 400 = 249.4, cut to
  // 249, and blue 89.85, cut to 89.
  EXPECT_EQ(colourAt(across, 399, 0), rgb(249, 20, 89));  // close to the end colour only at the right edge

  Picture same = A.copy();
  gradientFill(A, same, QRect(5, 0, 3, 2), {rgb(1, 2, 3), rgb(1, 2, 3), 100, true}, run);
  EXPECT_EQ(colourAt(same, 6, 1), rgb(1, 2, 3));
}
