#pragma once
// cLine: one straight segment from (x1, y1, z1) to (x2, y2, z2) with the
// descriptive fields that travel with it, and its measures in the plane
// (Z plays no part in them): length, midpoint, slope, the line a x + b y = c
// and the crossing with another segment's line.

#include <QColor>
#include <QString>
#include <memory>

class cLine {
public:
  cLine() = default;
  cLine(double x1, double y1, double x2, double y2);
  // A copy of other with every coordinate multiplied by factor (z included);
  // the descriptive fields come along unchanged.
  cLine(const cLine& other, double factor);

  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  QColor myColor = QColor(0, 0, 0);
  qint32 xOffset = 0, yOffset = 0;
  bool isCurve = false;
  bool showLabels = false;
  qint32 ListIndex = 0;
  bool isApprox = false;
  bool ShowCurveEnd = false;
  QString Tag;
  QString myCall;
  qint32 CallIndex = 0;           // not carried by copies
  double RecordedLength = 0;      // as recorded; not the computed Length
  qint32 EndPointP1P2 = 0;
  double TraverseDeparture = 0;   // not carried by copies
  double TraverseLatitude = 0;    // not carried by copies
  double z1 = 0, z2 = 0;

  double Length() const;
  // A new record whose x1, y1 hold the midpoint; everything else default.
  cLine MidPoint() const;
  // Rise over run. A vertical segment gives +infinity going up and
  // -infinity going down, and a segment without length 0, without dividing
  // by zero.
  double Slope() const;
  double a() const { return y2 - y1; }
  double b() const { return x1 - x2; }
  double c() const { return a() * x1 + b() * y1; }
  // Copies the coordinates and every descriptive field but CallIndex and
  // the traverse values.
  cLine Copy() const;
  qint32 X1i() const;
  qint32 Y1i() const;
  qint32 X2i() const;
  qint32 Y2i() const;
  // Where the line through this segment crosses the line through other (as
  // x1, y1 of a new record), whether or not the segments themselves meet;
  // null when the lines are parallel or a segment has no length.
  std::unique_ptr<cLine> CrossesOtherLineSegmentAt(const cLine& other) const;
};

namespace Deform {
// The program's one conversion of a double to a 32-bit whole number:
// toward zero, held within the 32-bit range; not-a-number gives 0.
qint32 wholeNumber(double value);
}  // namespace Deform
