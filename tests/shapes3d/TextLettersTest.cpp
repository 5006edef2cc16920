// The 3D text's font and row layout without a window: the letter models cut
// from the resource, the model of a character, recolouring, where each
// letter stands, the view distance, the window's size from the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Resources.h"
#include "model3d/TextureText.h"
#include "shapes3d/TextLetters.h"

using namespace TextLetters;

namespace {

Models fontModels() { return CutModels(Resources::Font1().toLatin1()); }

// An "L" as a camera on +Z looking along -Z sees it (+X to the right, +Y
// up): the stem on the left reaching the top, the foot along the bottom
// reaching the right. A letter upside down puts the foot at the top; a
// mirrored one puts the stem on the right.
void expectUprightL(const Object3D& letter) {
  const Shape3D* shape = letter.currentShape();
  ASSERT_NE(shape, nullptr);
  const Placement placement = Placement::of(letter);
  std::vector<Vector3D> points;
  for (const TrimeshRef& mesh : shape->meshes)
    for (const Vector3D& vertex : mesh->VertexPositions) points.push_back(placement.apply(vertex));
  ASSERT_FALSE(points.empty());
  const Bounds3D bounds = letter.ComputeBounds(0);
  const double width = bounds.Max.X - bounds.Min.X, height = bounds.Max.Y - bounds.Min.Y;
  double topRight = bounds.Min.X, bottomRight = bounds.Min.X;
  for (const Vector3D& point : points) {
    if (point.Y > bounds.Min.Y + 0.75 * height) topRight = std::max(topRight, double(point.X));
    if (point.Y < bounds.Min.Y + 0.25 * height) bottomRight = std::max(bottomRight, double(point.X));
  }
  EXPECT_LT(topRight, bounds.Min.X + 0.5 * width) << "the stem stands on the left up to the top";
  EXPECT_GT(bottomRight, bounds.Min.X + 0.9 * width) << "the foot runs to the right along the bottom";
}

}  // namespace

TEST(TextLetters, AdvanceByTracking) {
  struct Case {
    int tracking;
    double advance;
  };
  for (const Case& c : {Case{125, 32}, Case{100, 40}, Case{50, 80}, Case{250, 16}}) {
    SCOPED_TRACE(c.tracking);
    EXPECT_DOUBLE_EQ(LetterX(1, c.tracking, 1), c.advance);
    EXPECT_DOUBLE_EQ(LetterX(5, c.tracking, 1), 5 * c.advance);
    EXPECT_DOUBLE_EQ(LetterX(3, c.tracking, 2), 6 * c.advance);
  }
}

TEST(TextLetters, ModelIndexOfACharacter) {
  struct Case {
    const char16_t* character;
    int index;
  };
  for (const Case& c : {Case{u"0", 0}, Case{u"7", 7}, Case{u"a", 10}, Case{u"A", 10}, Case{u"Z", 35},
                        Case{u"z", 35}, Case{u"?", -1}, Case{u" ", -1}, Case{u"\u00e9", -1}, Case{u"\u0131", -1},
                        Case{u"\r", -1}, Case{u"ab", -1}, Case{u"", -1}}) {
    const QString text = QString::fromUtf16(c.character);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(GetAlphaIndex(text), c.index);
  }
}

TEST(TextLetters, ViewDistanceCameraAndRowOrigin) {
  const double distance = ViewDistance(400, 400, kFieldOfView);
  EXPECT_NEAR(distance, 746.41, 0.005);
  EXPECT_NEAR(5 * distance, 3732.05, 0.01);
  EXPECT_DOUBLE_EQ(ViewDistance(400, 100, 30), ViewDistance(100, 400, 30));

  // The window's camera: the view's default turn, moved back along Z.
  Object3D camera;
  camera.Yaw(M_PI);
  camera.Position.Z = float(5 * distance);
  const Vector3D origin = RowOrigin(camera, 400, 400, distance);
  EXPECT_NEAR(origin.X, -200, 0.01);
  EXPECT_NEAR(origin.Y, 200.0 / 3, 0.01);
  EXPECT_NEAR(origin.Z, 4 * distance, 0.01);
  const Vector3D under = ScreenToWorld(camera, 400, 400, distance, 250, 50);
  EXPECT_NEAR(under.X, 50, 0.01);
  EXPECT_NEAR(under.Y, 150, 0.01);
  EXPECT_NEAR(under.Z, 4 * distance, 0.01);
}

TEST(TextLetters, WindowSizeFromTheSelection) {
  EXPECT_EQ(FittedSize(QSize(800, 200)), QSize(400, 100));
  EXPECT_EQ(FittedSize(QSize(200, 800)), QSize(100, 400));
  EXPECT_EQ(FittedSize(QSize(37, 37)), QSize(400, 400));
  EXPECT_EQ(FittedSize(QSize(37, 19)), QSize(400, 205));
  EXPECT_EQ(FittedSize(QSize(3000, 1)), QSize(400, 1));
  EXPECT_TRUE(FittedSize(QSize(0, 10)).isEmpty());
}

