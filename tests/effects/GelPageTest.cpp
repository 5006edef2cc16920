// The Gel Button page of the real palette: its controls become the button's
// settings, every change redraws the preview on the picture view, and the
// two colour swatches open the colour dialog.
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "effects/EffectChooser.h"
#include "effects/GelButton.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "support/TestSupport.h"

namespace {

constexpr int kGelButton = 13;

class GelPageTest : public testing::Test {
protected:
  void SetUp() override {
    Module1::Optimize = 1;
    Module1::mySelectionColors.clear();
    Module1::SetSelectionColors();
    Module1::messageBoxHook = [](const QString&, int) {};
    palette = Window1::instance();
    palette->setWidth(257);
    palette->setLeft(0);
  }
  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    Window1::colorDialogHook = nullptr;
  }

  // A grey ramp, so that any button pixel stands out.
  Dialog1* open(int width, int height) {
    palette->CreateThisPicture(TestSupport::makePicture(width, height, [](int x, int y) {
      const int level = 40 + (x + y) % 60;
      return qRgb(level, level, level);
    }));
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(kGelButton));
    palette->DoBevelButtonChange();
    return Dialog1::existing();
  }

  // What the view must show: the visible part of the document with the
  // button of the page's settings over it, shifted by the scroll values.
  QImage expectedView() {
    Dialog1* view = Dialog1::existing();
    const QPoint scroll = view->scrollOffset();
    const QSize canvas = view->Canvas1->size();
    Picture expected(palette->OPict.copy(QRect(scroll, canvas)));
    const GelButtonSettings settings = palette->gelButtonSettings();
    GelButton::DrawOnto(expected, GelButton::Render(settings), settings.offsetX - scroll.x(),
                        settings.offsetY - scroll.y());
    return expected.image();
  }

  // The part of the canvas that shows the picture.
  ::testing::AssertionResult viewShowsExpected() {
    const QImage expected = expectedView();
    const QImage& shown = Dialog1::existing()->Canvas1->graphics();
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        if ((shown.pixel(x, y) | 0xff000000u) != (expected.pixel(x, y) | 0xff000000u))
          return ::testing::AssertionFailure() << "view differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
  }

  QRgb shownAt(int x, int y) { return Dialog1::existing()->Canvas1->graphics().pixel(x, y) | 0xff000000u; }
  QRgb documentAt(int x, int y) { return palette->OPict.row(y)[x] | 0xff000000u; }

  Window1* palette = nullptr;
};

TEST_F(GelPageTest, ThePageDefaultsAreTheButtonDefaults) {
  const GelButtonSettings fromPage = palette->gelButtonSettings();
  const GelButtonSettings defaults;
  EXPECT_EQ(fromPage.width, defaults.width);
  EXPECT_EQ(fromPage.height, defaults.height);
  EXPECT_EQ(fromPage.shape, defaults.shape);
  EXPECT_EQ(fromPage.colour, defaults.colour);
  EXPECT_EQ(fromPage.lighting, defaults.lighting);
  EXPECT_EQ(fromPage.lightingSize, defaults.lightingSize);
  EXPECT_EQ(fromPage.shadowIntensity, defaults.shadowIntensity);
  EXPECT_EQ(fromPage.shadowStyle, defaults.shadowStyle);
  EXPECT_EQ(fromPage.hilite, defaults.hilite);
  EXPECT_EQ(fromPage.opacity, defaults.opacity);
  EXPECT_EQ(fromPage.offsetX, defaults.offsetX);
  EXPECT_EQ(fromPage.offsetY, defaults.offsetY);
  EXPECT_EQ(fromPage.textUnderShadow, defaults.textUnderShadow);
  EXPECT_EQ(fromPage.text, defaults.text);
  EXPECT_EQ(fromPage.textColour, defaults.textColour);
  EXPECT_EQ(fromPage.textSize, defaults.textSize);
  EXPECT_EQ(fromPage.textShadow, defaults.textShadow);
  EXPECT_EQ(fromPage.textOffsetX, defaults.textOffsetX);
  EXPECT_EQ(fromPage.textOffsetY, defaults.textOffsetY);
}

TEST_F(GelPageTest, EachControlSetsItsSetting) {
  palette->Slider16->setValue(120);
  palette->Slider15->setValue(40);
  palette->Slider17->setValue(12);
  palette->Slider24->setValue(200);
  palette->Slider25->setValue(7);
  palette->Slider26->setValue(9);
  palette->Rectangle11->setFillColor(QColor(10, 20, 30));
  palette->Slider18->setValue(90);
  palette->PopupMenu4->setCurrentIndex(1);
  palette->Slider20->setValue(5);
  palette->Slider19->setValue(25);
  palette->Rectangle12->setFillColor(QColor(200, 0, 0));
  palette->PopupMenu5->setCurrentIndex(palette->PopupMenu5->findText("24"));
  palette->Slider21->setValue(80);
  palette->EditField6->setText("Go");
  palette->CheckBox7->setChecked(false);
  palette->CheckBox6->setChecked(false);
  palette->Slider22->setValue(-3);
  palette->Slider23->setValue(4);

  const GelButtonSettings s = palette->gelButtonSettings();
  EXPECT_EQ(s.width, 120);
  EXPECT_EQ(s.height, 40);
  EXPECT_EQ(s.shape, 12);
  EXPECT_EQ(s.opacity, 200);
  EXPECT_EQ(s.offsetX, 7);
  EXPECT_EQ(s.offsetY, 9);
  EXPECT_EQ(s.colour, qRgb(10, 20, 30));
  EXPECT_EQ(s.shadowIntensity, 90);
  EXPECT_EQ(s.shadowStyle, 1);
  EXPECT_EQ(s.lightingSize, 5);
  EXPECT_EQ(s.lighting, 25);
  EXPECT_EQ(s.textColour, qRgb(200, 0, 0));
  EXPECT_EQ(s.textSize, 24);
  EXPECT_EQ(s.hilite, 80);
  EXPECT_EQ(s.text, "Go");
  EXPECT_FALSE(s.textShadow);
  EXPECT_FALSE(s.textUnderShadow);
  EXPECT_EQ(s.textOffsetX, -3);
  EXPECT_EQ(s.textOffsetY, 4);
}

