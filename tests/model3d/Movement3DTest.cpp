/*
 * Feeds key strings one at a time to ApplyPreviewKey and compares the model's position, scale and
 * orientation with worked numbers. Turns are mostly read from where the model's own axes end up,
 * so a wrong sign or axis shows. The last test needs no model and pins the route picked for an
 * effect code and a flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model3d/Movement3D.h"

using Movement3D::KeyResult;

namespace {
QString keyOf(int code) { return QString(QChar(code)); }
Vector3D axis(const Element3D& element, double x, double y, double z) {
  return element.Orientation.Transform(Vector3D(x, y, z));
}
}  // namespace

TEST(Movement3D, KeyTableMovesTurnsAndScales) {
  struct Case {
    QString key;
    bool large;
    double x, y, scale;       // position and scale afterwards
    double forwardY, rightY;  // Y of the turned +Z and +X axes afterwards
  };
  // Turns are in radians, 0.25 for a large step and 0.025 for a small one. A unit axis turned by
  // 0.25 gains sin 0.25 = 0.247 in the direction it leans.
  const double s = std::sin(0.25), ss = std::sin(0.025);
  // The flag sets the step size, not the letter's case: "s" with true turns by the full 0.25. With
  // false, "<" gives 1 - 0.0075 = 0.9925.
  const Case cases[] = {
      {keyOf(28), true, -1.0, 0, 1, 0, 0},   {keyOf(29), false, 0.1, 0, 1, 0, 0},
      {keyOf(30), true, 0, 1.0, 1, 0, 0},    {keyOf(31), false, 0, -0.1, 1, 0, 0},
      {"Q", true, 0, 0, 1, -s, 0},           {"w", false, 0, 0, 1, ss, 0},
      {"A", true, 0, 0, 1, 0, s},            {"s", true, 0, 0, 1, 0, -s},
      {"z", true, 0, 0, 1, 0, 0},            {",", true, 0, 0, 0.925, 0, 0},
      {"<", false, 0, 0, 0.9925, 0, 0},      {".", true, 0, 0, 1.075, 0, 0},
      {">", false, 0, 0, 1.0075, 0, 0},
  };
  for (const Case& c : cases) {
    Object3D model;
    EXPECT_EQ(Movement3D::ApplyPreviewKey(model, c.key, c.large), KeyResult::Changed) << c.key.toStdString();
    EXPECT_NEAR(model.Position.X, c.x, 1e-6) << c.key.toStdString();
    EXPECT_NEAR(model.Position.Y, c.y, 1e-6) << c.key.toStdString();
    EXPECT_NEAR(model.Scale(), c.scale, 1e-6) << c.key.toStdString();
    EXPECT_NEAR(axis(model, 0, 0, 1).Y, c.forwardY, 1e-6) << c.key.toStdString();
    EXPECT_NEAR(axis(model, 1, 0, 0).Y, c.rightY, 1e-6) << c.key.toStdString();
  }
  // A turn about Y leaves the Y of both axes at 0, as the "z" row shows, so its direction is read
  // from the X of +Z.
  Object3D yawed;
  Movement3D::ApplyPreviewKey(yawed, "X", true);
  EXPECT_NEAR(axis(yawed, 0, 0, 1).X, -s, 1e-6);
}

TEST(Movement3D, OtherKeysChangeNothingAndEscapeEndsThePreview) {
  for (const QString& key : {QString("B"), QString("5"), QString(" "), keyOf(13), keyOf(9), QString()}) {
    Object3D model;
    EXPECT_EQ(Movement3D::ApplyPreviewKey(model, key, true), KeyResult::Unchanged);
    EXPECT_EQ(model.Position, Vector3D());
    EXPECT_EQ(model.Scale(), 1.0);
  }
  Object3D model;
  EXPECT_EQ(Movement3D::ApplyPreviewKey(model, keyOf(27), false), KeyResult::Escape);
  EXPECT_EQ(model.Position, Vector3D());
}

TEST(Movement3D, TurnsDoNotCommuteAndMovesKeepTheOrientation) {
  Object3D qa, aq;
  Movement3D::ApplyPreviewKey(qa, "Q", true);
  Movement3D::ApplyPreviewKey(qa, "A", true);
  Movement3D::ApplyPreviewKey(aq, "A", true);
  Movement3D::ApplyPreviewKey(aq, "Q", true);
  const Vector3D one = axis(qa, 0, 0, 1), other = axis(aq, 0, 0, 1);
  // One order leaves the X of +Z at 0, the other moves it to about 0.061 (sin 0.25 squared), far
  // above the limit.
  EXPECT_GT(std::fabs(one.X - other.X) + std::fabs(one.Y - other.Y), 1e-3);
  const Quaternion before = qa.Orientation;
  Movement3D::ApplyPreviewKey(qa, keyOf(29), true);
  Movement3D::ApplyPreviewKey(qa, ".", true);
  EXPECT_EQ(qa.Orientation.W, before.W);
  EXPECT_EQ(qa.Orientation.X, before.X);
}

TEST(Movement3D, ShrinkingStopsAtASmallPositiveScale) {
  Object3D model;
  model.setScale(0.005);
  // The first press would give 0.005 - 0.0075 = -0.0025, so it is already held at the floor, and
  // the next two must stay there.
  for (int i = 0; i < 3; ++i) Movement3D::ApplyPreviewKey(model, ",", false);
  EXPECT_NEAR(model.Scale(), Movement3D::kMinimumScale, 1e-9);
  EXPECT_GT(model.signedScale(), 0.0f);
  Movement3D::ApplyPreviewKey(model, ".", true);
  EXPECT_NEAR(model.Scale(), Movement3D::kMinimumScale + 0.075, 1e-6);
}

TEST(Movement3D, RoutesByEffectCode) {
  EXPECT_EQ(Movement3D::RouteFor(6, true), Movement3D::Route::Preview);
  EXPECT_EQ(Movement3D::RouteFor(14, false), Movement3D::Route::Preview);
  EXPECT_EQ(Movement3D::RouteFor(9, true), Movement3D::Route::Deform);
  EXPECT_EQ(Movement3D::RouteFor(9, false), Movement3D::Route::Nowhere);
  EXPECT_EQ(Movement3D::RouteFor(10, true), Movement3D::Route::Nowhere);
  EXPECT_EQ(Movement3D::RouteFor(11, true), Movement3D::Route::Nowhere);
}
