#pragma once
// Clipping of the renderer's faces. The rule:
//
//   A face is cut by the near plane (z >= hither) in camera space, then
//   projected, then cut on the screen by a guard band 2^20 pixels around the
//   frame's centre (|x - centreX| <= 2^20 and |y - centreY| <= 2^20), far
//   outside any frame: what is left is a convex polygon whose positions the
//   rasteriser can hold in its integers (see EdgeWalker.h). Inside the
//   frame it covers what the face as given covers beyond the near plane.
//
// Each cut is worked out in doubles from the end of its edge that lies
// nearer the plane (the inside end on a tie), and lands on the plane
// exactly: its coordinate across the plane is the plane's own, the others
// are interpolated. From the nearer end the cut keeps the precision of that
// end, however much farther the other one lies (a floor reaching the
// horizon from behind the camera, a corner 2^60 pixels out). And which end
// that is depends only on the edge, not on the way round a face walks it:
// two faces sharing the edge cut it at the very same point, so their new
// edges meet exactly and the surface keeps neither holes nor seams.
//
// Camera space: the camera looks along +z; a point projects to
//     screen x = centreX - focal * x / z,  y = centreY - focal * y / z.
// What is interpolated across a face (1/z, u/z, v/z and the light) is
// linear in camera space before the projection and on the screen after it.

#include <QtGlobal>

struct CameraVertex {
  double x, y, z;
  float u, v, light;
};

// A position on the screen, with 1/z, u/z, v/z and the light term.
struct ScreenVertex {
  double x, y;
  float invZ, uOverZ, vOverZ, light;
};

struct ClipSpace {
  double focal = 1, centreX = 0, centreY = 0, hither = 1;

  static constexpr double kGuardBand = 1 << 20;
  // A triangle cut by five planes keeps at most eight corners; rounding can
  // make a nearly flat polygon cross a plane more often, so there is room
  // for more, and anything beyond it is dropped rather than overrun.
  static constexpr int kMaxCorners = 16;
  // Outcode bits: the near plane, then the band's right, left, bottom and
  // top sides.
  static constexpr unsigned kNear = 1;

  ScreenVertex project(const CameraVertex& v) const {
    const double invZ = 1.0 / v.z;
    return {centreX - v.x * focal * invZ, centreY - v.y * focal * invZ, float(invZ), float(v.u * invZ),
            float(v.v * invZ), v.light};
  }

  // One bit for each plane the point lies outside (NaN lies outside every
  // one it is tested against). Behind the near plane only that bit is set:
  // the band's sides are tested on the screen.
  unsigned nearCode(const CameraVertex& v) const { return inside(nearDistance(v)) ? 0 : kNear; }
  unsigned bandCode(const ScreenVertex& s) const {
    unsigned code = 0;
    for (int side = 0; side < 4; ++side) code |= unsigned(!inside(bandDistance(side, s))) << (side + 1);
    return code;
  }
  // Whether a point at this signed distance from a plane lies inside it:
  // the one test of the outcodes and the cuts, for every plane, so that a
  // corner the outcodes take as inside is never cut (and its projection,
  // which exists only there, is the one used).
  static bool inside(double distance) { return distance >= 0; }
  // How far beyond the near plane a corner lies.
  double nearDistance(const CameraVertex& v) const { return v.z - hither; }
  // Side 0 to 3 of the band (right, left, bottom, top): the line
  // x = bandLimit for the first two, y = bandLimit for the others.
  double bandLimit(int side) const {
    switch (side) {
      case 0: return centreX + kGuardBand;
      case 1: return centreX - kGuardBand;
      case 2: return centreY + kGuardBand;
      default: return centreY - kGuardBand;
    }
  }
  // How far inside a side of the band a position lies.
  double bandDistance(int side, const ScreenVertex& s) const {
    switch (side) {
      case 0: return bandLimit(0) - s.x;
      case 1: return s.x - bandLimit(1);
      case 2: return bandLimit(2) - s.y;
      default: return s.y - bandLimit(3);
    }
  }

  // Clips the face by the planes whose bits `planes` holds; gives the
  // corners of the convex polygon left on the screen (0 when nothing is).
  // `screen` holds the corners' projections where they lie beyond the near
  // plane, so that a corner no plane cuts keeps the very position the
  // faces drawn whole give it.
  int clip(const CameraVertex face[3], const ScreenVertex screen[3], unsigned planes,
           ScreenVertex result[kMaxCorners]) const;
};
