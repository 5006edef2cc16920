// The coverage decision on its own: the spans the edge walker gives against
// the rule tested at every pixel centre, in integers, on corners the test
// rounds to the subpixel grid itself.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/3d/EdgeWalker.h"

using EdgeWalker::FaceCoverage;
using EdgeWalker::SubpixelPoint;

namespace {

// A position in 1/256 pixel: 256 p is exact in a double, and rounded here
// to the nearest integer, ties to even, from its floor.
struct GridPoint {
  qint64 x, y;
  static qint64 round(double p) {
    const double scaled = p * 256, below = std::floor(scaled), fraction = scaled - below;
    const qint64 whole = qint64(below);
    return fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0) ? whole + 1 : whole;
  }
  GridPoint(double px, double py) : x(round(px)), y(round(py)) {}
};

// The rule at one pixel centre, on corners in 1/256 pixel: inside every
// edge, or on an edge that is a left or a top one.
bool ruleCovers(const GridPoint corners[3], qint64 x, qint64 y) {
  const __int128 area = __int128(corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
                        __int128(corners[2].x - corners[0].x) * (corners[1].y - corners[0].y);
  if (area == 0) return false;
  const int o = area > 0 ? 1 : -1;
  const qint64 sx = 256 * x + 128, sy = 256 * y + 128;
  for (int e = 0; e < 3; ++e) {
    const GridPoint& p = corners[e];
    const GridPoint& q = corners[(e + 1) % 3];
    const __int128 value = o * (__int128(q.x - p.x) * (sy - p.y) - __int128(q.y - p.y) * (sx - p.x));
    const qint64 a = -o * (q.y - p.y), b = o * (q.x - p.x);
    if (value < 0 || (value == 0 && !(a > 0 || (a == 0 && b > 0)))) return false;
  }
  return true;
}

// Counts, over a box of pixels, where the walker's spans and the rule
// disagree, and the spans that reach outside the box (whose pixels the
// renderer would write past its rows).
struct Walked {
  long covered = 0, wrong = 0, outsideBox = 0;
  qint64 firstX = 0, firstY = 0;
};

Walked walk(const double xs[3], const double ys[3], int x0, int y0, int x1, int y1) {
  Walked result;
  std::vector<std::pair<int, int>> spans(size_t(y1 - y0), {0, -1});
  FaceCoverage coverage;
  if (coverage.setUp(xs, ys, x0, y0, x1, y1)) {
    for (int y = coverage.firstRow; y <= coverage.lastRow; ++y) {
      int first, last;
      coverage.nextSpan(first, last);
      if (first > last) continue;
      if (y < y0 || y >= y1 || first < x0 || last >= x1) ++result.outsideBox;
      else spans[size_t(y - y0)] = {first, last};
    }
  }
  const GridPoint corners[3] = {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}};
  for (int y = y0; y < y1; ++y) {
    const auto [first, last] = spans[size_t(y - y0)];
    for (int x = x0; x < x1; ++x) {
      const bool walked = x >= first && x <= last;
      result.covered += walked;
      if (walked != ruleCovers(corners, x, y) && !result.wrong++) result.firstX = x, result.firstY = y;
    }
  }
  return result;
}

}  // namespace

TEST(EdgeWalker, SnappingRoundsToTheNearestSubpixelAndRefusesWhatItCannotHold) {
  struct Case {
    double position;
    bool held;
    qint64 snapped;
  };
  const double largest = 1 << 21;
  for (const Case& c : {Case{0.5 / 256, true, 0}, Case{1.5 / 256, true, 2}, Case{2.5 / 256, true, 2},
                        Case{-1.5 / 256, true, -2}, Case{0.7 / 256, true, 1}, Case{-0.7 / 256, true, -1},
                        Case{10.25, true, 2624}, Case{largest, true, qint64(largest) * 256},
                        Case{-largest, true, -qint64(largest) * 256}, Case{std::nextafter(largest, 1e300), false, 0},
                        Case{1e30, false, 0}, Case{std::numeric_limits<double>::infinity(), false, 0},
                        Case{-std::numeric_limits<double>::infinity(), false, 0},
                        Case{std::numeric_limits<double>::quiet_NaN(), false, 0}}) {
    SubpixelPoint across, down;
    EXPECT_EQ(across.snap(c.position, 3), c.held) << c.position;
    EXPECT_EQ(down.snap(3, c.position), c.held) << c.position;
    if (c.held) {
      EXPECT_EQ(across.x, c.snapped) << c.position;
      EXPECT_EQ(across.y, 768) << c.position;
      EXPECT_EQ(down.x, 768) << c.position;
      EXPECT_EQ(down.y, c.snapped) << c.position;
    }
  }
}

