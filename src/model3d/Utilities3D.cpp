/*
 * Aims an element in two dependent steps: an absolute yaw replaces the orientation, then a pitch
 * is measured from the forward axis that this yaw produced, so the order cannot be swapped.
 */
#include "model3d/Utilities3D.h"

#include <algorithm>
#include <cmath>

namespace Utilities3D {

void PointObjectAt(Element3D& element, const Vector3D& target) {
  const double dx = double(target.X) - element.Position.X;
  const double dz = double(target.Z) - element.Position.Z;
  const double yaw = std::atan2(dx, dz);
  element.Orientation.SetRotateAboutAxis(0, 1, 0, yaw);
  const Vector3D forward = element.Orientation.Transform(Vector3D(0, 0, 1));
  Vector3D direction(double(target.X) - element.Position.X, double(target.Y) - element.Position.Y,
                     double(target.Z) - element.Position.Z);
  direction.Normalize();
  double dot = forward.Dot(direction);
  // Rounding can push the product of two unit vectors slightly past 1, where acos returns NaN.
  dot = std::max(dot, -1.0);
  dot = std::min(dot, 1.0);
  double angle = std::acos(dot);
  if (direction.Y > 0) angle = -angle;
  element.Pitch(angle);
}

void PointGroupAt(Group3D& group, const Vector3D& target) { PointObjectAt(group, target); }

}  // namespace Utilities3D
