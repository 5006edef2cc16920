#include "stereo/StereogramGenerator.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr int kPixelsPerInch = 72;
constexpr quint32 kOpaque = 0xff000000u;

// SplitMix64: a small, fast stream of random 64-bit words.
std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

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
  seed_ = runSeed(settings_);

  depth_ = depthPicture;
  // The region never starts left of or above the picture and ends at most
  // one pixel past it.
  x1_ = std::max(x1, 0);
  y1_ = std::max(y1, 0);
  x2_ = std::min(x2, depth_.Width());
  y2_ = std::min(y2, depth_.Height());
  rowBuffer_ = Picture();
  same.clear();
  if (depth_.isNull() || columns() <= 0 || rows() <= 0) {
    x2_ = x1_ - 1;
    y2_ = y1_ - 1;
    return true;
  }
  const QSize size(columns(), 1);
  rowBuffer_ = bufferMaker ? bufferMaker(size) : Picture(size.width(), size.height());
  if (rowBuffer_.isNull() || rowBuffer_.size() != size) {
    rowBuffer_ = Picture();
    return false;
  }
  same.assign(std::size_t(x2_) + 1, 0);

  const Picture& tile = settings_.tile;
  if (!settings_.randomStatic && !tile.isNull()) {
    const TileAxis across = tileAxis(tile.Width()), down = tileAxis(tile.Height());
    tileCopy_ = tile;
    if (across.drawn != tile.Width() || down.drawn != tile.Height()) {
      Picture scaled(across.drawn, down.drawn);
      scaled.drawPicture(tile, scaled.rect(), tile.rect());
      if (!scaled.isNull()) tileCopy_ = scaled;
    }
  }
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

void Stereo::genRandomDot(int y, quint32* line) const {
  // Each row draws from its own stream, so a row's dots do not depend on
  // the rows before it.
  std::uint64_t state = seed_ ^ (std::uint64_t(y) * 0xd1342543de82ef95ull);
  const quint32 first = kOpaque | (settings_.dotColour1 & 0xffffffu);
  const quint32 other = first ^ (kOpaque | (settings_.dotColour2 & 0xffffffu));
  const int width = columns();
  for (int x = 0; x < width; x += 64) {
    // One random bit a dot: 0 draws the first colour, 1 the second.
    const std::uint64_t bits = splitMix(state);
    const int end = std::min(64, width - x);
    for (int k = 0; k < end; ++k) line[x + k] = first ^ (other & (0u - quint32((bits >> k) & 1)));
  }
}

void Stereo::TilePattern(int y, quint32* line) const {
  const int width = columns();
  if (tileCopy_.isNull()) {
    // The palette refuses Convert without a tile; a run without one keeps
    // a plain white background.
    std::fill(line, line + width, 0xffffffffu);
    return;
  }
  // Every copy is the same scaled tile and each later copy covers the
  // overlapping column and row of the one before, so the background is that
  // copy's first step x step pixels repeated from the region's corner.
  const Picture& tile = settings_.tile;
  const int across = tileAxis(tile.Width()).step;
  const int down = tileAxis(tile.Height()).step;
  const quint32* from = tileCopy_.constRow((y - y1_) % down);
  int filled = std::min(across, width);
  for (int u = 0; u < filled; ++u) line[u] = kOpaque | from[u];
  while (filled < width) {
    const int more = std::min(filled, width - filled);
    std::memcpy(line + filled, line, std::size_t(more) * sizeof(quint32));
    filled += more;
  }
}

void Stereo::background(int y, quint32* line) const {
  if (settings_.randomStatic)
    genRandomDot(y, line);
  else
    TilePattern(y, line);
}

Picture Stereo::Background() const {
  if (columns() <= 0 || rows() <= 0) return Picture();
  Picture picture(columns(), rows());
  if (picture.isNull()) return picture;
  for (int r = 0; r < rows(); ++r) background(y1_ + r, picture.row(r));
  return picture;
}

bool Stereo::GenStereogram(Picture& destination, const EffectRun& run) {
  if (rowBuffer_.isNull()) return !run.stopped();
  // Read through a const reference: the depth picture shares the
  // document's pixels and must never be detached (copied) by a read.
  const Picture& depth = depth_;
  const int depthWidth = depth.Width(), depthHeight = depth.Height();
  const int lastInside = std::min({x2_, depthWidth - 1, destination.Width() - 1});
  const int lastRead = std::min(x2_, depthWidth - 1);
  const int reportEvery = std::max(rows() / 100, 1);
  int* link = same.data();
  quint32* line = rowBuffer_.row(0);
  for (int r = 0; r < rows(); ++r) {
    const int y = y1_ + r;
    background(y, line);
    const quint32* depthRow = depth.constRow(std::min(y, depthHeight - 1));
    for (int x = x1_; x <= x2_; ++x) link[x] = x;

    // No colour (24 bits) equals the starting value, so the first pixel
    // always looks its separation up.
    quint32 lastColour = ~0u;
    int separation = 0;
    auto claim = [&](int x, quint32 pixel) {
      const quint32 colour = pixel & 0xffffffu;
      if (colour != lastColour) {
        lastColour = colour;
        separation = sepTable[GetColorDepth(colour)];
      }
      const int left = x - separation / 2;
      const int right = left + separation;
      if (left >= x1_ && right <= x2_ && link[left] == left) link[left] = right;
    };
    for (int x = x1_; x <= lastRead; ++x) claim(x, depthRow[x]);
    // One past the picture: the edge pixel's depth.
    for (int x = lastRead + 1; x <= x2_; ++x) claim(x, depthRow[depthWidth - 1]);

    // Links point right and the row is filled from the right, so the pixel
    // a link reads is already final; unlinked pixels keep the background.
    for (int x = x2_; x >= x1_; --x)
      if (link[x] != x) line[x - x1_] = line[link[x] - x1_];

    if (y < destination.Height() && lastInside >= x1_)
      std::memcpy(destination.row(y) + x1_, line, std::size_t(lastInside - x1_ + 1) * sizeof(quint32));
    if (run.stopped()) return false;
    const int done = r + 1;
    if (done % reportEvery == 0 || done == rows()) run.report(20 + 2 * done, progressMaximum());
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
  if (!stereo.GenStereogram(destination, run)) return StereogramEnding::Stopped;
  return StereogramEnding::Finished;
}
