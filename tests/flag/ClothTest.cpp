// The cloth model and its dynamics, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "flag/Cloth.h"

namespace {

Cloth builtCloth(std::uint64_t seed = 7) {
  Cloth cloth(seed);
  cloth.Initialize();
  return cloth;
}

enum class Kind { Row, Column, Down, Up };

Kind kindOf(const Cloth& cloth, const Spring& spring) {
  const int r1 = spring.p1 / cloth.columnCount(), c1 = spring.p1 % cloth.columnCount();
  const int r2 = spring.p2 / cloth.columnCount(), c2 = spring.p2 % cloth.columnCount();
  if (r2 == r1) return Kind::Row;
  if (c2 == c1) return Kind::Column;
  return c2 > c1 ? Kind::Down : Kind::Up;
}

double energy(const Cloth& cloth) {
  double total = 0;
  for (const Particle& p : cloth.mParticles) total += 0.5 * p.fMass * p.vVelocity.LenSquared();
  for (const Spring& s : cloth.mSprings) {
    const double stretch =
        cloth.mParticles[size_t(s.p1)].vPosition.Minus(cloth.mParticles[size_t(s.p2)].vPosition).Length() -
        s.restLength;
    total += 0.5 * s.springConstant * stretch * stretch;
  }
  return total;
}

}  // namespace

TEST(ClothModel, GridOf117ParticlesWithTheFourMassesAndTwoPinnedCorners) {
  const Cloth cloth = builtCloth();
  ASSERT_EQ(cloth.rowCount(), 9);
  ASSERT_EQ(cloth.columnCount(), 13);
  ASSERT_EQ(cloth.mParticles.size(), 117u);

  std::map<float, int> countByMass;
  float massSum = 0;
  for (const Particle& p : cloth.mParticles) {
    ++countByMass[p.fMass];
    massSum += p.fMass;
  }
  const std::map<float, int> expected = {{0.1736111044883728f, 2}, {0.3472222089767456f, 2},
                                         {0.5208333134651184f, 36}, {1.0416666269302368f, 77}};
  EXPECT_EQ(countByMass, expected);
  EXPECT_NEAR(massSum, 100.0, 1e-4);
  EXPECT_FLOAT_EQ(cloth.particle(0, 0).fMass, 0.1736111044883728f);
  EXPECT_FLOAT_EQ(cloth.particle(8, 12).fMass, 0.1736111044883728f);
  EXPECT_FLOAT_EQ(cloth.particle(8, 0).fMass, 0.3472222089767456f);
  EXPECT_FLOAT_EQ(cloth.particle(0, 12).fMass, 0.3472222089767456f);
  EXPECT_FLOAT_EQ(cloth.particle(4, 6).fInvMass, 0.9600000381469727f);
  EXPECT_FLOAT_EQ(cloth.particle(0, 0).fInvMass, 5.760000228881836f);

  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 13; ++c) {
      const Particle& p = cloth.particle(r, c);
      EXPECT_EQ(p.bLocked, (r == 0 || r == 8) && c == 0) << r << "," << c;
      EXPECT_FLOAT_EQ(p.vPosition.X, float(c * double(8.333333015441895f)));
      EXPECT_FLOAT_EQ(p.vPosition.Y, float(75 - r * 9.375));
      EXPECT_GE(p.vPosition.Z, -0.5f);
      EXPECT_LT(p.vPosition.Z, 0.5f);
    }
}

