#include <gtest/gtest.h>

#include "effects/GelButton.h"
#include "support/TestSupport.h"

namespace {

QRgb at(const Picture& picture, int x, int y) { return picture.row(y)[x] & 0xffffff; }

GelButtonSettings plain() {
  GelButtonSettings settings;
  settings.text.clear();  // key pixels without the caption over them
  return settings;
}

}  // namespace

TEST(GelButton, ChannelSumsClampAt255) {
  EXPECT_EQ(GelButton::Brighter(qRgb(24, 190, 12), 60) & 0xffffff, qRgb(84, 250, 72) & 0xffffff);
  EXPECT_EQ(GelButton::Brighter(qRgb(24, 190, 12), 100) & 0xffffff, qRgb(124, 255, 112) & 0xffffff);
}

// Expected colours worked out by hand. The shading row y of a button h high
// is grey g = int(255 (h - y) / h + intensity y / h) laid at 40 % over the
// layer below: c' = (102 g + 153 c + 127) / 255. For the defaults (100 x 25,
// body (24, 190, 12), lighting 40, band 8, intensity 153): the band row 4
// has g = int(214.2 + 24.48) = 238 over (64, 230, 52), giving
// (134, 233, 126); the body row 20 has g = int(51 + 122.4) = 173 over the
// body, giving (84, 183, 76).
TEST(GelButton, LayersAtKeyPixels) {
  struct Case {
    const char* name;
    void (*change)(GelButtonSettings&);
    QRgb band, body, hiliteRing;  // at the middle column: row band / 2, row height - 5, row 1
  };
  const Case cases[] = {
      {"defaults", [](GelButtonSettings&) {}, qRgb(134, 233, 126), qRgb(84, 183, 76), qRgb(84, 250, 72)},
      // Band row 2: g = int(234.6 + 12.24) = 246 over (84, 250, 72).
      {"lighting 60, size 4", [](GelButtonSettings& s) { s.lighting = 60; s.lightingSize = 4; },
       qRgb(149, 248, 142), qRgb(84, 183, 76), qRgb(84, 250, 72)},
      // g = int(214.2 + 0.16) = 214 and int(51 + 0.8) = 51.
      {"dark shading", [](GelButtonSettings& s) { s.shadowIntensity = 1; },
       qRgb(124, 224, 117), qRgb(35, 134, 28), qRgb(84, 250, 72)},
      // 200 x 60, body (200, 20, 20): band row 4 g = int(238 + 10.2) = 248
      // over (240, 60, 60); body row 55 g = int(21.25 + 140.25) = 161.
      {"big and red", [](GelButtonSettings& s) { s.width = 200; s.height = 60; s.colour = qRgb(200, 20, 20); s.hilite = 100; },
       qRgb(243, 135, 135), qRgb(184, 76, 76), qRgb(255, 120, 120)},
  };
  for (const Case& c : cases) {
    GelButtonSettings s = plain();
    c.change(s);
    const Picture button = GelButton::Render(s);
    ASSERT_EQ(button.Width(), s.width) << c.name;
    ASSERT_EQ(button.Height(), s.height) << c.name;
    const int mid = s.width / 2;
    EXPECT_EQ(at(button, mid, s.lightingSize / 2), c.band & 0xffffff) << c.name << ": light band";
    EXPECT_EQ(at(button, mid, s.height - 5), c.body & 0xffffff) << c.name << ": body";
    EXPECT_EQ(at(button, mid, 0), s.colour & 0xffffff) << c.name << ": outline";
    EXPECT_EQ(at(button, mid, 1), c.hiliteRing & 0xffffff) << c.name << ": hilite ring";
    EXPECT_EQ(button.mask().constScanLine(s.height - 5)[mid], 0) << c.name << ": opaque inside";
    EXPECT_EQ(button.mask().constScanLine(0)[0], 255) << c.name << ": corner outside the shape";
  }
}

