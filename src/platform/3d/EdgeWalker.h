#pragma once
// Which pixels a face covers. The rule:
//
//   A pixel is covered when its centre lies inside the triangle whose
//   corners are the face's screen positions rounded to the nearest 1/256
//   pixel (ties to even). A centre exactly on an edge belongs to the face
//   only if that edge is a left edge (the inside lies to its right) or a
//   top edge (level, the inside below it): of two faces that share an edge,
//   exactly one sees it that way (the top-left rule), so a surface of faces
//   draws every pixel centre on it exactly once.
//
// The decision is exact: positions are 64-bit integers in 1/256 pixel and
// the edge functions are evaluated in integers. That needs positions within
// 2^21 pixels of the origin (clipping keeps faces within 2^20 of the frame's
// centre; see Clipper.h): differences then take 30 bits and their products
// 60. A position beyond that, infinite or not a number is refused, and the
// face with it draws nothing.
//
// Speed: a row's bounds are first read from each edge's crossing worked out
// in doubles, which lies within 2^-36 of the exact crossing for frames up to
// 32768 pixels wide; only where it falls within a hair (2^-12) of a pixel
// centre, a tie or near enough that rounding could tip it, does the exact
// test at the columns beside it decide. No division per row.

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EdgeWalker {

// Screen positions in 1/256 pixel; pixel centres lie at 256 * i + 128.
constexpr qint64 kSubpixel = 256, kHalfPixel = kSubpixel / 2;
constexpr double kLargestPosition = 1 << 21;

// floor(n / d) for d > 0.
inline qint64 floorDivide(qint64 n, qint64 d) {
  const qint64 quotient = n / d;
  return quotient - (n % d < 0);
}

// The first pixel centre at or after subpixel position p, and the last one
// at or before it.
inline qint64 firstCentreFrom(qint64 p) { return -floorDivide(kHalfPixel - p, kSubpixel); }
inline qint64 lastCentreUpTo(qint64 p) { return floorDivide(p - kHalfPixel, kSubpixel); }

struct SubpixelPoint {
  qint64 x = 0, y = 0;
  // False for a position that is not a number or lies beyond 2^21 pixels:
  // converting it would be undefined, and the edge functions would overflow.
  bool snap(double px, double py) {
    if (!(std::fabs(px) <= kLargestPosition && std::fabs(py) <= kLargestPosition)) return false;
    x = nearest(px * kSubpixel);
    y = nearest(py * kSubpixel);
    return true;
  }
  // To the nearest, ties to even, in one instruction where there is SSE2.
  static qint64 nearest(double value) {
#if defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(value));
#else
    return std::llrint(value);
#endif
  }
};

// One edge P -> Q of a face as the bound it sets on each row's columns.
// With S a pixel centre and o the face's winding, the edge function
//     E(S) = o ((Q.x - P.x)(S.y - P.y) - (Q.y - P.y)(S.x - P.x))
// is positive inside. For column x of row y, E + bias = slope x + rest,
// with slope = 256 A, A = -o (Q.y - P.y), B = o (Q.x - P.x) and bias -1
// where ties are out (neither a left nor a top edge); rest grows by 256 B a
// row.
struct EdgeBound {
  // Left unset until setUp: a face sets up its three edges for every row.
  int kind;  // 1: bounds the first column, -1: the last, 0: level, the row is in while rest >= 0
  qint64 slope, rest, step;
  double inverse;  // -1 / slope

  void setUp(const SubpixelPoint& p, const SubpixelPoint& q, int orientation, int firstRow) {
    const qint64 a = -orientation * (q.y - p.y), b = orientation * (q.x - p.x);
    const qint64 bias = (a > 0 || (a == 0 && b > 0)) ? 0 : -1;
    rest = b * (kSubpixel * firstRow + kHalfPixel - p.y) + a * (kHalfPixel - p.x) + bias;
    step = kSubpixel * b;
    slope = kSubpixel * a;
    kind = a > 0 ? 1 : a < 0 ? -1 : 0;
    inverse = kind ? -1.0 / double(slope) : 0;
  }

  bool in(qint64 x) const { return slope * x + rest >= 0; }

  // The first column from `low` on that lies inside (high + 1: none up to
  // high), and the last one up to `high` (low - 1: none from low).
  qint64 firstIn(qint64 low, qint64 high) const { return crossing(low, high, true); }
  qint64 lastIn(qint64 low, qint64 high) const { return crossing(low, high, false); }

  // The crossing x = -rest / slope in doubles: rest (up to 2^60) and the
  // inverse are rounded once each and so is their product, 3 * 2^-53 of
  // |x| at most. Unless it lies within the hair of a column, the bound
  // follows from it at once; otherwise, and where it lies outside
  // [low, high], the exact test at the columns beside it decides.
  qint64 crossing(qint64 low, qint64 high, bool first) const {
    constexpr double kHair = 1.0 / 4096;
    if (low > high) return first ? low : high;  // the row is empty already
    const double at = double(rest) * inverse;
    if (at > double(low) && at < double(high)) {
      qint64 below = qint64(at);  // at > low >= 0: truncation is the floor
      const double fraction = at - double(below);
      if (fraction > kHair && fraction < 1 - kHair) return first ? below + 1 : below;
      if (fraction >= 0.5) ++below;
      return settle(below, low, high, first);
    }
    return settle(at <= double(low) ? low : high, low, high, first);
  }

  qint64 settle(qint64 x, qint64 low, qint64 high, bool first) const {
    if (first) {
      while (x > low && in(x - 1)) --x;
      while (x <= high && !in(x)) ++x;
    } else {
      while (x < high && in(x + 1)) ++x;
      while (x >= low && !in(x)) --x;
    }
    return x;
  }

  void nextRow() { rest += step; }
};

// A face's coverage inside a box of pixels [x0, x1) x [y0, y1) with x0 and
// y0 not negative, row by row from firstRow to lastRow.
class FaceCoverage {
public:
  SubpixelPoint corners[3];
  qint64 area = 0;  // twice the snapped face's signed area, in 1/256 pixel squared
  int firstRow = 0, lastRow = -1;

  // False when the face covers no pixel centre of the box (or a corner is
  // refused).
  bool setUp(const double x[3], const double y[3], int x0, int y0, int x1, int y1) {
    for (int k = 0; k < 3; ++k)
      if (!corners[k].snap(x[k], y[k])) return false;
    area = (corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
           (corners[2].x - corners[0].x) * (corners[1].y - corners[0].y);
    if (area == 0) return false;
    // The rows and columns whose pixel centres lie within the face's box.
    const qint64 top = firstCentreFrom(std::min({corners[0].y, corners[1].y, corners[2].y}));
    const qint64 bottom = lastCentreUpTo(std::max({corners[0].y, corners[1].y, corners[2].y}));
    const qint64 leftmost = firstCentreFrom(std::min({corners[0].x, corners[1].x, corners[2].x}));
    const qint64 rightmost = lastCentreUpTo(std::max({corners[0].x, corners[1].x, corners[2].x}));
    if (top > y1 - 1 || bottom < y0 || leftmost > x1 - 1 || rightmost < x0) return false;
    firstRow = int(std::max<qint64>(top, y0));
    lastRow = int(std::min<qint64>(bottom, y1 - 1));
    firstColumn_ = std::max<qint64>(leftmost, x0);
    lastColumn_ = std::min<qint64>(rightmost, x1 - 1);
    if (firstRow > lastRow || firstColumn_ > lastColumn_) return false;
    const int orientation = area > 0 ? 1 : -1;
    for (int e = 0; e < 3; ++e) edges_[e].setUp(corners[e], corners[(e + 1) % 3], orientation, firstRow);
    return true;
  }

  // The covered columns of the next row, from firstRow on (first > last:
  // none). Called once for each row up to lastRow.
  void nextSpan(int& first, int& last) {
    qint64 left = firstColumn_, right = lastColumn_;
    bool empty = false;
    for (EdgeBound& edge : edges_) {
      if (edge.kind > 0) left = edge.firstIn(left, right);
      else if (edge.kind < 0) right = edge.lastIn(left, right);
      else empty |= edge.rest < 0;
      edge.nextRow();
    }
    first = int(left);
    last = empty ? first - 1 : int(right);
  }

private:
  qint64 firstColumn_ = 0, lastColumn_ = -1;
  EdgeBound edges_[3];
};

}  // namespace EdgeWalker