TEST(TextLetters, EveryModelIsCutReadAndRecoloured) {
  const Models models = fontModels();
  for (int index = 0; index < kModelCount; ++index) {
    SCOPED_TRACE(index);
    ASSERT_FALSE(models[size_t(index)].isEmpty());
    EXPECT_FALSE(models[size_t(index)].contains('<'));
    Object3D plain;
    ASSERT_TRUE(plain.AddShapeFromString(models[size_t(index)])) << plain.lastError().toStdString();
    ASSERT_GT(plain.TrimeshCount(), 0);

    // Twice: the second colour replaces the first.
    const QByteArray red = Recolour(models[size_t(index)], qRgb(255, 0, 0));
    const QByteArray grey = Recolour(red, qRgb(128, 64, 32));
    EXPECT_EQ(grey.count("DiffuseColor"), models[size_t(index)].count("DiffuseColor"));
    Object3D recoloured;
    ASSERT_TRUE(recoloured.AddShapeFromString(grey));
    EXPECT_EQ(recoloured.Material(0).DiffuseColor & 0xffffffu, 0x804020u);
  }
}

TEST(TextLetters, BrokenFontTextGivesEmptyModelsNotOthersText) {
  const Models models = CutModels("<0>zero</0><1>one<a>a</a><b>b</c>");
  EXPECT_EQ(models[0], "zero");
  EXPECT_TRUE(models[1].isEmpty()) << "no closing tag of its own";
  EXPECT_EQ(models[10], "a");
  EXPECT_TRUE(models[11].isEmpty());
  EXPECT_TRUE(models[35].isEmpty());
  EXPECT_EQ(Recolour("no colour here", qRgb(1, 2, 3)), "no colour here");
  EXPECT_EQ(Recolour("DiffuseColor ( 1 1 1", qRgb(1, 2, 3)), "DiffuseColor ( 1 1 1");
}

TEST(TextLetters, CaptionGivesLettersAlongTheRow) {
  LetterMaker maker;
  maker.setModels(fontModels());
  EXPECT_TRUE(maker.Letters("", 125, kOpeningScale, 1).empty());

  // A letter, a space, a sign, a letter: two letters, the gaps kept.
  const std::vector<Object3DRef> letters = maker.Letters("a -Z", 100, kOpeningScale, 1);
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_FLOAT_EQ(letters[0]->Position.X, 40);
  EXPECT_FLOAT_EQ(letters[1]->Position.X, 160);
  EXPECT_NEAR(letters[0]->Scale(), kOpeningScale, 1e-9);
  EXPECT_EQ(letters[0]->Position.Y, 0);
  EXPECT_EQ(letters[0]->Position.Z, 0);

  // Lower case is the capital's model; the letter stands upright facing a
  // camera that looks along -Z, its top above its foot.
  const std::vector<Object3DRef> pair = maker.Letters("lL", 125, kOpeningScale, 1);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0]->currentShape(), pair[1]->currentShape());
  const Bounds3D bounds = pair[0]->ComputeBounds(0);
  EXPECT_GT(bounds.Max.Y - bounds.Min.Y, 2 * (bounds.Max.Z - bounds.Min.Z));
  EXPECT_GT(bounds.Max.Y - bounds.Min.Y, 10);
  EXPECT_LT(bounds.Max.Y - bounds.Min.Y, 40);
  expectUprightL(*pair[0]);
}

TEST(TextLetters, SmallestLettersKeepTheirOwnAdvance) {
  EXPECT_DOUBLE_EQ(AdvanceFactor(1, kOpeningScale), 1);
  EXPECT_DOUBLE_EQ(AdvanceFactor(3, kOpeningScale + 2 * kScaleStep), 3);
  EXPECT_NEAR(AdvanceFactor(0, kMinimumScale), 1.0 / 3, 1e-9);

  LetterMaker maker;
  maker.setModels(fontModels());
  const std::vector<Object3DRef> letters = maker.Letters("AB", 100, kMinimumScale, 0);
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_NEAR(letters[1]->Position.X - letters[0]->Position.X, 40.0 / 3, 1e-4);
  EXPECT_NEAR(letters[0]->Scale(), kMinimumScale, 1e-9);

  // The smallest letter is the opening one shrunk, neither gone nor turned
  // inside out.
  const Object3DRef smallest = maker.Letters("L", 100, kMinimumScale, 0).at(0);
  const Object3DRef opening = maker.Letters("L", 100, kOpeningScale, 1).at(0);
  EXPECT_GT(smallest->signedScale(), 0);
  const Bounds3D small = smallest->ComputeBounds(0), large = opening->ComputeBounds(0);
  EXPECT_NEAR(small.Max.Y - small.Min.Y, (large.Max.Y - large.Min.Y) * kMinimumScale / kOpeningScale, 1e-3);
  expectUprightL(*smallest);
}
