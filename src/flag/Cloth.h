#pragma once
// The animated flag's cloth: a grid of point masses (Particle) joined by
// damped springs (Spring), moved by gravity, air drag, a random wind and the
// springs, one semi-implicit Euler step at a time.
//
// Grid: gNumRows + 1 rows by gNumColumns + 1 columns of particles. Row 0 is
// the top edge (Y = gClothHeight), column 0 the pole side (X = 0); Z points
// out of the cloth's plane. The two corners of the pole side are pinned.
//
// Masses: every grid cell is cut along its diagonal from upper right to
// lower left into two triangles, each carrying gClothMass / (number of
// triangles), spread equally over its three corners; a particle's mass is
// that share times the number of triangles meeting at it, over three.
//
// Springs, appended grid point by grid point (row outer, column inner), each
// with the grid point as p1: a tension spring to the right and one down, a
// shear spring down-right and one down-left. Their order fixes the order in
// which spring forces are summed (last to first).
//
// Forces on every free particle (v its velocity, m its mass):
//   gravity (0, gGravity * m, 0)
//   drag    -gDragCoefficient * |v|^2 * v / |v|
//   wind    gWindFactor * u3 * normalise(10 * u1, 0, u2), u1..u3 in [0, 1)
//   spring  on p1: -(k * (len - rest) + damping * (dv . d) / len) * d / len,
//           d = p1 - p2, dv = v1 - v2; on p2 the opposite
// Positions and forces are Vector3D, so they hold single-precision values
// as the 3D layer does.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/3d/Vector3D.h"

struct SimParameters {
  float gGravity = -32.174f;            // feet per second squared, along Y
  float gWindFactor = 100;
  float gDragCoefficient = 0.01f;
  float gSpringTensionConstant = 500;   // row and column springs
  float gSpringShearConstant = 600;     // diagonal springs
  float gSpringDampingConstant = 2;
  int gNumRows = 8;                     // cells, not particles
  int gNumColumns = 12;
  float gClothMass = 100;
  float gClothWidth = 100;
  float gClothHeight = 75;
};

// The flag page's sliders: wind 25..150 is the wind factor itself; gravity
// 0..200 scales standard gravity, 100 being -32.174.
float WindFromSlider(int value);
float GravityFromSlider(int value);

struct Particle {
  float fMass = 0;
  float fInvMass = 0;
  Vector3D vPosition;
  Vector3D vVelocity;
  Vector3D vAcceleration;
  Vector3D vForces;
  bool bLocked = false;
};

struct Spring {
  int p1 = 0, p2 = 0;  // particle indexes (row * columns + column)
  float springConstant = 0;
  float damping = 0;
  float restLength = 0;
};

class Cloth {
public:
  // seed fixes the random offsets and the wind; the window takes a fresh one.
  explicit Cloth(std::uint64_t seed);

  // Parameters the next Initialize builds from; the force pass reads the
  // wind and the gravity anew on every step, so the page's sliders act at
  // once.
  SimParameters params;

  // Builds the cloth at rest: particles with their masses, a random offset
  // in [-0.5, 0.5) out of the plane each, the two pinned corners, springs
  // whose rest lengths are their lengths as built.
  void Initialize();
  void CalcForces();
  // CalcForces, then every particle: a = F / m, v += a dt, p += v dt.
  void StepSimulation(double dt);
  // The unit normal of the cloth at a grid point (zero where flat sums
  // cancel).
  Vector3D ComputeNormal(int row, int column) const;

  int rowCount() const { return rows_; }
  int columnCount() const { return columns_; }
  int index(int row, int column) const { return row * columns_ + column; }
  Particle& particle(int row, int column) { return mParticles[size_t(index(row, column))]; }
  const Particle& particle(int row, int column) const { return mParticles[size_t(index(row, column))]; }

  std::vector<Particle> mParticles;  // row-major
  std::vector<Spring> mSprings;

  // A double in [0, 1) from the cloth's own generator.
  double Random();

private:
  void addSpring(int from, int to, float constant);

  std::mt19937_64 random_;
  int rows_ = 0, columns_ = 0;
};
