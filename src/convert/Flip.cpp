// Flips of the whole picture (Rotate Canvas rows "Flip Horizontally" and
// "Flip Vertically"), into a destination of the source's size:
//   horizontally:  B(W - 1 - x, y) = A(x, y)
//   vertically:    B(x, H - 1 - y) = A(x, y)
// Flipping twice the same way gives the picture back.

#include <algorithm>

#include "convert/Effects.h"

namespace {

bool sameSize(const Picture& source, Picture& destination) {
  if (destination.size() != source.size()) destination = Picture::unfilled(source.Width(), source.Height());
  return !destination.isNull() || source.isNull();
}

}  // namespace

bool flipHorizontally(const Picture& source, Picture& destination, EffectRun& run) {
  if (!sameSize(source, destination)) return false;
  const int width = source.Width();
  return forEachRow(run, 0, source.Height() - 1, [&](int y) {
    const quint32* from = source.row(y);
    std::reverse_copy(from, from + width, destination.row(y));
  });
}

bool flipVertically(const Picture& source, Picture& destination, EffectRun& run) {
  if (!sameSize(source, destination)) return false;
  const int width = source.Width(), height = source.Height();
  return forEachRow(run, 0, height - 1, [&](int y) {
    const quint32* from = source.row(height - 1 - y);
    std::copy(from, from + width, destination.row(y));
  });
}
