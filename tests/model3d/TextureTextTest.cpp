/*
 * Pins, byte for byte, the text that pictures and colours are turned into. A picture becomes a
 * header (width, height, bytes per row, depth, format) and then lines of hex pixels, each ended by
 * a carriage return; PackTexture puts these between an opening line and a closing bracket. Colours
 * are checked both ways, from channel to decimal number and back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "model3d/TextureText.h"
#include "support/TestSupport.h"

using namespace TextureText;

TEST(TextureText, Rgb32BodyOfTwoByTwoPicture) {
  const QRgb colours[2][2] = {{0x0a0b0c, 0xff0000}, {0x00ff00, 0x0000ff}};
  Picture picture = TestSupport::makePicture(2, 2, [&](int x, int y) { return colours[y][x]; });
  EXPECT_EQ(PixMapBody(picture),
            QByteArray("2 2 8 32 RGB32 BigEndian BigEndian\r"
                       "0x000A0B0C\r0x00FF0000\r0x0000FF00\r0x000000FF\r"));
}

TEST(TextureText, Rgb16LineOfEightWhitePixels) {
  Picture white(8, 1);
  // White is 31 in each of three 5-bit channels, which makes 0x7FFF with the top bit clear. Eight
  // pixels share a line and take 8 x 2 = 16 bytes, the third number of the header.
  EXPECT_EQ(PackTexture(white, 16, -1),
            QByteArray("PixmapTexture (\r8 1 16 16 RGB16 BigEndian BigEndian\r"
                       "0x7FFF7FFF7FFF7FFF7FFF7FFF7FFF7FFF\r)"));
  EXPECT_EQ(PackTexture(white, 24, 0), PackTexture(white, 16, 0)) << "any depth but 32 is RGB16";
}

TEST(TextureText, Argb32LineCarriesItsAlpha) {
  Picture picture = TestSupport::makePicture(4, 1, [](int x, int) { return x == 0 ? 0x000000u : 0x123456u; });
  // An alpha of 5 must come out as 05, since a single digit would shift every digit after it.
  const struct {
    int alpha;
    const char* line;
  } cases[] = {
      {255, "0xFF000000FF123456FF123456FF123456\r"},
      {5, "0x05000000051234560512345605123456\r"},
      {0, "0x00000000001234560012345600123456\r"},
  };
  for (const auto& c : cases) {
    const QByteArray text = PackTexture(picture, 32, c.alpha);
    const QByteArray expectedStart = "PixmapTexture (\r4 1 16 32 ARGB32 BigEndian BigEndian\r";
    ASSERT_TRUE(text.startsWith(expectedStart)) << c.alpha;
    EXPECT_EQ(text.mid(expectedStart.size()), QByteArray(c.line) + ')') << c.alpha;
  }
}

TEST(TextureText, EmptyPictureGivesHeaderAndBracket) {
  EXPECT_EQ(PackTexture(Picture(), 32, 255), QByteArray("PixmapTexture (\r0 0 0 32 ARGB32 BigEndian BigEndian\r)"));
}

TEST(TextureText, Rgb16WidthNotAMultipleOfEightKeepsRowsExact) {
  // 10 x 2: each row is one group of 8 and one of 2; no pixel of another row
  // or outside the picture is written.
  Picture picture = TestSupport::makePicture(10, 2, [](int x, int y) { return y == 0 ? 0xffffffu : (x == 9 ? 0xf8f8f8u : 0); });
  const QByteArray text = PackTexture(picture, 16, 0);
  const QList<QByteArray> lines = text.split('\r');
  ASSERT_EQ(lines.size(), 7);  // opening, header, 2 x 2 groups, ")"
  EXPECT_EQ(lines[2], "0x" + QByteArray("7FFF").repeated(8));
  EXPECT_EQ(lines[3], "0x7FFF7FFF");
  EXPECT_EQ(lines[4], "0x" + QByteArray("0000").repeated(8));
  // 0xF8 is 248, and 248 / 8 = 31, so the last pixel reads 7FFF like full white: the low three
  // bits of a channel are dropped.
  EXPECT_EQ(lines[5], "0x00007FFF");
  EXPECT_EQ(lines[6], ")");
}

TEST(TextureText, PackColorOfPureRedAndEveryChannelRoundTrips) {
  EXPECT_EQ(PackColor(qRgb(255, 0, 0)), "DiffuseColor ( 1 0 0)");
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German));  // a decimal comma must never appear
  // One channel step is 1/255, about 0.0039, so numbers cut to two decimals could not bring all
  // 256 values back.
  for (int channel = 0; channel <= 255; ++channel) {
    const QString text = PackColor(qRgb(channel, 255 - channel, channel / 2));
    const QStringList numbers = text.mid(text.indexOf('(') + 1).chopped(1).trimmed().split(' ');
    ASSERT_EQ(numbers.size(), 3) << text.toStdString();
    int back[3];
    for (int i = 0; i < 3; ++i) {
      bool ok = false;
      const double value = numbers[i].toDouble(&ok);
      ASSERT_TRUE(ok) << text.toStdString();
      back[i] = ColorChannelFromNumber(value);
    }
    EXPECT_EQ(back[0], channel);
    EXPECT_EQ(back[1], 255 - channel);
    EXPECT_EQ(back[2], channel / 2);
  }
  QLocale::setDefault(previous);
  // Numbers outside 0 to 1 are clamped; 1.5 times 255 would otherwise be about 382.
  EXPECT_EQ(ColorChannelFromNumber(1.5), 255);
  EXPECT_EQ(ColorChannelFromNumber(-0.2), 0);
}

TEST(TextureText, PadMe) {
  EXPECT_EQ(PadMe("A"), "0A");
  EXPECT_EQ(PadMe(""), "");
  EXPECT_EQ(PadMe("FF"), "FF");
}
