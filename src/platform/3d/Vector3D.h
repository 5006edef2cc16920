#pragma once
// Vector3D and Quaternion of the 3D layer.
//
// Every component is held in single precision (float) although the interface
// passes doubles, and the arithmetic of a vector is single precision too;
// only a length's square root is taken in double. Callers that keep positions
// in these types therefore see the rounding of 32-bit floats.
//
// Coordinates are right-handed with +Y up; a rotation by a positive angle
// turns by the right-hand rule (about Y it takes (0, 0, 1) toward (1, 0, 0),
// about X it takes (0, 0, 1) toward (0, -1, 0)).

class Vector3D {
public:
  Vector3D() = default;
  Vector3D(double x, double y, double z) : X(float(x)), Y(float(y)), Z(float(z)) {}

  float X = 0, Y = 0, Z = 0;

  // Scales the vector to length 1 in place; a zero vector stays zero.
  void Normalize();
  double Dot(const Vector3D& other) const { return double(X * other.X + Y * other.Y + Z * other.Z); }
  double LenSquared() const { return double(X * X + Y * Y + Z * Z); }
  double Length() const;
  Vector3D Plus(const Vector3D& other) const { return fromFloats(X + other.X, Y + other.Y, Z + other.Z); }
  Vector3D Minus(const Vector3D& other) const { return fromFloats(X - other.X, Y - other.Y, Z - other.Z); }
  Vector3D Times(double factor) const;
  Vector3D Cross(const Vector3D& other) const;
  // Adds other to this vector in place.
  void Add(const Vector3D& other) {
    X += other.X;
    Y += other.Y;
    Z += other.Z;
  }

  bool operator==(const Vector3D& other) const { return X == other.X && Y == other.Y && Z == other.Z; }

  static Vector3D fromFloats(float x, float y, float z) {
    Vector3D v;
    v.X = x;
    v.Y = y;
    v.Z = z;
    return v;
  }
};

class Quaternion {
public:
  Quaternion() = default;  // the identity: no turn
  Quaternion(double w, double x, double y, double z) : W(float(w)), X(float(x)), Y(float(y)), Z(float(z)) {}

  float W = 1, X = 0, Y = 0, Z = 0;

  // Replaces this quaternion by the turn of `radians` about the axis
  // (x, y, z), which is normalised first. A zero axis gives the identity.
  void SetRotateAboutAxis(double x, double y, double z, double radians);
  // This becomes the turn `this` followed by `other` (other * this).
  void MultiplyBy(const Quaternion& other);
  // The vector turned by this quaternion (normalised first, so components
  // set by hand that are not of unit length still give a pure turn).
  Vector3D Transform(const Vector3D& vector) const;
  Quaternion Inverse() const;
  void Normalize();

  // a * b: the turn b followed by the turn a.
  static Quaternion product(const Quaternion& a, const Quaternion& b);
  // The 3 x 3 rotation matrix (row-major, acting on column vectors).
  void toMatrix(float matrix[9]) const;
};