TEST(EdgeWalker, SpansFollowTheRuleAlsoWhereEdgesRunThroughPixelCentres) {
  // Corners anywhere, and corners on pixel centres with the first edge a
  // whole multiple of a short step, so that it runs through a pixel centre
  // every few rows: the ties, where a crossing reckoned in doubles lands a
  // hair to either side of the centre. Small faces, and faces up to 2^21
  // pixels long crossing a frame 32768 pixels wide, far from its origin,
  // where that crossing lies furthest from the exact one.
  std::mt19937_64 random(5);
  auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  struct Kind {
    double reach;
    bool onCentres;
    int x0, width, height;
  };
  for (const Kind& kind : {Kind{40, false, 0, 64, 64}, Kind{400, true, 0, 64, 64}, Kind{1 << 20, false, 32000, 768, 24},
                           Kind{1 << 20, true, 32000, 768, 24}, Kind{3000, true, 16000, 512, 64}}) {
    for (int k = 0; k < 300; ++k) {
      double xs[3], ys[3];
      for (int c = 0; c < 3; ++c) {
        xs[c] = kind.x0 + kind.width / 2.0 + uniform(-kind.reach, kind.reach);
        ys[c] = kind.height / 2.0 + uniform(-kind.reach, kind.reach);
      }
      if (kind.onCentres) {
        xs[0] = kind.x0 + uniform(0, kind.width);
        ys[0] = uniform(0, kind.height);
        for (int c = 0; c < 3; ++c) xs[c] = std::floor(xs[c]) + 0.5, ys[c] = std::floor(ys[c]) + 0.5;
        const int stepX = int(uniform(-7, 8)), stepY = int(uniform(1, 8));
        const double steps = std::floor(uniform(1, kind.reach / 8));
        xs[1] = xs[0] + stepX * steps;
        ys[1] = ys[0] + stepY * steps;
      }
      const Walked result = walk(xs, ys, kind.x0, 0, kind.x0 + kind.width, kind.height);
      ASSERT_EQ(result.outsideBox, 0) << "reach " << kind.reach << ", face " << k;
      ASSERT_EQ(result.wrong, 0) << "reach " << kind.reach << ", face " << k << ": first at " << result.firstX << ","
                                 << result.firstY;
    }
  }
}

TEST(EdgeWalker, TwoFacesSharingAnEdgeCoverEachCentreOfTheirQuadOnce) {
  std::mt19937_64 random(9);
  auto centre = [&](int range) { return std::floor(std::uniform_real_distribution<double>(0, range)(random)) + 0.5; };
  for (int k = 0; k < 500; ++k) {
    // p and q shared; r and s on either side of the line through them.
    const double p[2] = {centre(64), centre(64)}, q[2] = {centre(64), centre(64)};
    const double r[2] = {centre(64), centre(64)}, s[2] = {centre(64), centre(64)};
    auto side = [&](const double* t) { return (q[0] - p[0]) * (t[1] - p[1]) - (q[1] - p[1]) * (t[0] - p[0]); };
    if (!(side(r) * side(s) < 0)) continue;
    const double ax[3] = {p[0], q[0], r[0]}, ay[3] = {p[1], q[1], r[1]};
    const double bx[3] = {q[0], p[0], s[0]}, by[3] = {q[1], p[1], s[1]};
    FaceCoverage a, b;
    const bool aAny = a.setUp(ax, ay, 0, 0, 64, 64), bAny = b.setUp(bx, by, 0, 0, 64, 64);
    for (int y = 0; y < 64; ++y) {
      int aFirst = 0, aLast = -1, bFirst = 0, bLast = -1;
      if (aAny && y >= a.firstRow && y <= a.lastRow) a.nextSpan(aFirst, aLast);
      if (bAny && y >= b.firstRow && y <= b.lastRow) b.nextSpan(bFirst, bLast);
      for (int x = 0; x < 64; ++x) {
        const int count = (x >= aFirst && x <= aLast) + (x >= bFirst && x <= bLast);
        const GridPoint corners[2] = {{p[0], p[1]}, {q[0], q[1]}};
        // On the shared edge itself (strictly between p and q) the centre
        // belongs to exactly one face.
        const qint64 sx = 256 * x + 128, sy = 256 * y + 128;
        const __int128 onLine = __int128(corners[1].x - corners[0].x) * (sy - corners[0].y) -
                                __int128(corners[1].y - corners[0].y) * (sx - corners[0].x);
        const bool between = (sx - corners[0].x) * (sx - corners[1].x) + (sy - corners[0].y) * (sy - corners[1].y) < 0;
        if (onLine == 0 && between) {
          ASSERT_EQ(count, 1) << "face pair " << k << " at " << x << "," << y;
        }
        ASSERT_LE(count, 1) << "face pair " << k << " at " << x << "," << y;
      }
    }
  }
}
