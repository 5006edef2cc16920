#include "stereo/StereogramGenerator.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr int kPixelsPerInch = 72;
constexpr quint32 kOpaque = 0xff000000u;

std::uint64_t runSeed(const StereogramSettings& settings) {
  if (settings.seed) return *settings.seed;
  std::random_device device;
  return (std::uint64_t(device()) << 32) ^ device();
}

}  // namespace

Stereo::Stereo(const StereogramSettings& settings) : settings_(settings) {}

bool Stereo::InitializeStereo(const Picture& depthPicture, int x1, int x2, int y1, int y2) {
  max3DDepth = settings_.maxDistance * kPixelsPerInch;
  min3DDepth = settings_.minDistance * kPixelsPerInch;
  eyeSep = 2.5 * kPixelsPerInch;
  obsDist = 14 * kPixelsPerInch;

  depth_ = depthPicture;
  // The region never starts left of or above the picture and ends at most
  // one pixel past it.
  x1_ = std::max(x1, 0);
  y1_ = std::max(y1, 0);
  x2_ = std::min(x2, depth_.Width());
  y2_ = std::min(y2, depth_.Height());
  picHiddenBG = Picture();
  same.clear();
  if (depth_.isNull() || columns() <= 0 || rows() <= 0) {
    x2_ = x1_ - 1;
    y2_ = y1_ - 1;
    return true;
  }
  const QSize size(columns(), rows());
  picHiddenBG = bufferMaker ? bufferMaker(size) : Picture(size.width(), size.height());
  if (picHiddenBG.isNull() || picHiddenBG.size() != size) {
    picHiddenBG = Picture();
    return false;
  }
  same.assign(std::size_t(x2_) + 1, 0);
  return true;
}

void Stereo::MakeSepTable() {
  const int step = (max3DDepth - min3DDepth) / 256;
  for (int i = 0; i < 256; ++i) {
    const int z = max3DDepth - i * step;
    const int a = static_cast<int>(eyeSep * z);
    const int distance = obsDist + z;
    sepTable[i] = distance > 0 ? std::max(a / distance, 0) : 0;
  }
}

int Stereo::GetColorDepth(QRgb colour) {
  const std::uint64_t product = std::uint64_t((colour >> 16) & 0xff) * ((colour >> 8) & 0xff) * (colour & 0xff);
  // Truncation, in whole numbers: the same index as p * 256.0 / 16777215.0
  // truncated, since no such quotient lies within rounding of a whole number.
  return static_cast<int>(product * 256 / 16777215);
}

Stereo::TileAxis Stereo::tileAxis(int side) {
  if (side >= 7) return {side - 5, side - 6};
  return {std::max(side, 1), std::max(side, 1)};
}

void Stereo::rowDone(const EffectRun& run, int stageStart, int row) const {
  const int step = std::max(rows() / 100, 1);
  const int done = row + 1;
  if (done % step == 0 || done == rows()) run.report(stageStart + done, progressMaximum());
}

bool Stereo::genRandomDot(const EffectRun& run) {
  if (picHiddenBG.isNull()) return !run.stopped();
  std::mt19937_64 engine(runSeed(settings_));
  const quint32 first = kOpaque | (settings_.dotColour1 & 0xffffffu);
  const quint32 second = kOpaque | (settings_.dotColour2 & 0xffffffu);
  const int width = columns();
  for (int r = 0; r < rows(); ++r) {
    quint32* line = picHiddenBG.row(r);
    // One random bit a dot: 0 draws the first colour, 1 the second.
    for (int x = 0; x < width; x += 64) {
      std::uint64_t bits = engine();
      const int end = std::min(x + 64, width);
      for (int u = x; u < end; ++u, bits >>= 1) line[u] = (bits & 1) ? second : first;
    }
    if (run.stopped()) return false;
    rowDone(run, 20, r);
  }
  return true;
}

