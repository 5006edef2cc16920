#pragma once
// The transforms of 3DMF text, as Apple's 3D Metafile reference gives them
// (angles in radians, by the right-hand rule):
//
//   Translate ( x y z )
//   Scale ( x y z )
//   Rotate ( axis angle )                       axis X, Y or Z
//   RotateAboutPoint ( axis angle  x y z )      about a line through the point
//   RotateAboutAxis ( ox oy oz  ax ay az  angle )   about the line from o along a
//   Quaternion ( w x y z )
//   Matrix ( 16 numbers )                       4 x 4, row by row, acting on
//                                               row vectors: the translation
//                                               is the last row
//
// In a group each transform acts on the objects after it, before those
// already in force: the one nearest an object is applied to it first.

#include <cstring>
#include <string_view>

#include "platform/3d/Tokens3DMF.h"
#include "platform/3d/Vector3D.h"

namespace Text3DMF {

// Affine transform acting on column vectors: p' = a * p + t.
struct Affine {
  double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double t[3] = {0, 0, 0};

  // The transform that applies `local` first, then this one.
  Affine then(const Affine& local) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        r.a[i * 3 + j] = a[i * 3] * local.a[j] + a[i * 3 + 1] * local.a[3 + j] + a[i * 3 + 2] * local.a[6 + j];
      r.t[i] = a[i * 3] * local.t[0] + a[i * 3 + 1] * local.t[1] + a[i * 3 + 2] * local.t[2] + t[i];
    }
    return r;
  }
  bool isIdentity() const {
    static const Affine identity;
    return std::memcmp(a, identity.a, sizeof a) == 0 && t[0] == 0 && t[1] == 0 && t[2] == 0;
  }
  Vector3D point(const Vector3D& p) const {
    return Vector3D(a[0] * p.X + a[1] * p.Y + a[2] * p.Z + t[0], a[3] * p.X + a[4] * p.Y + a[5] * p.Z + t[1],
                    a[6] * p.X + a[7] * p.Y + a[8] * p.Z + t[2]);
  }
  // Normals go through the cofactor matrix (the inverse transpose up to a
  // factor), then are made unit length again.
  Vector3D normal(const Vector3D& n) const {
    const double c[9] = {a[4] * a[8] - a[5] * a[7], a[5] * a[6] - a[3] * a[8], a[3] * a[7] - a[4] * a[6],
                         a[2] * a[7] - a[1] * a[8], a[0] * a[8] - a[2] * a[6], a[1] * a[6] - a[0] * a[7],
                         a[1] * a[5] - a[2] * a[4], a[2] * a[3] - a[0] * a[5], a[0] * a[4] - a[1] * a[3]};
    Vector3D r(c[0] * n.X + c[1] * n.Y + c[2] * n.Z, c[3] * n.X + c[4] * n.Y + c[5] * n.Z,
               c[6] * n.X + c[7] * n.Y + c[8] * n.Z);
    r.Normalize();
    return r;
  }
};

// A transform object whose "(" has been read, applied to `transform`;
// false (nothing read) when the name is no transform.
bool readTransform(Tokens& tokens, std::string_view name, Affine& transform);

}  // namespace Text3DMF
