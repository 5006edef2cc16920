#pragma once
// Utilities3D: turns a 3D element so that its forward axis (its own +Z)
// points at a target, without roll. The element's position is only read;
// its orientation is replaced:
//   1. yaw = atan2(dx, dz) of the target's offset; the orientation becomes
//      the turn by yaw about the world Y axis (any earlier turn and roll go);
//   2. a = acos(clamp(forward . unit direction, -1, 1)), negated when the
//      target lies above; the element pitches by a about its own X axis.
// A target at the element's own position leaves the direction zero: the
// element ends yawed by 0 and pitched by pi/2, facing straight down. Groups
// are turned the same way; their members are not touched (no Update).

#include "platform/3d/Element3D.h"

namespace Utilities3D {

void PointObjectAt(Element3D& element, const Vector3D& target);
void PointGroupAt(Group3D& group, const Vector3D& target);

}  // namespace Utilities3D
