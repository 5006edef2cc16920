#include <gtest/gtest.h>

#include <cmath>

#include "model3d/Utilities3D.h"

namespace {
Vector3D turned(const Element3D& element, double x, double y, double z) {
  return element.Orientation.Transform(Vector3D(x, y, z));
}
}  // namespace

TEST(Utilities3D, PointObjectAtAimsTheForwardAxisWithoutRoll) {
  struct Case {
    Vector3D position, target;
    double forwardX, forwardY, forwardZ;
  };
  const double r = 1 / std::sqrt(2.0);
  const Case cases[] = {
      {Vector3D(0, 0, 0), Vector3D(0, 0, 10), 0, 0, 1},     // straight ahead
      {Vector3D(5, 2, 3), Vector3D(6, 2, 3), 1, 0, 0},      // to the side: yaw pi/2
      {Vector3D(0, 0, 0), Vector3D(0, 0, -4), 0, 0, -1},    // behind
      {Vector3D(0, 0, 0), Vector3D(0, 7, 0), 0, 1, 0},      // straight above
      {Vector3D(0, 0, 0), Vector3D(0, -7, 0), 0, -1, 0},    // straight below
      {Vector3D(1, 1, 1), Vector3D(1, 1, 1), 0, -1, 0},     // at its own place: facing down
      {Vector3D(0, 0, 0), Vector3D(0, 5, 5), 0, r, r},      // above and ahead
  };
  for (const Case& c : cases) {
    Object3D element;
    element.Position = c.position;
    element.Roll(0.7);  // an earlier roll is discarded
    element.Pitch(0.3);
    Utilities3D::PointObjectAt(element, c.target);
    // The dot product is single precision, and the arccosine near 1 turns
    // its last bit into a few ten-thousandths of a radian.
    const Vector3D forward = turned(element, 0, 0, 1);
    EXPECT_NEAR(forward.X, c.forwardX, 1e-3);
    EXPECT_NEAR(forward.Y, c.forwardY, 1e-3);
    EXPECT_NEAR(forward.Z, c.forwardZ, 1e-3);
    EXPECT_NEAR(turned(element, 1, 0, 0).Y, 0, 1e-6);  // the X axis stays level
    EXPECT_FALSE(std::isnan(element.Orientation.W));
    EXPECT_EQ(element.Position, c.position);
    // Twice in a row gives the same orientation.
    const Quaternion once = element.Orientation;
    Utilities3D::PointObjectAt(element, c.target);
    EXPECT_NEAR(element.Orientation.W, once.W, 1e-6);
    EXPECT_NEAR(element.Orientation.Y, once.Y, 1e-6);
  }
}

TEST(Utilities3D, PointGroupAtTurnsOnlyTheGroup) {
  Group3D group;
  auto member = std::make_shared<Object3D>();
  member->Position = Vector3D(3, 0, 0);
  group.Append(member);
  group.Yaw(0.5);
  Utilities3D::PointGroupAt(group, Vector3D(0, 0, 1400));
  EXPECT_NEAR(group.Orientation.W, 1, 1e-6);  // facing +Z: no turn at all
  EXPECT_NEAR(group.Orientation.Y, 0, 1e-6);
  EXPECT_EQ(member->Position, Vector3D(3, 0, 0));
  EXPECT_EQ(member->Orientation.W, 1.0f);
}
