#include "deform/cLine.h"

#include <cmath>
#include <limits>

namespace Deform {
qint32 wholeNumber(double value) {
  if (std::isnan(value)) return 0;
  if (value <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
  if (value >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
  return qint32(value);
}
}  // namespace Deform

namespace {
// Everything but the coordinates that a copy carries.
void copyDescription(const cLine& from, cLine& to) {
  to.isApprox = from.isApprox;
  to.isCurve = from.isCurve;
  to.ListIndex = from.ListIndex;
  to.myCall = from.myCall;
  to.myColor = from.myColor;
  to.ShowCurveEnd = from.ShowCurveEnd;
  to.showLabels = from.showLabels;
  to.Tag = from.Tag;
  to.xOffset = from.xOffset;
  to.yOffset = from.yOffset;
  to.RecordedLength = from.RecordedLength;
  to.EndPointP1P2 = from.EndPointP1P2;
}
}  // namespace

cLine::cLine(double x1Value, double y1Value, double x2Value, double y2Value)
    : x1(x1Value), x2(x2Value), y1(y1Value), y2(y2Value) {}

cLine::cLine(const cLine& other, double factor) {
  x1 = other.x1 * factor;
  x2 = other.x2 * factor;
  y1 = other.y1 * factor;
  y2 = other.y2 * factor;
  z1 = other.z1 * factor;
  z2 = other.z2 * factor;
  copyDescription(other, *this);
}

double cLine::Length() const {
  const double s = std::pow(x2 - x1, 2.0) + std::pow(y2 - y1, 2.0);
  return s == 0 ? 0 : std::sqrt(s);
}

cLine cLine::MidPoint() const {
  cLine middle;
  middle.x1 = (x1 + x2) / 2;
  middle.y1 = (y1 + y2) / 2;
  return middle;
}

double cLine::Slope() const {
  const double run = x2 - x1, rise = y2 - y1;
  if (run == 0) {
    if (rise == 0) return 0;
    return rise > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  }
  return rise / run;
}

cLine cLine::Copy() const { return cLine(*this, 1.0); }

qint32 cLine::X1i() const { return Deform::wholeNumber(x1); }
qint32 cLine::Y1i() const { return Deform::wholeNumber(y1); }
qint32 cLine::X2i() const { return Deform::wholeNumber(x2); }
qint32 cLine::Y2i() const { return Deform::wholeNumber(y2); }

std::unique_ptr<cLine> cLine::CrossesOtherLineSegmentAt(const cLine& other) const {
  const double a1 = a(), b1 = b(), c1 = c();
  const double a2 = other.a(), b2 = other.b(), c2 = other.c();
  const double det = a1 * b2 - a2 * b1;
  if (det == 0) return nullptr;
  const double x = (b2 * c1 - b1 * c2) / det;
  const double y = (a1 * c2 - a2 * c1) / det;
  return std::make_unique<cLine>(x, y, 0, 0);
}
