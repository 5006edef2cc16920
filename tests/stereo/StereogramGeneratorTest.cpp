// The stereogram generator without a window: separations, depth indices,
// links, backgrounds (dots and tiles), the region's edges, cancel, and a
// stereogram read back the way a viewer's eyes do.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "stereo/StereogramGenerator.h"
#include "support/TestSupport.h"

namespace {

constexpr QRgb kBlack = 0xff000000u, kWhite = 0xffffffffu;

StereogramSettings dots(std::uint64_t seed = 7) {
  StereogramSettings settings;
  settings.seed = seed;
  return settings;
}

Picture uniform(int width, int height, QRgb colour) {
  return TestSupport::makePicture(width, height, [colour](int, int) { return colour; });
}

// A tile whose every pixel differs from its neighbours and is never white.
Picture distinctTile(int width, int height) {
  return TestSupport::makePicture(width, height, [](int x, int y) { return qRgb(x * 3 & 0xff, y * 5 & 0xff, 17 + (x * y) % 200); });
}

// The generator's stages by hand, the background kept aside.
struct Staged {
  Stereo stereo;
  Picture background;
  Picture result;
  Staged(const StereogramSettings& settings, const Picture& depth, QRect box) : stereo(settings) {
    EffectRun run;
    EXPECT_TRUE(stereo.InitializeStereo(depth, box.left(), box.right(), box.top(), box.bottom()));
    stereo.MakeSepTable();
    EXPECT_TRUE(settings.randomStatic ? stereo.genRandomDot(run) : stereo.TilePattern(run));
    background = stereo.picHiddenBG.copy();
    result = depth.copy();
    EXPECT_TRUE(stereo.GenStereogram(result, run));
  }
  QRgb out(int x, int y = 0) const { return result.row(y)[x]; }
  QRgb bg(int u, int v = 0) const { return background.row(v)[u]; }
};

}  // namespace

TEST(StereogramGenerator, SeparationTableSpansTheDepthRangeInWholeSteps) {
  struct Case {
    int min, max, far, at253, near;
  };
  for (const Case& c : {Case{8, 14, 90, 77, 76}, Case{1, 20, 105, 26, 25}, Case{16, 20, 105, 97, 97}}) {
    StereogramSettings settings;
    settings.minDistance = c.min;
    settings.maxDistance = c.max;
    Stereo stereo(settings);
    ASSERT_TRUE(stereo.InitializeStereo(uniform(4, 4, kBlack), 0, 3, 0, 3));
    EXPECT_EQ(stereo.max3DDepth, c.max * 72);
    EXPECT_EQ(stereo.min3DDepth, c.min * 72);
    EXPECT_EQ(stereo.obsDist, 1008);
    EXPECT_DOUBLE_EQ(stereo.eyeSep, 180.0);
    stereo.MakeSepTable();
    SCOPED_TRACE(testing::Message() << "Min " << c.min << " Max " << c.max);
    EXPECT_EQ(stereo.sepTable[0], c.far);
    EXPECT_EQ(stereo.sepTable[253], c.at253);
    EXPECT_EQ(stereo.sepTable[255], c.near);
    for (int i = 1; i < 256; ++i) EXPECT_LE(stereo.sepTable[i], stereo.sepTable[i - 1]);
  }
}

TEST(StereogramGenerator, DepthIndexIsTheProductOfTheChannels) {
  struct Case {
    QRgb colour;
    int index;
  };
  for (const Case& c : {Case{qRgb(255, 255, 255), 253}, Case{qRgb(200, 200, 200), 122}, Case{qRgb(128, 128, 128), 32},
                        Case{qRgb(255, 0, 0), 0}, Case{qRgb(0, 0, 0), 0}, Case{qRgb(0, 255, 255), 0},
                        Case{qRgb(255, 255, 0), 0}, Case{qRgb(255, 255, 1), 0}, Case{0x00ffffffu, 253},
                        Case{qRgb(255, 128, 64), 31}})
    EXPECT_EQ(Stereo::GetColorDepth(c.colour), c.index) << std::hex << c.colour;
}

TEST(StereogramGenerator, UniformWhiteDepthRepeatsEverySeventySevenPixelsFromTheRight) {
  const Staged s(dots(), uniform(200, 1, kWhite), QRect(0, 0, 200, 1));
  for (int c = 123; c <= 199; ++c) EXPECT_EQ(s.out(c), s.bg(c)) << c;
  for (int c = 0; c <= 122; ++c) EXPECT_EQ(s.out(c), s.out(c + 77)) << c;
  // A white pixel at x links x - 38 to x + 39.
  EXPECT_EQ(s.stereo.same[100 - 38], 100 + 39);
}

