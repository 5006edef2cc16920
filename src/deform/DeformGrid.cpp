#include "deform/DeformGrid.h"

#include <charconv>

namespace Deform {

Grid Grid::flat() {
  Grid grid;
  for (int i = 1; i <= kPoints; ++i) {
    grid.x[size_t(i)] = -256 + 16 * columnOf(i);
    grid.y[size_t(i)] = -256 + 16 * rowOf(i);
    grid.z[size_t(i)] = 0;
  }
  return grid;
}

Vector3D tilePosition(int x, int y, int z) {
  // Z in whole numbers first (64 bits: a vertex pushed near the int limit
  // must not wrap), then to the 3D layer's floats.
  return Vector3D(1.95 * double(x), 1.95 * double(y), double(2 * (qint64(z) + 10)));
}

QByteArray VertexText(const Grid& grid) {
  static constexpr char kHead[] = "\t\t# vertices";
  // Each point: CR, three TABs and three numbers of at most 11 characters
  // with a space before each.
  QByteArray text(qsizetype(sizeof kHead - 1) + qsizetype(kPoints) * (4 + 3 * 12), Qt::Uninitialized);
  char* out = text.data();
  char* const end = out + text.size();
  for (const char* c = kHead; *c; ++c) *out++ = *c;
  for (int i = 1; i <= kPoints; ++i) {
    *out++ = '\r';
    *out++ = '\t';
    *out++ = '\t';
    *out++ = '\t';
    for (int value : {grid.x[size_t(i)], grid.y[size_t(i)], grid.z[size_t(i)]}) {
      *out++ = ' ';
      out = std::to_chars(out, end, value).ptr;
    }
  }
  text.truncate(out - text.data());
  return text;
}

}  // namespace Deform
