#pragma once
// One selection polygon. A selection is a list of them, applied in order:
// each adds its area (AddtoSelection true) or cuts it out of what the
// polygons before it selected (false). PolyPoints holds the corners; the
// polygon is closed implicitly (its last corner joins its first). While the
// user works the corners are in picture-window (view) coordinates; the kept
// selections of the palette hold picture coordinates.

#include <QPolygon>
#include <QVector>

class SelectionClass {
public:
  SelectionClass() = default;
  SelectionClass(bool add, const QPolygon& points) : AddtoSelection(add), PolyPoints(points) {}

  // A new polygon cuts out until a tool says otherwise.
  bool AddtoSelection = false;
  QPolygon PolyPoints;

  bool operator==(const SelectionClass& other) const {
    return AddtoSelection == other.AddtoSelection && PolyPoints == other.PolyPoints;
  }
};

using Selection = QVector<SelectionClass>;