TEST(GelButton, RadialShadingIsWhiteAtTheCentreAndDarkerOutward) {
  GelButtonSettings s = plain();
  s.shadowStyle = 1;
  s.lightingSize = 2;
  const Picture button = GelButton::Render(s);
  const QRgb centre = at(button, 50, 12), side = at(button, 10, 12);
  // The centre pixel lies in the smallest circle, step 1 of max(W, H) = 100:
  // g = int(252.45 + 1.53) = 253 over the body.
  EXPECT_EQ(centre, qRgb(116, 215, 108) & 0xffffff);
  EXPECT_LT(qGreen(side), qGreen(centre));
}

TEST(GelButton, OpacityDecidesHowMuchReachesThePicture) {
  const Picture picture = TestSupport::makePicture(120, 40, [](int x, int y) { return QRgb((x * 2) << 8 | y); });
  for (int opacity : {0, 128, 255}) {
    GelButtonSettings s = plain();
    s.opacity = opacity;
    const Picture button = GelButton::Render(s);
    Picture target = picture.copy();
    GelButton::DrawOnto(target, button, 10, 5);
    const QRgb below = picture.row(25)[60], top = at(button, 50, 20);
    auto mix = [&](int b, int t) { return (t * opacity + b * (255 - opacity) + 127) / 255; };
    const QRgb expected = qRgb(mix(qRed(below), qRed(top)), mix(qGreen(below), qGreen(top)), mix(qBlue(below), qBlue(top)));
    EXPECT_EQ(target.row(25)[60] & 0xffffff, expected & 0xffffff) << opacity;
    EXPECT_EQ(target.row(5)[10], picture.row(5)[10]) << "the rounded corner stays see-through";
    EXPECT_EQ(target.row(0)[0], picture.row(0)[0]) << "outside the button";
    if (opacity == 0) EXPECT_EQ(target, picture);
  }
}

TEST(GelButton, ButtonPastThePictureEdgeIsClipped) {
  // A 100 x 25 button at (30, 10) on a 50 x 20 picture: its part up to
  // column 19 and row 9 shows, the rest of the picture stays white.
  Picture target(50, 20);
  GelButtonSettings s = plain();
  const Picture button = GelButton::Render(s);
  GelButton::DrawOnto(target, button, 30, 10);
  ASSERT_EQ(target.size(), QSize(50, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool covered = x >= 30 && y >= 10 && button.mask().constScanLine(y - 10)[x - 30] == 0;
      ASSERT_EQ(at(target, x, y), covered ? at(button, x - 30, y - 10) : 0xffffffu) << x << "," << y;
    }
}

// The ink a caption adds to the plain button: its columns and rows.
QRect captionInk(const GelButtonSettings& settings) {
  GelButtonSettings bare = settings;
  bare.text.clear();
  const Picture with = GelButton::Render(settings), without = GelButton::Render(bare);
  QRect ink;
  for (int y = 0; y < with.Height(); ++y)
    for (int x = 0; x < with.Width(); ++x)
      if (at(with, x, y) != at(without, x, y)) ink |= QRect(x, y, 1, 1);
  return ink;
}

// "Button Text" in bold Arial or Liberation Sans (same widths) at 16 pixels
// is 5.555 em = 88.9 pixels wide: it starts at int((100 - 88.9) / 2) = 5,
// its ink at B's left bearing, column 7, and ends by column 93; the baseline
// is int((25 - 19) / 2 + 19 / 1.5) + 2 = 17, the capitals 11.5 high above
// it. DejaVu Sans Bold would be 106.8 wide and fill the button edge to edge.
// The shadow adds one column and one row.
TEST(GelButton, CaptionIsCentredInItsFontWithItsShadow) {
  GelButtonSettings s;
  s.textShadow = false;
  const QRect text = captionInk(s);
  EXPECT_NEAR(text.left(), 7, 1);
  EXPECT_NEAR(text.right(), 93, 1);
  EXPECT_NEAR(text.top(), 5, 1);
  EXPECT_EQ(text.bottom(), 16);
  s.textShadow = true;
  EXPECT_EQ(captionInk(s), text.adjusted(0, 0, 1, 1));
  s.textUnderShadow = false;
  EXPECT_NE(GelButton::Render(s), GelButton::Render(GelButtonSettings()));
}