TEST_F(GelPageTest, EveryChangeOnThePageRedrawsThePreview) {
  open(240, 120);
  palette->Slider25->setValue(30);
  palette->Slider26->setValue(20);
  EXPECT_TRUE(viewShowsExpected());
  EXPECT_NE(shownAt(30 + 50, 20 + 12), documentAt(80, 32));

  // A table of changes, each through its control's own signal.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"Width", [&] { palette->Slider16->setValue(150); }},
      {"Height", [&] { palette->Slider15->setValue(60); }},
      {"Shape", [&] { palette->Slider17->setValue(5); }},
      {"Shadow Style", [&] { palette->PopupMenu4->setCurrentIndex(1); }},
      {"Shadow Intensity", [&] { palette->Slider18->setValue(30); }},
      {"Lighting", [&] { palette->Slider19->setValue(60); }},
      {"Lighting Size", [&] { palette->Slider20->setValue(20); }},
      {"Hilite", [&] { palette->Slider21->setValue(100); }},
      {"Text", [&] { palette->EditField6->setText("Gel"); }},
      {"Text Size", [&] { palette->PopupMenu5->setCurrentIndex(palette->PopupMenu5->findText("36")); }},
      {"Text Shadow", [&] { palette->CheckBox7->setChecked(false); }},
      {"Text Under Shadow", [&] { palette->CheckBox6->setChecked(false); }},
      {"Text Offset X", [&] { palette->Slider22->setValue(10); }},
      {"Text Offset Y", [&] { palette->Slider23->setValue(-8); }},
      {"Offset X", [&] { palette->Slider25->setValue(60); }},
      {"Offset Y", [&] { palette->Slider26->setValue(40); }},
  };
  for (const auto& [name, change] : changes) {
    const QImage previous = Dialog1::existing()->Canvas1->graphics().copy();
    change();
    EXPECT_TRUE(viewShowsExpected()) << name;
    EXPECT_NE(Dialog1::existing()->Canvas1->graphics(), previous) << name;
  }

  // Opacity 0: the button is gone and the plain picture shows.
  palette->Slider24->setValue(0);
  EXPECT_TRUE(viewShowsExpected());
  // (The window beside the wide palette may be narrower than the picture.)
  const QSize canvas = Dialog1::existing()->Canvas1->size();
  for (int y = 0; y < std::min(120, canvas.height()); y += 7)
    for (int x = 0; x < std::min(240, canvas.width()); x += 7)
      ASSERT_EQ(shownAt(x, y), documentAt(x, y)) << x << "," << y;
  // The preview never touches the document.
  EXPECT_FALSE(Dialog1::existing()->Modified());
}

TEST_F(GelPageTest, ThePreviewOnAScrolledViewCoversThePixelsAnApplyWouldChange) {
  Dialog1* view = open(600, 400);
  view->resize(300, 200);
  view->ScrollBar1->setValue(100);
  view->ScrollBar2->setValue(60);
  palette->Slider25->setValue(130);
  palette->Slider26->setValue(80);
  EXPECT_TRUE(viewShowsExpected());
  // The button's middle, picture (180, 92), shows at view (80, 32).
  EXPECT_NE(shownAt(80, 32), documentAt(180, 92));
}

TEST_F(GelPageTest, TheSwatchesAskForAColourAndRedrawThePreview) {
  open(200, 80);
  QList<QColor> asked;
  std::optional<QColor> answer = QColor(255, 0, 0);
  Window1::colorDialogHook = [&](const QColor& start) {
    asked << start;
    return answer;
  };
  QTest::mouseClick(palette->Rectangle11, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], QColor(24, 190, 12));
  EXPECT_EQ(palette->Rectangle11->FillColor(), QColor(255, 0, 0));
  EXPECT_EQ(palette->gelButtonSettings().colour, qRgb(255, 0, 0));
  EXPECT_TRUE(viewShowsExpected());

  // Cancelled: the colour stays.
  answer.reset();
  QTest::mouseClick(palette->Rectangle12, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1], QColor(255, 255, 255));
  EXPECT_EQ(palette->Rectangle12->FillColor(), QColor(255, 255, 255));
  EXPECT_TRUE(viewShowsExpected());
}

TEST_F(GelPageTest, WithoutADocumentThePageDrawsNothing) {
  Window1::colorDialogHook = [](const QColor&) { return std::optional<QColor>(QColor(1, 2, 3)); };
  palette->Slider16->setValue(200);
  palette->EditField6->setText("x");
  QTest::mouseClick(palette->Rectangle11, Qt::LeftButton, {}, QPoint(3, 3));
  Picture target(50, 50);
  palette->DrawButton(&target);
  EXPECT_EQ(Dialog1::existing(), nullptr);
  EXPECT_TRUE(target == Picture(50, 50));
}

}  // namespace
