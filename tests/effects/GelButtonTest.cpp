#include <gtest/gtest.h>

#include "effects/GelButton.h"
#include "support/TestSupport.h"

namespace {

// The shading goes through at 40 % (stencil grey 153) over the layer below.
QRgb shaded(QRgb below, int level) {
  auto mix = [&](int channel) { return (level * 102 + channel * 153 + 127) / 255; };
  return qRgb(mix(qRed(below)), mix(qGreen(below)), mix(qBlue(below)));
}

int linearLevel(int y, int height, int intensity) { return int(255.0 * (height - y) / height + double(intensity) * y / height); }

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

TEST(GelButton, LayersAtKeyPixels) {
  struct Case {
    const char* name;
    void (*change)(GelButtonSettings&);
  };
  const Case cases[] = {
      {"defaults", [](GelButtonSettings&) {}},
      {"lighting 60, size 4", [](GelButtonSettings& s) { s.lighting = 60; s.lightingSize = 4; }},
      {"dark shading", [](GelButtonSettings& s) { s.shadowIntensity = 1; }},
      {"big and red", [](GelButtonSettings& s) { s.width = 200; s.height = 60; s.colour = qRgb(200, 20, 20); s.hilite = 100; }},
  };
  for (const Case& c : cases) {
    GelButtonSettings s = plain();
    c.change(s);
    const Picture button = GelButton::Render(s);
    ASSERT_EQ(button.Width(), s.width) << c.name;
    ASSERT_EQ(button.Height(), s.height) << c.name;
    const int mid = s.width / 2;
    const int bandRow = s.lightingSize / 2;
    const int bodyRow = s.height - 5;
    EXPECT_EQ(at(button, mid, bandRow), shaded(GelButton::Brighter(s.colour, s.lighting), linearLevel(bandRow, s.height, s.shadowIntensity)) & 0xffffff) << c.name;
    EXPECT_EQ(at(button, mid, bodyRow), shaded(s.colour, linearLevel(bodyRow, s.height, s.shadowIntensity)) & 0xffffff) << c.name;
    EXPECT_EQ(at(button, mid, 0), s.colour & 0xffffff) << c.name << ": outline";
    EXPECT_EQ(at(button, mid, 1), GelButton::Brighter(s.colour, s.hilite) & 0xffffff) << c.name << ": hilite ring";
    EXPECT_EQ(button.mask().constScanLine(bodyRow)[mid], 0) << c.name << ": opaque inside";
    EXPECT_EQ(button.mask().constScanLine(0)[0], 255) << c.name << ": corner outside the shape";
  }
}

TEST(GelButton, RadialShadingIsWhiteAtTheCentreAndDarkerOutward) {
  GelButtonSettings s = plain();
  s.shadowStyle = 1;
  s.lightingSize = 2;
  const Picture button = GelButton::Render(s);
  const QRgb centre = at(button, 50, 12), side = at(button, 10, 12);
  // The centre pixel lies in the smallest circle, step 1 of max(W, H) = 100.
  EXPECT_EQ(centre, shaded(s.colour, linearLevel(1, 100, s.shadowIntensity)) & 0xffffff);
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
  Picture target(50, 20);
  GelButtonSettings s = plain();
  GelButton::DrawOnto(target, GelButton::Render(s), 30, 10);
  EXPECT_EQ(target.Width(), 50);
  EXPECT_NE(target.row(19)[40] & 0xffffff, 0xffffffu);
}

TEST(GelButton, CaptionDrawsTextAndShadow) {
  GelButtonSettings with;
  GelButtonSettings without = plain();
  const Picture a = GelButton::Render(with), b = GelButton::Render(without);
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differing += at(a, x, y) != at(b, x, y);
  EXPECT_GT(differing, 50);
  with.textShadow = false;
  with.textUnderShadow = false;
  EXPECT_NE(GelButton::Render(with), a);
}