bool Stereo::TilePattern(const EffectRun& run) {
  if (picHiddenBG.isNull()) return !run.stopped();
  const Picture& tile = settings_.tile;
  if (tile.isNull()) {
    // The palette refuses Convert without a tile; a run without one keeps
    // the buffer's plain white.
    picHiddenBG.fill(0xffffffffu);
    return !run.stopped();
  }
  const TileAxis across = tileAxis(tile.Width());
  const TileAxis down = tileAxis(tile.Height());
  // Every copy is the same scaled tile and each later copy covers the
  // overlapping column and row of the one before, so the background is that
  // copy's first step x step pixels repeated from the region's corner.
  Picture copy = tile;
  if (across.drawn != tile.Width() || down.drawn != tile.Height()) {
    Picture scaled(across.drawn, down.drawn);
    scaled.drawPicture(tile, scaled.rect(), tile.rect());
    if (!scaled.isNull()) copy = scaled;
  }
  const int width = columns();
  for (int r = 0; r < rows(); ++r) {
    quint32* line = picHiddenBG.row(r);
    const quint32* from = copy.row(r % down.step);
    int filled = std::min(across.step, width);
    for (int u = 0; u < filled; ++u) line[u] = kOpaque | from[u];
    while (filled < width) {
      const int more = std::min(filled, width - filled);
      std::memcpy(line + filled, line, std::size_t(more) * sizeof(quint32));
      filled += more;
    }
    if (run.stopped()) return false;
    rowDone(run, 20, r);
  }
  return true;
}

bool Stereo::GenStereogram(Picture& destination, const EffectRun& run) {
  if (picHiddenBG.isNull()) return !run.stopped();
  const int depthWidth = depth_.Width(), depthHeight = depth_.Height();
  const int lastInside = std::min({x2_, depthWidth - 1, destination.Width() - 1});
  int* link = same.data();
  for (int r = 0; r < rows(); ++r) {
    const int y = y1_ + r;
    const quint32* depthRow = depth_.row(std::min(y, depthHeight - 1));
    for (int x = x1_; x <= x2_; ++x) link[x] = x;

    quint32 lastColour = ~0u;
    int separation = 0;
    auto claim = [&](int x, quint32 colour) {
      if (colour != lastColour) {
        lastColour = colour;
        separation = sepTable[GetColorDepth(colour)];
      }
      const int left = x - separation / 2;
      const int right = left + separation;
      if (left >= x1_ && right <= x2_ && link[left] == left) link[left] = right;
    };
    const int lastRead = std::min(x2_, depthWidth - 1);
    for (int x = x1_; x <= lastRead; ++x) claim(x, depthRow[x] & 0xffffffu);
    // One past the picture: the edge pixel's depth.
    for (int x = lastRead + 1; x <= x2_; ++x) claim(x, depthRow[depthWidth - 1] & 0xffffffu);

    // Links point right and the row is filled from the right, so the pixel
    // a link reads is already final; unlinked pixels keep the background.
    quint32* line = picHiddenBG.row(r);
    for (int x = x2_; x >= x1_; --x)
      if (link[x] != x) line[x - x1_] = line[link[x] - x1_];

    if (y < destination.Height() && lastInside >= x1_)
      std::memcpy(destination.row(y) + x1_, line, std::size_t(lastInside - x1_ + 1) * sizeof(quint32));
    if (run.stopped()) return false;
    rowDone(run, 20 + rows(), r);
  }
  return true;
}

StereogramEnding makeStereogram(const StereogramSettings& settings, const Picture& depthPicture,
                                Picture& destination, const QRect& box, const EffectRun& run) {
  Stereo stereo(settings);
  if (!stereo.InitializeStereo(depthPicture, box.left(), box.right(), box.top(), box.bottom()))
    return StereogramEnding::BuffersFailed;
  run.report(10, stereo.progressMaximum());
  if (run.stopped()) return StereogramEnding::Stopped;
  stereo.MakeSepTable();
  run.report(20, stereo.progressMaximum());
  if (run.stopped()) return StereogramEnding::Stopped;
  const bool background = settings.randomStatic ? stereo.genRandomDot(run) : stereo.TilePattern(run);
  if (!background || run.stopped()) return StereogramEnding::Stopped;
  if (!stereo.GenStereogram(destination, run)) return StereogramEnding::Stopped;
  return StereogramEnding::Finished;
}
