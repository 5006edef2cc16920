#pragma once
// One selection polygon. A selection is a list of them, applied in order:
// each adds its area (AddtoSelection true) or cuts it out (false).
// PolyPoints holds the corners in picture-window coordinates.

#include <QPolygon>
#include <QVector>

class SelectionClass {
public:
  bool AddtoSelection = true;
  QPolygon PolyPoints;
};

using Selection = QVector<SelectionClass>;