TEST(StereogramGenerator, LinksThatWouldLeaveTheRegionAreNotMade) {
  // Black asks for 90: x links x - 45 to x + 45, inside 50..149 only for
  // left ends 50..59.
  const Picture depth = uniform(200, 3, kBlack);
  const Staged s(dots(), depth, QRect(QPoint(50, 0), QPoint(149, 2)));
  for (int y = 0; y < 3; ++y) {
    for (int c = 50; c <= 59; ++c) EXPECT_EQ(s.out(c, y), s.out(c + 90, y));
    for (int c = 60; c <= 149; ++c) EXPECT_EQ(s.out(c, y), s.bg(c - 50, y)) << c;
    for (int c : {0, 49, 150, 199}) EXPECT_EQ(s.out(c, y), kBlack) << "outside the region";
  }
  // A region narrower than every separation in use is only background.
  const Staged narrow(dots(), depth, QRect(QPoint(10, 0), QPoint(60, 2)));
  for (int y = 0; y < 3; ++y)
    for (int c = 10; c <= 60; ++c) EXPECT_EQ(narrow.out(c, y), narrow.bg(c - 10, y));
}

TEST(StereogramGenerator, TheFirstPixelFromTheLeftKeepsAClaimedLeftEnd) {
  // Black pixel 107 and white pixel 100 both claim column 62.
  Picture depth = uniform(300, 1, kBlack);
  const Staged plain(dots(), depth, QRect(0, 0, 300, 1));
  EXPECT_EQ(plain.stereo.same[62], 152);
  depth.row(0)[100] = kWhite;
  const Staged claimed(dots(), depth, QRect(0, 0, 300, 1));
  EXPECT_EQ(claimed.stereo.same[62], 139);
  EXPECT_EQ(claimed.out(62), claimed.out(139));
}

TEST(StereogramGenerator, RandomDotsAreHalfEachColourAndNewEveryRun) {
  StereogramSettings settings;
  const Staged first(settings, uniform(300, 100, kBlack), QRect(0, 0, 300, 100));
  int black = 0;
  for (int v = 0; v < 100; ++v)
    for (int u = 0; u < 300; ++u) {
      const QRgb pixel = first.bg(u, v);
      ASSERT_TRUE(pixel == kBlack || pixel == kWhite);
      black += pixel == kBlack;
    }
  EXPECT_NEAR(black / 30000.0, 0.5, 0.03);
  const Staged second(settings, uniform(300, 100, kBlack), QRect(0, 0, 300, 100));
  EXPECT_NE(first.background, second.background);
  // A fixed seed repeats its dots.
  EXPECT_EQ(Staged(dots(3), uniform(50, 5, kBlack), QRect(0, 0, 50, 5)).background,
            Staged(dots(3), uniform(50, 5, kBlack), QRect(0, 0, 50, 5)).background);
}