TEST(ClothModel, FourHundredFourSpringsInTheirOrderAndRestingAtTheirBuiltLengths) {
  const Cloth cloth = builtCloth();
  ASSERT_EQ(cloth.mSprings.size(), 404u);
  std::map<Kind, int> count;
  for (const Spring& s : cloth.mSprings) ++count[kindOf(cloth, s)];
  EXPECT_EQ(count[Kind::Row], 108);
  EXPECT_EQ(count[Kind::Column], 104);
  EXPECT_EQ(count[Kind::Down], 96);
  EXPECT_EQ(count[Kind::Up], 96);

  auto at = [&](int r, int c) { return cloth.index(r, c); };
  const std::vector<std::pair<int, int>> first = {{at(0, 0), at(0, 1)}, {at(0, 0), at(1, 0)}, {at(0, 0), at(1, 1)},
                                                  {at(0, 1), at(0, 2)}, {at(0, 1), at(1, 1)}, {at(0, 1), at(1, 2)},
                                                  {at(0, 1), at(1, 0)}};
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(cloth.mSprings[i].p1, first[i].first) << i;
    EXPECT_EQ(cloth.mSprings[i].p2, first[i].second) << i;
  }
  EXPECT_EQ(cloth.mSprings.back().p1, at(8, 11));
  EXPECT_EQ(cloth.mSprings.back().p2, at(8, 12));
  EXPECT_EQ(cloth.mSprings[0].springConstant, 500.0f);
  EXPECT_EQ(cloth.mSprings[2].springConstant, 600.0f);

  for (const Spring& s : cloth.mSprings) {
    const double built =
        cloth.mParticles[size_t(s.p1)].vPosition.Minus(cloth.mParticles[size_t(s.p2)].vPosition).Length();
    EXPECT_EQ(s.restLength, float(built));
    EXPECT_EQ(s.damping, 2.0f);
    const double flat = kindOf(cloth, s) == Kind::Row ? 8.333333 : kindOf(cloth, s) == Kind::Column ? 9.375 : 12.543327;
    EXPECT_GE(s.restLength, flat - 1e-5);
  }
}

TEST(ClothModel, GravityFromTheSlider) {
  EXPECT_EQ(GravityFromSlider(0), 0.0f);
  EXPECT_EQ(GravityFromSlider(100), -32.17399978637695f);
  EXPECT_EQ(GravityFromSlider(200), -64.3479995727539f);
  EXPECT_EQ(WindFromSlider(25), 25.0f);
  EXPECT_EQ(WindFromSlider(150), 150.0f);
}

// At rest no spring pulls and nothing drags: each free particle feels its
// weight and a wind in the XZ plane, and the first step moves it by
// F / m * dt * dt.
TEST(ClothDynamics, FirstStepFromRestIsGravityAndWindOnly) {
  Cloth cloth = builtCloth();
  const Cloth before = cloth;
  cloth.CalcForces();
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 13; ++c) {
      const Particle& p = cloth.particle(r, c);
      if (p.bLocked) {
        EXPECT_EQ(p.vForces, Vector3D());
        continue;
      }
      EXPECT_EQ(p.vForces.Y, float(-32.17399978637695 * p.fMass)) << r << "," << c;
      EXPECT_GE(p.vForces.X, 0);
      EXPECT_GE(p.vForces.Z, 0);
      EXPECT_LT(std::hypot(p.vForces.X, p.vForces.Z), 100.0);
    }
  EXPECT_FLOAT_EQ(cloth.particle(4, 6).vForces.Y, -33.514583587646484f);
  EXPECT_FLOAT_EQ(cloth.particle(0, 5).vForces.Y, -16.757291793823242f);

  cloth = before;
  cloth.StepSimulation(0.01);
  Cloth forces = before;
  forces.CalcForces();
  const Particle& moved = cloth.particle(3, 4);
  const Particle& pushed = forces.particle(3, 4);
  EXPECT_NEAR(moved.vVelocity.Y, pushed.vForces.Y * pushed.fInvMass * 0.01, 1e-6);
  EXPECT_NEAR(moved.vPosition.Y - before.particle(3, 4).vPosition.Y,
              pushed.vForces.Y * pushed.fInvMass * 1e-4, 1e-5);
}

TEST(ClothDynamics, GravityFromTheSliderReachesTheNextStep) {
  for (const int slider : {0, 100, 200}) {
    Cloth cloth = builtCloth();
    cloth.params.gGravity = GravityFromSlider(slider);
    cloth.params.gWindFactor = 0;
    cloth.CalcForces();
    EXPECT_EQ(cloth.particle(4, 6).vForces.Y, float(double(GravityFromSlider(slider)) * double(1.0416666269302368f)))
        << slider;
  }
}

