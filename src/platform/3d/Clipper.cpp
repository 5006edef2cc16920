#include "platform/3d/Clipper.h"

#include <algorithm>
#include <cmath>

namespace {

// The fraction of the way from the nearer end to the other at which an edge
// crosses a plane, and which end is the nearer. `inside` and `outside` are
// the ends' signed distances (inside >= 0 > outside; NaN on either side
// gives a NaN fraction, and the face with it draws nothing).
struct Cut {
  bool fromInside;
  double fraction;
  Cut(double inside, double outside)
      : fromInside(!(-outside < inside)),
        fraction(fromInside ? inside / (inside - outside) : outside / (outside - inside)) {}
};

inline float along(float from, float to, double fraction) { return float(from + (double(to) - from) * fraction); }

// Where the edge between camera-space corners `in` (beyond the near plane)
// and `out` crosses it.
CameraVertex nearCut(const ClipSpace& space, const CameraVertex& in, const CameraVertex& out) {
  const Cut cut(space.nearDistance(in), space.nearDistance(out));
  const CameraVertex& from = cut.fromInside ? in : out;
  const CameraVertex& to = cut.fromInside ? out : in;
  const double t = cut.fraction;
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, space.hither, along(from.u, to.u, t),
          along(from.v, to.v, t), along(from.light, to.light, t)};
}

// Where the edge between screen corners `in` and `out` crosses a side of
// the band: x = limit for a vertical side, y = limit for the others.
ScreenVertex bandCut(const ScreenVertex& in, const ScreenVertex& out, double inDistance, double outDistance,
                     bool vertical, double limit) {
  const Cut cut(inDistance, outDistance);
  const ScreenVertex& from = cut.fromInside ? in : out;
  const ScreenVertex& to = cut.fromInside ? out : in;
  const double t = cut.fraction;
  ScreenVertex result;
  if (vertical) {
    result.x = limit;
    result.y = from.y + (to.y - from.y) * t;
  } else {
    result.x = from.x + (to.x - from.x) * t;
    result.y = limit;
  }
  result.invZ = along(from.invZ, to.invZ, t);
  result.uOverZ = along(from.uOverZ, to.uOverZ, t);
  result.vOverZ = along(from.vOverZ, to.vOverZ, t);
  result.light = along(from.light, to.light, t);
  return result;
}

}  // namespace

int ClipSpace::clip(const CameraVertex face[3], const ScreenVertex screen[3], unsigned planes,
                    ScreenVertex result[kMaxCorners]) const {
  ScreenVertex buffers[2][kMaxCorners];
  ScreenVertex* polygon = buffers[0];
  int count = 0;
  if (planes & kNear) {
    for (int k = 0; k < 3; ++k) {
      const int next = (k + 1) % 3;
      const bool currentIn = !nearCode(face[k]), nextIn = !nearCode(face[next]);
      if (currentIn) polygon[count++] = screen[k];
      if (currentIn && !nextIn) polygon[count++] = project(nearCut(*this, face[k], face[next]));
      if (!currentIn && nextIn) polygon[count++] = project(nearCut(*this, face[next], face[k]));
    }
  } else {
    std::copy(screen, screen + 3, polygon);
    count = 3;
  }

  int buffer = 0;
  for (int side = 0; side < 4 && count > 0; ++side) {
    const bool vertical = side < 2;
    const double limit = bandLimit(side);
    double distances[kMaxCorners];
    bool anyOut = false;
    for (int k = 0; k < count; ++k) {
      distances[k] = bandDistance(side, polygon[k]);
      anyOut |= !inside(distances[k]);
    }
    if (!anyOut) continue;
    ScreenVertex* to = buffers[buffer ^ 1];
    int kept = 0;
    for (int k = 0; k < count && kept + 2 <= kMaxCorners; ++k) {
      const int next = (k + 1) % count;
      const bool currentIn = inside(distances[k]), nextIn = inside(distances[next]);
      if (currentIn) to[kept++] = polygon[k];
      if (currentIn && !nextIn) to[kept++] = bandCut(polygon[k], polygon[next], distances[k], distances[next], vertical, limit);
      if (!currentIn && nextIn) to[kept++] = bandCut(polygon[next], polygon[k], distances[next], distances[k], vertical, limit);
    }
    polygon = to;
    count = kept;
    buffer ^= 1;
  }
  std::copy(polygon, polygon + count, result);
  return count;
}
