#include <gtest/gtest.h>

#include <cmath>

#include "platform/3d/Element3D.h"

namespace {
void expectNear(const Vector3D& v, double x, double y, double z) {
  EXPECT_NEAR(v.X, x, 1e-5);
  EXPECT_NEAR(v.Y, y, 1e-5);
  EXPECT_NEAR(v.Z, z, 1e-5);
}
Vector3D forwardOf(const Element3D& element) { return element.Orientation.Transform(Vector3D(0, 0, 1)); }
}  // namespace

TEST(Vector3D, SinglePrecisionArithmeticAndZeroNormalize) {
  Vector3D v(0.1, 0, 0);
  EXPECT_EQ(v.X, 0.1f);
  Vector3D zero;
  zero.Normalize();
  EXPECT_EQ(zero, Vector3D());
  Vector3D w(3, 0, 4);
  w.Normalize();
  expectNear(w, 0.6, 0, 0.8);
  EXPECT_DOUBLE_EQ(Vector3D(1, 2, 3).Dot(Vector3D(4, 5, 6)), 32.0);
  expectNear(Vector3D(1, 0, 0).Cross(Vector3D(0, 1, 0)), 0, 0, 1);
  // Ten moves of 0.1 accumulate in single precision.
  Vector3D position;
  for (int i = 0; i < 10; ++i) position.X += 0.1;
  EXPECT_NE(position.X, 1.0f);
  EXPECT_NEAR(position.X, 1.0, 1e-6);
}

TEST(Quaternion, RightHandedTurns) {
  Quaternion q;
  q.SetRotateAboutAxis(0, 2, 0, M_PI / 2);  // the axis is normalised
  expectNear(q.Transform(Vector3D(0, 0, 1)), 1, 0, 0);
  q.SetRotateAboutAxis(1, 0, 0, 0.3);
  expectNear(q.Transform(Vector3D(0, 0, 1)), 0, -std::sin(0.3), std::cos(0.3));
  q.SetRotateAboutAxis(0, 0, 0, 1.0);
  expectNear(q.Transform(Vector3D(1, 2, 3)), 1, 2, 3);
}

TEST(Element3D, TurnsAreAboutOwnAxesComposedAfterOrientation) {
  Object3D a, b;
  a.Yaw(M_PI / 2);  // forward becomes +X
  a.Pitch(M_PI / 2);  // about its own X (now world -Z): forward tips down
  expectNear(forwardOf(a), 0, -1, 0);
  // The same turns the other way round end elsewhere: after the pitch the
  // own Y axis is world +Z, and the yaw turns the downward forward to +X.
  b.Pitch(M_PI / 2);
  b.Yaw(M_PI / 2);
  expectNear(forwardOf(b), 1, 0, 0);

  Object3D mover;
  mover.Yaw(M_PI / 2);
  mover.MoveForward(10);
  expectNear(mover.Position, 10, 0, 0);
  mover.Roll(1.0);  // about its own Z: forward unchanged
  expectNear(forwardOf(mover), 1, 0, 0);
}

TEST(Element3D, ScaleReadsMagnitudeAndPositionIsLive) {
  Object3D object;
  object.AddShapePicture(Picture(4, 2), 1.0);  // corners at (+-2, +-1, 0)
  EXPECT_EQ(object.Scale(), 1.0);
  object.setScale(-0.5);
  EXPECT_NEAR(object.Scale(), 0.5, 1e-9);
  // A change made through a reference to Position moves what the object
  // draws: the point-reflected, halved box, 6 lower.
  Vector3D& position = object.Position;
  position.Y -= 6;
  const Bounds3D bounds = object.ComputeBounds(0);
  expectNear(bounds.Min, -1, -6.5, 0);
  expectNear(bounds.Max, 1, -5.5, 0);
}

TEST(Group3D, UpdateMovesAndTurnsMembersAboutGroupPosition) {
  auto group = std::make_shared<Group3D>();
  auto member = std::make_shared<Object3D>();
  member->Position = Vector3D(10, 0, 0);
  group->Append(member);
  group->Position = Vector3D(0, 0, 5);
  group->Update();
  expectNear(member->Position, 10, 0, 5);
  group->Yaw(M_PI / 2);
  group->Update();
  // Turned about (0, 0, 5): the offset (10, 0, 0) becomes (0, 0, -10).
  expectNear(member->Position, 0, 0, -5);
  expectNear(forwardOf(*member), 1, 0, 0);
  group->Update();  // no change since the last Update
  expectNear(member->Position, 0, 0, -5);
  EXPECT_TRUE(group->Remove(member));
  EXPECT_FALSE(group->Remove(member));
}

TEST(Object3D, CloneSharesShapesAndShapeIndexClamps) {
  Object3D original;
  Picture picture(2, 2);
  original.AddShapePicture(picture, 1.0);
  original.AddShapePicture(picture, 2.0);
  auto clone = original.Clone();
  EXPECT_EQ(clone->ShapeCount(), 2);
  EXPECT_EQ(clone->Trimesh(0), original.Trimesh(0));
  clone->setShape(5);
  EXPECT_EQ(clone->Shape(), 1);
  clone->setShape(-3);
  EXPECT_EQ(clone->Shape(), 0);
  original.Material(0).DiffuseColor = 0x123456;
  EXPECT_EQ(clone->Material(0).DiffuseColor, 0x123456u);
  EXPECT_EQ(original.Material(7).DiffuseColor, 0xffffffu);  // no such material: a dummy
}

TEST(Object3D, BoundsOfPictureShape) {
  Object3D object;
  EXPECT_EQ(object.ComputeBounds(1).Radius, 0.0);
  object.AddShapePicture(Picture(6, 8), 0.5);
  object.Position = Vector3D(1, 0, 0);
  const Bounds3D bounds = object.ComputeBounds(1);
  EXPECT_NEAR(bounds.Radius, 2.5, 1e-6);
  expectNear(bounds.Center, 1, 0, 0);
}
