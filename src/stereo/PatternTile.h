#pragma once
// PatternTile: the stereogram's background tiles, without a window.
//
// The "Colors" window makes 72 x 72 tiles three ways: random dots of 3 to 6
// chosen colours, random colour static in one of four colour ranges, and an
// escape-time fractal (z = z * z + c started from z = -1) in 16 random
// colours. The stereogram page's tile well squeezes any picture into a tile
// of at most 72 x 72. The window's colours and number of colours live in the
// preferences section "Stereo2".

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "platform/Picture.h"

class iniClass;

namespace PatternTile {

constexpr int kSide = 72;

// One generator per tile. Uniform integers over inclusive ranges.
class Random {
public:
  // Seeded by the platform; a fixed seed for tests.
  explicit Random(std::optional<std::uint32_t> seed = std::nullopt);
  int uniform(int low, int high);

private:
  std::mt19937 engine_;
};

// Every pixel, column by column, one of colours drawn at equal chance.
Picture colourTile(const std::vector<QRgb>& colours, Random& random);

// The channel ranges of random static's four modes (1..4): red, green and
// blue, each low..high.
struct StaticRanges {
  int redLow, redHigh, greenLow, greenHigh, blueLow, blueHigh;
};
StaticRanges staticRanges(int mode);
// A mode drawn from 1..4, then every pixel's red, green and blue drawn in
// that order from the mode's ranges. *mode receives the mode when given.
Picture randomStaticTile(Random& random, int* mode = nullptr);

// The escape count (2..80) of the point (cx, cy), iterating from z = -1.
int fractalCount(double cx, double cy);
// A palette of 16 random colours and an offset k drawn from 1..16; the
// part (0, 85, 210 x 130) of the 401 x 301 picture spanning -2..2 across
// and 2..-2 down, each point in palette entry (count + k) mod 16, squeezed
// into the tile.
Picture fractalTile(Random& random);

// The tile well: each side cut down to 72, the whole picture drawn into it
// (squeezed, not cropped). Null for a null picture.
Picture wellTile(const Picture& source);

// The "Stereo2" preferences of the Colors window.
struct Stereo2 {
  std::array<QRgb, 6> colours{qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(255, 255, 255),
                              qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)};
  int numberRow = 0;  // row of the number-of-colours menu: 0..3 for 3..6 colours
};
// Missing values keep the defaults above, and so do values that are not
// valid: colour text that is not hexadecimal, a row that is not 0..3.
Stereo2 readStereo2(const iniClass& ini);
void writeStereo2(iniClass& ini, const Stereo2& values);

// Colours as hexadecimal RGB text without leading zeros ("FF8000", "0").
QString colourText(QRgb colour);
// Null when text is empty or holds anything but hexadecimal digits.
std::optional<QRgb> colourFromText(const QString& text);

}  // namespace PatternTile
