// The pattern tiles without a window: the three generators, the well's
// squeeze, and the "Stereo2" preferences with their fallbacks.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "app/iniClass.h"
#include "stereo/PatternTile.h"
#include "support/TestSupport.h"

namespace {

// The top byte, alpha, is masked off, so the sets compare equal to plain literals such as 0x336699
// whatever alpha the tile's pixels carry.
std::set<QRgb> coloursOf(const Picture& picture) {
  std::set<QRgb> colours;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) colours.insert(picture.row(y)[x] & 0xffffffu);
  return colours;
}

class Stereo2Preferences : public testing::Test {
protected:
  // Must stay above ini: members are built in declaration order and ini's path comes from this
  // folder. Each test gets a new folder, so no preference is stored when it starts.
  QTemporaryDir folder;
  iniClass ini{folder.filePath("Voxtrope.ini")};
};

}  // namespace

// White is listed twice among three entries, so a draw by entry makes a third of the pixels black:
// about 1728 of 72 * 72 = 5184. The 0.03 tolerance allows some 155 pixels either way, and the seed
// is fixed.
TEST(PatternTile, ColourTilesDrawOnlyTheGivenColoursAtEqualChance) {
  PatternTile::Random random(1);
  const Picture tile = PatternTile::colourTile({0x000000, 0xffffff, 0xffffff}, random);
  ASSERT_EQ(tile.size(), QSize(72, 72));
  int black = 0;
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 72; ++x) black += (tile.row(y)[x] & 0xffffffu) == 0;
  EXPECT_EQ(coloursOf(tile), (std::set<QRgb>{0x000000, 0xffffff}));
  EXPECT_NEAR(black / (72.0 * 72.0), 1.0 / 3.0, 0.03);

  const std::vector<QRgb> six{0x112233, 0x445566, 0x778899, 0xaabbcc, 0xddeeff, 0x010203};
  // Set equality works both ways: it fails on a stray colour and on a listed one that was never
  // drawn.
  EXPECT_EQ(coloursOf(PatternTile::colourTile(six, random)), std::set<QRgb>(six.begin(), six.end()));
  EXPECT_EQ(coloursOf(PatternTile::colourTile({0x336699, 0x336699, 0x336699}, random)), std::set<QRgb>{0x336699});
}

TEST(PatternTile, RandomStaticKeepsEachChannelInItsModesRange) {
  std::set<int> modes;
  // The seeds must between them bring up each of the modes 1 to 4, or the check on the collected
  // modes after the loop fails.
  for (std::uint32_t seed = 0; seed < 24; ++seed) {
    PatternTile::Random random(seed);
    int mode = 0;
    const Picture tile = PatternTile::randomStaticTile(random, &mode);
    ASSERT_EQ(tile.size(), QSize(72, 72));
    modes.insert(mode);
    const PatternTile::StaticRanges range = PatternTile::staticRanges(mode);
    int lowest[3] = {255, 255, 255}, highest[3] = {0, 0, 0};
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 72; ++x) {
        const QRgb pixel = tile.row(y)[x];
        const int channel[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        for (int c = 0; c < 3; ++c) {
          lowest[c] = std::min(lowest[c], channel[c]);
          highest[c] = std::max(highest[c], channel[c]);
        }
      }
    // The limits are inclusive, and a tile need not reach them.
    EXPECT_GE(lowest[0], range.redLow);
    EXPECT_LE(highest[0], range.redHigh);
    EXPECT_GE(lowest[1], range.greenLow);
    EXPECT_LE(highest[1], range.greenHigh);
    EXPECT_GE(lowest[2], range.blueLow);
    EXPECT_LE(highest[2], range.blueHigh);
  }
  EXPECT_EQ(modes, (std::set<int>{1, 2, 3, 4}));
  // The loop takes its limits from staticRanges itself, so it can't notice a changed table; mode 1
  // is therefore pinned to literal numbers.
  const PatternTile::StaticRanges first = PatternTile::staticRanges(1);
  EXPECT_EQ(std::tie(first.redLow, first.redHigh, first.greenLow, first.greenHigh, first.blueLow, first.blueHigh),
            std::make_tuple(0, 255, 90, 160, 90, 170));
}

TEST(PatternTile, FractalCountsStepsUntilTheValueBeforeTheLastLeavesRadiusTwo) {
  EXPECT_EQ(PatternTile::fractalCount(0.0, 0.0), 80);   // -1, 1, 1, ... never leaves
  EXPECT_EQ(PatternTile::fractalCount(-2.0, 2.0), 3);   // -1, -1 + 2i, -5 - 2i
  // Here the values run -1, 3 - 2i, 7 - 14i. The second already has size 3.6, but it is tested
  // only once the third has been counted, hence 3 and not 2.
  EXPECT_EQ(PatternTile::fractalCount(2.0, -2.0), 3);
  PatternTile::Random first(4), second(5);
  const Picture a = PatternTile::fractalTile(first), b = PatternTile::fractalTile(second);
  EXPECT_EQ(a.size(), QSize(72, 72));
  EXPECT_NE(a, b);
  // Guards against a flat or nearly flat tile, which two differing seeds alone would not rule out.
  EXPECT_GT(coloursOf(a).size(), 4u);
}

