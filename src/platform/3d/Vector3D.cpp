#include "platform/3d/Vector3D.h"

#include <cmath>

void Vector3D::Normalize() {
  const double length = Length();
  if (length > 0 && length != 1) {
    const float reciprocal = float(1.0 / length);
    X *= reciprocal;
    Y *= reciprocal;
    Z *= reciprocal;
  }
}

double Vector3D::Length() const { return std::sqrt(double(X * X + Y * Y + Z * Z)); }

Vector3D Vector3D::Times(double factor) const {
  const float f = float(factor);
  return fromFloats(X * f, Y * f, Z * f);
}

Vector3D Vector3D::Cross(const Vector3D& v) const {
  return fromFloats(Y * v.Z - Z * v.Y, Z * v.X - X * v.Z, X * v.Y - Y * v.X);
}

void Quaternion::SetRotateAboutAxis(double x, double y, double z, double radians) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length <= 0) {
    *this = Quaternion();
    return;
  }
  const double s = std::sin(radians * 0.5) / length;
  W = float(std::cos(radians * 0.5));
  X = float(x * s);
  Y = float(y * s);
  Z = float(z * s);
}

Quaternion Quaternion::product(const Quaternion& a, const Quaternion& b) {
  Quaternion r;
  r.W = a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z;
  r.X = a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y;
  r.Y = a.W * b.Y - a.X * b.Z + a.Y * b.W + a.Z * b.X;
  r.Z = a.W * b.Z + a.X * b.Y - a.Y * b.X + a.Z * b.W;
  return r;
}

void Quaternion::MultiplyBy(const Quaternion& other) { *this = product(other, *this); }

Quaternion Quaternion::Inverse() const {
  const float norm = W * W + X * X + Y * Y + Z * Z;
  if (norm <= 0) return Quaternion();
  return Quaternion(W / norm, -X / norm, -Y / norm, -Z / norm);
}

void Quaternion::Normalize() {
  const double length = std::sqrt(double(W * W + X * X + Y * Y + Z * Z));
  if (length <= 0) {
    *this = Quaternion();
    return;
  }
  const float reciprocal = float(1.0 / length);
  W *= reciprocal;
  X *= reciprocal;
  Y *= reciprocal;
  Z *= reciprocal;
}

void Quaternion::toMatrix(float m[9]) const {
  Quaternion q = *this;
  q.Normalize();
  const float w = q.W, x = q.X, y = q.Y, z = q.Z;
  m[0] = 1 - 2 * (y * y + z * z);
  m[1] = 2 * (x * y - w * z);
  m[2] = 2 * (x * z + w * y);
  m[3] = 2 * (x * y + w * z);
  m[4] = 1 - 2 * (x * x + z * z);
  m[5] = 2 * (y * z - w * x);
  m[6] = 2 * (x * z - w * y);
  m[7] = 2 * (y * z + w * x);
  m[8] = 1 - 2 * (x * x + y * y);
}

Vector3D Quaternion::Transform(const Vector3D& v) const {
  float m[9];
  toMatrix(m);
  return Vector3D::fromFloats(m[0] * v.X + m[1] * v.Y + m[2] * v.Z, m[3] * v.X + m[4] * v.Y + m[5] * v.Z,
                              m[6] * v.X + m[7] * v.Y + m[8] * v.Z);
}
