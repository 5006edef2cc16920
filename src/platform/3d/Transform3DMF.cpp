#include "platform/3d/Transform3DMF.h"

#include <cmath>

namespace Text3DMF {

namespace {

int axisIndex(std::string_view axis) { return axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1; }

void rotation(int axis, double angle, Affine& local) {
  if (axis < 0) fail(QStringLiteral("a rotation names no axis X, Y or Z"));
  const double c = std::cos(angle), s = std::sin(angle);
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  local.a[i * 3 + i] = c;
  local.a[i * 3 + j] = -s;
  local.a[j * 3 + i] = s;
  local.a[j * 3 + j] = c;
}

void fromQuaternion(const Quaternion& q, Affine& local) {
  float m[9];
  q.toMatrix(m);
  for (int i = 0; i < 9; ++i) local.a[i] = m[i];
}

void aboutPoint(const Vector3D& about, Affine& local) {
  for (int i = 0; i < 3; ++i)
    local.t[i] = about.X * (i == 0) + about.Y * (i == 1) + about.Z * (i == 2) -
                 (local.a[i * 3] * about.X + local.a[i * 3 + 1] * about.Y + local.a[i * 3 + 2] * about.Z);
}

}  // namespace

bool readTransform(Tokens& tokens, std::string_view name, Affine& transform) {
  Affine local;
  if (name == "Translate") {
    for (double& v : local.t) v = tokens.number("Translate");
  } else if (name == "Scale") {
    local.a[0] = tokens.number("Scale");
    local.a[4] = tokens.number("Scale");
    local.a[8] = tokens.number("Scale");
  } else if (name == "Rotate") {
    const std::string_view axis = tokens.enumWord("Rotate");
    const double angle = tokens.number("Rotate");
    rotation(axisIndex(axis), angle, local);
  } else if (name == "RotateAboutPoint") {
    const std::string_view axis = tokens.enumWord("RotateAboutPoint");
    const double angle = tokens.number("RotateAboutPoint");
    const Vector3D about = tokens.point("RotateAboutPoint");
    rotation(axisIndex(axis), angle, local);
    aboutPoint(about, local);
  } else if (name == "RotateAboutAxis") {
    const Vector3D origin = tokens.point("RotateAboutAxis");
    const Vector3D axis = tokens.point("RotateAboutAxis");
    const double angle = tokens.number("RotateAboutAxis");
    Quaternion q;
    q.SetRotateAboutAxis(axis.X, axis.Y, axis.Z, angle);
    fromQuaternion(q, local);
    aboutPoint(origin, local);
  } else if (name == "Quaternion") {
    const double w = tokens.number("Quaternion"), x = tokens.number("Quaternion"), y = tokens.number("Quaternion"),
                 z = tokens.number("Quaternion");
    fromQuaternion(Quaternion(w, x, y, z), local);
  } else if (name == "Matrix") {
    double m[16];
    for (double& v : m) v = tokens.number("Matrix");
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) local.a[i * 3 + j] = m[j * 4 + i];
      local.t[i] = m[12 + i];
    }
  } else {
    return false;
  }
  tokens.expectClose("a transform");
  transform = transform.then(local);
  return true;
}

}  // namespace Text3DMF