// Ten thousand steps (about 15 minutes of waving) in a strong wind and
// double gravity: the pinned corners stay put, nothing becomes NaN, and the
// energy stays within what the wind can feed a damped cloth.
TEST(ClothDynamics, EnergyStaysBoundedOverTenThousandStepsWithWind) {
  Cloth cloth(11);
  cloth.params.gWindFactor = 150;
  cloth.params.gGravity = GravityFromSlider(200);
  cloth.Initialize();
  const Vector3D top = cloth.particle(0, 0).vPosition, bottom = cloth.particle(8, 0).vPosition;
  // The cloth drops and stretches at first, then waves in a steady state
  // (about 8e4 here): the later half must not outgrow the earlier one.
  double highest = 0, earlier = 0, later = 0;
  for (int step = 0; step < 10000; ++step) {
    cloth.StepSimulation(0.01);
    if (step % 100 == 99) {
      const double e = energy(cloth);
      ASSERT_TRUE(std::isfinite(e)) << step;
      highest = std::max(highest, e);
      if (step >= 1000) (step < 5500 ? earlier : later) = std::max(step < 5500 ? earlier : later, e);
    }
  }
  EXPECT_LT(highest, 1e6);
  EXPECT_LT(later, 1.5 * earlier);
  for (const Particle& p : cloth.mParticles) {
    ASSERT_TRUE(std::isfinite(p.vPosition.X) && std::isfinite(p.vPosition.Y) && std::isfinite(p.vPosition.Z));
    EXPECT_LT(p.vPosition.Length(), 500.0);
  }
  EXPECT_EQ(cloth.particle(0, 0).vPosition, top);
  EXPECT_EQ(cloth.particle(8, 0).vPosition, bottom);
  EXPECT_EQ(cloth.particle(0, 0).vVelocity, Vector3D());
}

// Two particles at one place give their spring no direction: the force
// formula would divide by zero. The spring is left out of that pass, so
// no NaN reaches the positions.
TEST(ClothDynamics, ZeroLengthSpringGivesNoNaN) {
  Cloth cloth = builtCloth();
  cloth.particle(4, 7).vPosition = cloth.particle(4, 6).vPosition;
  for (int step = 0; step < 50; ++step) cloth.StepSimulation(0.01);
  for (const Particle& p : cloth.mParticles)
    ASSERT_TRUE(std::isfinite(p.vPosition.X) && std::isfinite(p.vPosition.Y) && std::isfinite(p.vPosition.Z));
  EXPECT_GT(cloth.particle(4, 7).vPosition.Minus(cloth.particle(4, 6).vPosition).Length(), 0.0);
}

TEST(ClothDynamics, NormalOfAFlatClothPointsOutOfItsPlane) {
  Cloth cloth = builtCloth();
  for (Particle& p : cloth.mParticles) p.vPosition.Z = 3;
  for (const auto& [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {8, 12}, {0, 12}, {8, 0}, {4, 6}, {0, 5}}) {
    const Vector3D n = cloth.ComputeNormal(r, c);
    EXPECT_NEAR(n.X, 0, 1e-6);
    EXPECT_NEAR(n.Y, 0, 1e-6);
    EXPECT_NEAR(n.Z, 1, 1e-6) << r << "," << c;
  }
}

TEST(ClothModel, SameSeedSameCloth) {
  Cloth a = builtCloth(3), b = builtCloth(3), c = builtCloth(4);
  for (int step = 0; step < 20; ++step) {
    a.StepSimulation(0.01);
    b.StepSimulation(0.01);
  }
  EXPECT_EQ(a.particle(5, 9).vPosition, b.particle(5, 9).vPosition);
  EXPECT_NE(builtCloth(3).particle(5, 9).vPosition, c.particle(5, 9).vPosition);
}