TEST(StereogramGenerator, TilesAreDrawnFiveSmallerAndRepeatedEverySideLessSix) {
  struct Case {
    int width, height, periodX, periodY;
  };
  for (const Case& c : {Case{72, 72, 66, 66}, Case{40, 30, 34, 24}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    StereogramSettings settings;
    settings.randomStatic = false;
    settings.tile = distinctTile(c.width, c.height);
    const QRect box(QPoint(13, 7), QPoint(250, 180));
    const Staged s(settings, uniform(300, 200, kBlack), box);
    // The copies drawn one by one, as the loops over the region place them.
    Picture expected(300 + 80, 200 + 80);
    for (int y = box.top(); y <= box.bottom() + c.height - 5; y += c.height - 6)
      for (int x = box.left(); x <= box.right() + c.width - 5; x += c.width - 6)
        expected.drawPicture(settings.tile, QRect(x, y, c.width - 5, c.height - 5), settings.tile.rect());
    for (int v = 0; v < box.height(); ++v)
      for (int u = 0; u < box.width(); ++u)
        ASSERT_EQ(s.bg(u, v), expected.row(box.top() + v)[box.left() + u]) << u << ", " << v;
    EXPECT_EQ(s.bg(5, 9), s.bg(5 + c.periodX, 9 + c.periodY));
    EXPECT_NE(s.bg(5, 9), s.bg(5 + c.periodX - 1, 9));
  }
}

TEST(StereogramGenerator, TilesOfSixPixelsOrLessRepeatAtTheirOwnSize) {
  for (const QSize side : {QSize(6, 6), QSize(5, 3), QSize(1, 1), QSize(72, 4)}) {
    SCOPED_TRACE(testing::Message() << side.width() << " x " << side.height());
    StereogramSettings settings;
    settings.randomStatic = false;
    settings.tile = distinctTile(side.width(), side.height());
    const Staged s(settings, uniform(120, 50, kBlack), QRect(0, 0, 120, 50));
    const Stereo::TileAxis across = Stereo::tileAxis(side.width()), down = Stereo::tileAxis(side.height());
    EXPECT_GE(across.step, 1);
    EXPECT_GE(down.step, 1);
    for (int v = 0; v < 50; ++v)
      for (int u = 0; u < 120; ++u) {
        ASSERT_NE(s.bg(u, v), kWhite) << "uncovered at " << u << ", " << v;
        if (side.height() <= 6 && side.width() <= 6) {
          ASSERT_EQ(s.bg(u, v), settings.tile.row(v % side.height())[u % side.width()]);
        }
      }
  }
}

TEST(StereogramGenerator, ARegionOnePastThePictureReadsItsEdgeAndWritesInside) {
  // A depth picture with a raised square; the region ends one column and
  // one row past it.
  const Picture depth = TestSupport::makePicture(160, 40, [](int x, int y) {
    return x > 100 && y > 10 ? qRgb(255, 255, 255) : qRgb(x, 128, 200);
  });
  Picture destination = depth.copy();
  EffectRun run;
  ASSERT_EQ(makeStereogram(dots(), depth, destination, QRect(QPoint(0, 0), QPoint(160, 40)), run),
            StereogramEnding::Finished);
  ASSERT_EQ(destination.size(), depth.size());
  // The same run over the picture with its edge repeated once more.
  const Picture padded = TestSupport::makePicture(161, 41, [&](int x, int y) {
    return depth.row(std::min(y, 39))[std::min(x, 159)];
  });
  Picture reference = padded.copy();
  ASSERT_EQ(makeStereogram(dots(), padded, reference, QRect(QPoint(0, 0), QPoint(160, 40)), run),
            StereogramEnding::Finished);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(destination.row(y)[x], reference.row(y)[x]) << x << ", " << y;
}

TEST(StereogramGenerator, AViewerFindsTheSeparationTheDepthAsksFor) {
  // Far background, a near band in the middle.
  constexpr int kWidth = 420, kHeight = 12;
  const Picture depth = TestSupport::makePicture(kWidth, kHeight, [](int x, int) {
    return x >= 150 && x < 320 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  });
  Picture stereogram = depth.copy();
  EffectRun run;
  ASSERT_EQ(makeStereogram(dots(11), depth, stereogram, QRect(0, 0, kWidth, kHeight), run), StereogramEnding::Finished);
  Stereo table(dots());
  ASSERT_TRUE(table.InitializeStereo(depth, 0, 0, 0, 0));
  table.MakeSepTable();

  // The eyes fuse x - s\2 with x - s\2 + s: the separation found is the one
  // at which a window of pixels around x agrees.
  auto separationsAt = [&](int y, int x) {
    std::set<int> found;
    for (int s = table.sepTable[255]; s <= table.sepTable[0]; ++s) {
      bool agree = true;
      for (int k = -8; k <= 8 && agree; ++k) {
        const int left = x + k - s / 2;
        agree = stereogram.row(y)[left] == stereogram.row(y)[left + s];
      }
      if (agree) found.insert(s);
    }
    return found;
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 60; x <= 100; x += 4) EXPECT_EQ(separationsAt(y, x), std::set<int>{90}) << x << ", " << y;
    for (int x = 200; x <= 270; x += 5) EXPECT_EQ(separationsAt(y, x), std::set<int>{77}) << x << ", " << y;
  }
}

TEST(StereogramGenerator, EveryLinkedPairCarriesOneColour) {
  const Picture depth = TestSupport::makePicture(500, 1, [](int x, int) { return qRgb(x % 256, 255 - x % 200, 180); });
  const Staged s(dots(5), depth, QRect(0, 0, 500, 1));
  int links = 0;
  for (int x = 0; x < 500; ++x)
    if (s.stereo.same[x] != x) {
      ++links;
      EXPECT_GT(s.stereo.same[x], x);
      EXPECT_EQ(s.out(x), s.out(s.stereo.same[x]));
    }
  EXPECT_GT(links, 300);
}

TEST(StereogramGenerator, ProgressReachesItsMaximumAndAStopEndsWithinARow) {
  const Picture depth = uniform(100, 50, kBlack);
  Picture destination = depth.copy();
  int last = -1, maximum = 0;
  EffectRun run;
  run.progress = [&](int value, int max) {
    EXPECT_GE(value, last);
    last = value;
    maximum = max;
  };
  ASSERT_EQ(makeStereogram(dots(), depth, destination, QRect(0, 0, 100, 50), run), StereogramEnding::Finished);
  EXPECT_EQ(maximum, 2 * 50 + 20);
  EXPECT_EQ(last, maximum);

  std::atomic<bool> exitNow{false};
  EffectRun stopping;
  stopping.ExitNow = &exitNow;
  stopping.progress = [&](int value, int) {
    if (value > 20) exitNow = true;  // the first background row reported
  };
  Picture untouched = depth.copy();
  EXPECT_EQ(makeStereogram(dots(), depth, untouched, QRect(0, 0, 100, 50), stopping), StereogramEnding::Stopped);
  EXPECT_EQ(untouched, depth);
}

TEST(StereogramGenerator, ABufferThatCannotBeMadeStopsBeforeAnythingIsDrawn) {
  Stereo::bufferMaker = [](QSize) { return Picture(); };
  const Picture depth = uniform(40, 40, kWhite);
  Picture destination = depth.copy();
  EffectRun run;
  EXPECT_EQ(makeStereogram(dots(), depth, destination, QRect(0, 0, 40, 40), run), StereogramEnding::BuffersFailed);
  Stereo::bufferMaker = nullptr;
  EXPECT_EQ(destination, depth);
}
