#pragma once
// The deform editor's grid: 33 x 33 points, numbered 1 to 1089 column by
// column (point i lies in column (i - 1) / 33 and row (i - 1) % 33), each a
// whole-number vertex of the surface model. A flat grid runs over
// -256..256 in steps of 16 in x and y with z = 0.
//
// Every point carries a selection tile floating in front of it. A tile's
// place in the model (before the model is moved or turned with the keys) is
//     (1.95 x, 1.95 y, 2 (z + 10))
// so neighbouring tiles stand 31.2 units apart while the surface, drawn at
// scale 2, puts its points 32 apart: the tiles sit a little inside the
// surface's edge and 20 units in front of it.

#include <QByteArray>
#include <array>

#include "platform/3d/Vector3D.h"

namespace Deform {

constexpr int kSide = 33;
constexpr int kPoints = kSide * kSide;  // 1089
// Index 0 holds no point: arrays run 0..1089 so point i sits at index i.
constexpr int kSlots = kPoints + 1;

inline int columnOf(int point) { return (point - 1) / kSide; }
inline int rowOf(int point) { return (point - 1) % kSide; }
inline int pointAt(int column, int row) { return column * kSide + row + 1; }

struct Grid {
  std::array<int, kSlots> x{}, y{}, z{};

  static Grid flat();
  bool operator==(const Grid&) const = default;
};

// The tile's place in the model for a vertex (single precision, as the 3D
// layer keeps it).
Vector3D tilePosition(int x, int y, int z);
inline Vector3D tilePosition(const Grid& grid, int point) {
  return tilePosition(grid.x[size_t(point)], grid.y[size_t(point)], grid.z[size_t(point)]);
}

// The vertex list of the surface text: TAB TAB "# vertices", then for each
// point CR TAB TAB TAB and " x y z" in decimal; no line end after the last.
QByteArray VertexText(const Grid& grid);

}  // namespace Deform
