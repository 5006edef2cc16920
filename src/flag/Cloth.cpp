/*
 * Simulates a cloth as a grid of point masses joined by springs and held at two corners.
 * Initialize builds points and springs from params and has to run before the first StepSimulation.
 * Each step sums the forces, then moves the points; ComputeNormal only reads the positions
 * reached.
 */
#include "flag/Cloth.h"

#include <cmath>

float WindFromSlider(int value) { return float(value); }

// Y grows upward, so the result is negative to pull down: 50 gives -16.087.
float GravityFromSlider(int value) { return float((-32.174 * value) / 100.0); }

Cloth::Cloth(std::uint64_t seed) : random_(seed) {}

// Shifting a 64-bit draw by 11 leaves 53 bits, as many as a double holds exactly; the result can
// be 0 but never 1.
double Cloth::Random() { return double(random_() >> 11) * 0x1.0p-53; }

void Cloth::Initialize() {
  // Both cell counts must be above zero, since they divide below. Ten cells need eleven points.
  const int cellRows = params.gNumRows;
  const int cellColumns = params.gNumColumns;
  rows_ = cellRows + 1;
  columns_ = cellColumns + 1;
  // Mass of one triangle, two to a cell: mass 1 over 10 x 10 cells gives 0.005.
  const float share = float(double(params.gClothMass) / (2.0 * cellRows * cellColumns));
  const float dx = float(double(params.gClothWidth) / cellColumns);
  const float dy = float(double(params.gClothHeight) / cellRows);

  mParticles.assign(size_t(rows_) * size_t(columns_), Particle());
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      Particle& p = particle(r, c);
      // Triangles meeting at the point, the cells being cut from upper
      // right to lower left.
      int triangles = 6;
      // Corners come first because they also pass the edge test.
      if (r == 0 && c == 0) triangles = 1;
      else if (r == cellRows && c == 0) triangles = 2;
      else if (r == 0 && c == cellColumns) triangles = 2;
      else if (r == cellRows && c == cellColumns) triangles = 1;
      else if (r == 0 || r == cellRows || c == 0 || c == cellColumns) triangles = 3;
      // A triangle gives each of its points a third, so the points add up to gClothMass. An inner
      // point in that example weighs 6 x 0.005 / 3 = 0.01.
      p.fMass = float(double(float(triangles * double(share))) / 3.0);
      p.fInvMass = float(1.0 / double(p.fMass));
      const double u = Random();
      p.vPosition = Vector3D(c * double(dx), double(params.gClothHeight) - r * double(dy), u - 0.5);
    }
  }
  // Both ends of column 0 are held: CalcForces adds no force to a locked point, so it gains no
  // speed.
  particle(0, 0).bLocked = true;
  particle(cellRows, 0).bLocked = true;

  mSprings.clear();
  mSprings.reserve(size_t(cellColumns * rows_ + cellRows * columns_ + 2 * cellRows * cellColumns));
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const int here = index(r, c);
      // Linking only rightward and downward gives each pair one spring; 2 x 2 cells make 20.
      if (c < cellColumns) addSpring(here, index(r, c + 1), params.gSpringTensionConstant);
      if (r < cellRows) addSpring(here, index(r + 1, c), params.gSpringTensionConstant);
      if (r < cellRows && c < cellColumns) addSpring(here, index(r + 1, c + 1), params.gSpringShearConstant);
      if (r < cellRows && c > 0) addSpring(here, index(r + 1, c - 1), params.gSpringShearConstant);
    }
  }
}

void Cloth::addSpring(int from, int to, float constant) {
  Spring spring;
  spring.p1 = from;
  spring.p2 = to;
  spring.springConstant = constant;
  spring.damping = params.gSpringDampingConstant;
  // Measured from the current positions, random depth included, so the cloth starts unstretched.
  // Positions must be set first.
  spring.restLength =
      float(mParticles[size_t(from)].vPosition.Minus(mParticles[size_t(to)].vPosition).Length());
  mSprings.push_back(spring);
}

void Cloth::CalcForces() {
  for (Particle& p : mParticles) p.vForces = Vector3D();
  Vector3D wind;
  for (Particle& p : mParticles) {
    if (p.bLocked) continue;
    p.vForces.Y = p.vForces.Y + float(double(params.gGravity) * double(p.fMass));

    Vector3D drag = p.vVelocity.Times(-1);
    drag.Normalize();
    p.vForces.Add(drag.Times(p.vVelocity.LenSquared() * double(params.gDragCoefficient)));

    // Blows mainly along +X, away from the held column, with a new direction and strength for each
    // point and step.
    wind.X = float(10 * Random());
    wind.Z = float(Random());
    wind.Y = 0;
    wind.Normalize();
    p.vForces.Add(wind.Times(double(params.gWindFactor) * Random()));
  }

  for (auto spring = mSprings.rbegin(); spring != mSprings.rend(); ++spring) {
    Particle& p1 = mParticles[size_t(spring->p1)];
    Particle& p2 = mParticles[size_t(spring->p2)];
    const Vector3D d = p1.vPosition.Minus(p2.vPosition);
    const float length = float(d.Length());
    // Two ends at one place give the spring no direction to push along;
    // it waits until the other forces part them.
    if (!(length > 0) || !std::isfinite(length)) continue;
    const Vector3D dv = p1.vVelocity.Minus(p2.vVelocity);
    const float stretch = spring->springConstant * float(length - spring->restLength);
    // The inner division gives the speed along the spring, the outer one makes d a unit vector.
    // Length 5, rest 4, constant 10 and no damping give t = 2, a pull of 10.
    const double t = (double(stretch) + double(spring->damping) * dv.Dot(d) / length) / length;
    const Vector3D force = d.Times(t);
    if (!p1.bLocked) p1.vForces.Add(force.Times(-1));
    if (!p2.bLocked) p2.vForces.Add(force);
  }
}

void Cloth::StepSimulation(double dt) {
  CalcForces();
  for (Particle& p : mParticles) {
    p.vAcceleration = p.vForces.Times(double(p.fInvMass));
    // Velocity is updated first and the position uses the new one, which keeps springs steadier
    // than using the old.
    p.vVelocity = p.vVelocity.Plus(p.vAcceleration.Times(dt));
    p.vPosition = p.vPosition.Plus(p.vVelocity.Times(dt));
  }
}

Vector3D Cloth::ComputeNormal(int row, int column) const {
  const Vector3D& here = particle(row, column).vPosition;
  const bool hasUp = row > 0, hasLeft = column > 0;
  const bool hasDown = row < rows_ - 1, hasRight = column < columns_ - 1;
  Vector3D up, left, down, right;
  if (hasUp) up = particle(row - 1, column).vPosition.Minus(here);
  if (hasLeft) left = particle(row, column - 1).vPosition.Minus(here);
  if (hasDown) down = particle(row + 1, column).vPosition.Minus(here);
  if (hasRight) right = particle(row, column + 1).vPosition.Minus(here);
  Vector3D normal;
  // The pairs go round in one direction, so their cross products agree: a flat cloth gives +Z. A
  // corner has one pair, an edge two.
  if (hasUp && hasLeft) normal.Add(up.Cross(left));
  if (hasLeft && hasDown) normal.Add(left.Cross(down));
  if (hasDown && hasRight) normal.Add(down.Cross(right));
  if (hasRight && hasUp) normal.Add(right.Cross(up));
  normal.Normalize();
  return normal;
}
