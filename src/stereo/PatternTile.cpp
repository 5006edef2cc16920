#include "stereo/PatternTile.h"

#include <algorithm>

#include "app/iniClass.h"

namespace PatternTile {

namespace {

const QString kSection = QStringLiteral("Stereo2");

quint32 opaque(int red, int green, int blue) { return 0xff000000u | (quint32(red) << 16) | (quint32(green) << 8) | quint32(blue); }

// The part of the fractal's 401 x 301 picture that the tile shows.
constexpr int kFractalLeft = 0, kFractalTop = 85, kFractalWidth = 210, kFractalHeight = 130;
constexpr int kMaxCount = 80;

}  // namespace

Random::Random(std::optional<std::uint32_t> seed) : engine_(seed ? *seed : std::random_device{}()) {}

int Random::uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

Picture colourTile(const std::vector<QRgb>& colours, Random& random) {
  Picture tile(kSide, kSide);
  if (tile.isNull() || colours.empty()) return tile;
  const int last = int(colours.size()) - 1;
  for (int x = 0; x < kSide; ++x)
    for (int y = 0; y < kSide; ++y) tile.row(y)[x] = 0xff000000u | colours[random.uniform(0, last)];
  return tile;
}

StaticRanges staticRanges(int mode) {
  switch (mode) {
    case 1: return {0, 255, 90, 160, 90, 170};
    case 2: return {90, 150, 0, 255, 80, 160};
    case 3: return {70, 150, 90, 190, 0, 255};
    default: return {0, 255, 0, 255, 0, 255};
  }
}

Picture randomStaticTile(Random& random, int* mode) {
  const int drawn = random.uniform(1, 4);
  if (mode) *mode = drawn;
  const StaticRanges range = staticRanges(drawn);
  Picture tile(kSide, kSide);
  if (tile.isNull()) return tile;
  for (int x = 0; x < kSide; ++x)
    for (int y = 0; y < kSide; ++y) {
      const int red = random.uniform(range.redLow, range.redHigh);
      const int green = random.uniform(range.greenLow, range.greenHigh);
      const int blue = random.uniform(range.blueLow, range.blueHigh);
      tile.row(y)[x] = opaque(red, green, blue);
    }
  return tile;
}

int fractalCount(double cx, double cy) {
  double a = -1.0, b = 0.0, a2 = 0.0, b2 = 0.0;
  int n = 1;
  // The test sees the squares of the value before the latest step, so a
  // point is counted one step after it first leaves the circle of radius 2.
  while (n < kMaxCount && a2 + b2 < 4.0) {
    a2 = a * a;
    b2 = b * b;
    b = 2.0 * a * b + cy;
    a = a2 - b2 + cx;
    ++n;
  }
  return n;
}

Picture fractalTile(Random& random) {
  std::array<quint32, 16> palette{};
  for (quint32& entry : palette) {
    const int red = random.uniform(0, 255);
    const int green = random.uniform(0, 255);
    const int blue = random.uniform(0, 255);
    entry = opaque(red, green, blue);
  }
  const int offset = random.uniform(1, 16);
  // Only the part the tile shows is computed.
  Picture part(kFractalWidth, kFractalHeight);
  if (part.isNull()) return part;
  for (int x = 0; x < kFractalWidth; ++x) {
    const double cx = (kFractalLeft + x) / 100.0 - 2.0;
    for (int y = 0; y < kFractalHeight; ++y) {
      const double cy = 2.0 - (kFractalTop + y) / 75.0;
      part.row(y)[x] = palette[(fractalCount(cx, cy) + offset) % 16];
    }
  }
  Picture tile(kSide, kSide);
  tile.drawPicture(part, tile.rect(), part.rect());
  return tile;
}

Picture wellTile(const Picture& source) {
  if (source.isNull()) return Picture();
  Picture tile(std::min(source.Width(), kSide), std::min(source.Height(), kSide));
  tile.drawPicture(source, tile.rect(), source.rect());
  return tile;
}

QString colourText(QRgb colour) { return QString::number(colour & 0xffffffu, 16).toUpper(); }

std::optional<QRgb> colourFromText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (!hex) return std::nullopt;
  }
  // Leading zeros do not count; more than 64 bits of digits is no colour.
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  return qRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

Stereo2 readStereo2(const iniClass& ini) {
  Stereo2 values;
  for (int i = 0; i < 6; ++i) {
    QString stored;
    if (ini.GetPreference(kSection, "Color" + QString::number(i), stored) > 0)
      if (const std::optional<QRgb> colour = colourFromText(stored)) values.colours[i] = *colour;
  }
  QString stored;
  if (ini.GetPreference(kSection, "NumOfColors", stored) > 0) {
    bool ok = false;
    const int row = stored.toInt(&ok, 10);
    if (ok && row >= 0 && row <= 3) values.numberRow = row;
  }
  return values;
}

void writeStereo2(iniClass& ini, const Stereo2& values) {
  for (int i = 0; i < 6; ++i) ini.SetPreference(kSection, "Color" + QString::number(i), colourText(values.colours[i]));
  ini.SetPreference(kSection, "NumOfColors", QString::number(values.numberRow));
}

}  // namespace PatternTile