TEST(PatternTile, TheWellSqueezesEachSideToSeventyTwo) {
  const Picture wide = TestSupport::makePicture(200, 50, [](int x, int) { return x < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
  const Picture tile = PatternTile::wellTile(wide);
  ASSERT_EQ(tile.size(), QSize(72, 50));
  // Squeezed, not cropped: both halves are there.
  EXPECT_EQ(tile.row(25)[5] & 0xffffffu, 0xff0000u);
  // Column 66 of 72 comes from about column 183 of 200, well inside the blue half; a crop to the
  // first 72 columns would be red here. Both samples stay away from the colour change near column
  // 36, where scaling may blend.
  EXPECT_EQ(tile.row(25)[66] & 0xffffffu, 0x0000ffu);
  const Picture small = TestSupport::makePicture(40, 30, [](int x, int y) { return qRgb(x, y, 9); });
  // Sides already within 72 are left alone, so a small picture comes back pixel for pixel, and a
  // null one stays null.
  EXPECT_EQ(PatternTile::wellTile(small), small);
  EXPECT_TRUE(PatternTile::wellTile(Picture()).isNull());
}

TEST_F(Stereo2Preferences, MissingValuesGiveBlackThenWhiteAndThreeColours) {
  const PatternTile::Stereo2 values = PatternTile::readStereo2(ini);
  EXPECT_EQ(values.colours[0], qRgb(0, 0, 0));
  for (int i = 1; i < 6; ++i) EXPECT_EQ(values.colours[i], qRgb(255, 255, 255));
  EXPECT_EQ(values.numberRow, 0);
}

TEST_F(Stereo2Preferences, StoredValuesAreReadAndInvalidOnesKeepTheirDefault) {
  struct Case {
    const char* stored;
    QRgb colour;  // as read into swatch 1 (default white)
  };
  // Swatch 1 is used because its white default differs from the black that "0" must give. Seven
  // digits still parse and keep the low 24 bits: 1FF8000 becomes FF8000. Nineteen digits exceed 64
  // bits and fall back to white, as do a prefix, a sign or an inner space.
  for (const Case& c : {Case{"FF8000", qRgb(255, 128, 0)}, Case{"ff8000", qRgb(255, 128, 0)}, Case{"0", qRgb(0, 0, 0)},
                        Case{"00000A", qRgb(0, 0, 10)}, Case{"1FF8000", qRgb(255, 128, 0)}, Case{"", qRgb(255, 255, 255)},
                        Case{"GG0000", qRgb(255, 255, 255)}, Case{"0x12", qRgb(255, 255, 255)},
                        Case{"12 34", qRgb(255, 255, 255)}, Case{"-5", qRgb(255, 255, 255)},
                        Case{"123456789ABCDEF0123", qRgb(255, 255, 255)}}) {
    ini.SetPreference("Stereo2", "Color1", c.stored);
    EXPECT_EQ(PatternTile::readStereo2(ini).colours[1], c.colour) << c.stored;
  }
  struct Row {
    const char* stored;
    int row;
  };
  // Rows 0 to 3 are accepted. "4" follows a valid "2", so its 0 shows that the fallback is the
  // default, not the row read before.
  for (const Row& r : {Row{"3", 3}, Row{"0", 0}, Row{"2", 2}, Row{"4", 0}, Row{"-1", 0}, Row{"two", 0}, Row{"", 0}}) {
    ini.SetPreference("Stereo2", "NumOfColors", r.stored);
    EXPECT_EQ(PatternTile::readStereo2(ini).numberRow, r.row) << r.stored;
  }
}

TEST_F(Stereo2Preferences, WrittenValuesReadBackAsHexadecimalWithoutLeadingZeros) {
  PatternTile::Stereo2 values;
  values.colours = {qRgb(0, 0, 0), qRgb(255, 128, 0), qRgb(0, 0, 10), qRgb(1, 2, 3), qRgb(255, 255, 255), qRgb(9, 9, 9)};
  values.numberRow = 2;
  PatternTile::writeStereo2(ini, values);
  QString stored;
  ini.GetPreference("Stereo2", "Color0", stored);
  // The stored text is checked as well as the round trip, which would also pass with another
  // notation. "0" for opaque black shows that alpha is not written.
  EXPECT_EQ(stored, "0");
  ini.GetPreference("Stereo2", "Color1", stored);
  EXPECT_EQ(stored, "FF8000");
  ini.GetPreference("Stereo2", "Color2", stored);
  EXPECT_EQ(stored, "A");
  ini.GetPreference("Stereo2", "NumOfColors", stored);
  EXPECT_EQ(stored, "2");
  const PatternTile::Stereo2 back = PatternTile::readStereo2(ini);
  // Compares whole QRgb values, so reading must put back the full alpha that the text leaves out.
  EXPECT_EQ(back.colours, values.colours);
  EXPECT_EQ(back.numberRow, 2);
}
