// Quarter turns of a whole picture (Module1.Rotate90CW and its siblings).
// For a source W wide and H high, the pixel (x, y) lands at
//   clockwise:          (H - 1 - y, x)          result H x W
//   half turn:          (W - 1 - x, H - 1 - y)  result W x H
//   counter-clockwise:  (y, W - 1 - x)          result H x W
// The quarter turns copy in square tiles so that both pictures are walked
// through the cache a few lines at a time; the half turn reverses rows.
// Each returns a new picture and leaves the source alone; the result is
// null when the run was stopped or the picture could not be made.

#include <algorithm>
#include <vector>

#include "convert/Effects.h"

namespace {

constexpr int kTile = 32;

// A picture whose every pixel the caller writes (no white fill first).
Picture unfilledPicture(int width, int height) {
  if (!Picture::sizeIsAcceptable(width, height)) return Picture();
  return Picture(QImage(width, height, QImage::Format_RGB32));
}

// result(X, Y) = mapping(rows, X, Y), tiled by result rows; rows holds the
// source's scanlines.
template <class Mapping>
Picture quarterTurn(const Picture& source, EffectRun& run, Mapping&& mapping) {
  if (source.isNull()) return Picture();
  std::vector<const quint32*> rows(source.Height());
  for (int y = 0; y < source.Height(); ++y) rows[y] = source.row(y);
  const int resultWidth = source.Height(), resultHeight = source.Width();
  Picture result = unfilledPicture(resultWidth, resultHeight);
  if (result.isNull()) return result;
  const int bands = (resultHeight + kTile - 1) / kTile;
  const bool finished = forEachRow(run, 0, bands - 1, [&](int band) {
    const int top = band * kTile, bottom = std::min(top + kTile, resultHeight);
    for (int left = 0; left < resultWidth; left += kTile) {
      const int right = std::min(left + kTile, resultWidth);
      for (int y = top; y < bottom; ++y) {
        quint32* to = result.row(y);
        for (int x = left; x < right; ++x) to[x] = mapping(rows.data(), x, y);
      }
    }
  });
  return finished ? result : Picture();
}

}  // namespace

Picture Rotate90CW(const Picture& source, EffectRun& run) {
  const int lastRow = source.Height() - 1;
  return quarterTurn(source, run, [lastRow](const quint32* const* rows, int x, int y) { return rows[lastRow - x][y]; });
}

Picture rotate90CCW(const Picture& source, EffectRun& run) {
  const int lastColumn = source.Width() - 1;
  return quarterTurn(source, run, [lastColumn](const quint32* const* rows, int x, int y) { return rows[x][lastColumn - y]; });
}

Picture rotate180(const Picture& source, EffectRun& run) {
  if (source.isNull()) return Picture();
  const int width = source.Width(), height = source.Height();
  Picture result = unfilledPicture(width, height);
  if (result.isNull()) return result;
  const bool finished = forEachRow(run, 0, height - 1, [&](int y) {
    const quint32* from = source.row(height - 1 - y);
    std::reverse_copy(from, from + width, result.row(y));
  });
  return finished ? result : Picture();
}
