#include "platform/formats/MatrixShaperVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Display P3's linear RGB to sRGB's, and sRGB's curve.
constexpr double kP3ToSrgb[3][3] = {
    {1.2249401, -0.2249404, 0.0}, {-0.0420569, 1.0420571, 0.0}, {-0.0196376, -0.0786361, 1.0982735}};

double srgbToLinear(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

struct Exact {
  double linear[256];
  const double (*matrix)[3];
  // The formula in double precision, rounded once.
  quint32 operator()(quint32 pixel) const {
    const double in[3] = {linear[pixel >> 16 & 0xff], linear[pixel >> 8 & 0xff], linear[pixel & 0xff]};
    quint32 out = pixel & 0xff000000u;
    for (int channel = 0; channel < 3; ++channel) {
      const double light =
          std::clamp(matrix[channel][0] * in[0] + matrix[channel][1] * in[1] + matrix[channel][2] * in[2], 0.0, 1.0);
      const double encoded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
      out |= quint32(std::lround(encoded * 255)) << (16 - 8 * channel);
    }
    return out;
  }
};

int largestChannelDifference(quint32 a, quint32 b) {
  int largest = 0;
  for (int shift : {0, 8, 16, 24}) largest = std::max(largest, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
  return largest;
}

}  // namespace

// Every dark colour (where sRGB's curve is steepest), a grid over the rest
// and every level of each channel alone, in rows of every length up to 40
// (the last, partial sixteen pixels): each within one level of the formula,
// alpha kept, and nothing past the row's end touched.
TEST(MatrixShaperVector, ConvertsAsTheFormulaInDoublePrecision) {
  if (!ColourToSrgb::MatrixShaperVector::available()) GTEST_SKIP() << "this processor lacks AVX-512 VBMI";
  const struct {
    const char* name;
    double gamma;  // 0: sRGB's curve
    double matrix[3][3];
  } cases[] = {
      {"Display P3", 0, {}},
      // A wide gamut (ProPhoto's): entries beyond 2, so a coarser fixed point.
      {"ProPhoto, gamma 1.8",
       1.8,
       {{2.0341926, -0.7274198, -0.3067728}, {-0.2288269, 1.2317293, -0.0029024}, {-0.0085649, -0.1532739, 1.1618388}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exact exact;
    exact.matrix = c.gamma == 0 ? kP3ToSrgb : c.matrix;
    for (int value = 0; value < 256; ++value)
      exact.linear[value] = c.gamma == 0 ? srgbToLinear(value / 255.0) : std::pow(value / 255.0, c.gamma);
    ColourToSrgb::MatrixShaperVector vector;
    ASSERT_TRUE(vector.prepare(exact.linear, exact.matrix));

    std::vector<quint32> pixels;
    for (int red = 0; red < 32; ++red)
      for (int green = 0; green < 32; ++green)
        for (int blue = 0; blue < 32; ++blue) pixels.push_back(quint32(red << 16 | green << 8 | blue));
    for (int red = 0; red < 256; red += 5)
      for (int green = 0; green < 256; green += 5)
        for (int blue = 0; blue < 256; blue += 5) pixels.push_back(quint32(red << 16 | green << 8 | blue));
    for (int level = 0; level < 256; ++level)
      for (int shift : {0, 8, 16}) pixels.push_back(quint32(level) << shift);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] |= quint32(i * 37 % 256) << 24;

    constexpr quint32 kUntouched = 0x12345678;
    int worst = 0;
    std::size_t next = 0;
    for (int width = 1; next < pixels.size(); width = width % 40 + 1) {
      const int taken = int(std::min<std::size_t>(std::size_t(width), pixels.size() - next));
      std::vector<quint32> row(pixels.begin() + qsizetype(next), pixels.begin() + qsizetype(next) + taken);
      row.resize(std::size_t(taken) + 16, kUntouched);
      vector.convertRow(row.data(), taken);
      for (int x = 0; x < taken; ++x) {
        const quint32 in = pixels[next + std::size_t(x)];
        ASSERT_EQ(row[std::size_t(x)] >> 24, in >> 24) << std::hex << in;
        worst = std::max(worst, largestChannelDifference(row[std::size_t(x)], exact(in)));
        ASSERT_LE(worst, 1) << std::hex << in << " gave " << row[std::size_t(x)] << " for " << exact(in);
      }
      for (std::size_t x = std::size_t(taken); x < row.size(); ++x) ASSERT_EQ(row[x], kUntouched) << "width " << taken;
      next += std::size_t(taken);
    }
  }
}

// A matrix whose entries no 16-bit fixed point holds is left to the scalar
// path; one whose sums of three products would overflow 32 bits at the
// finest point takes a coarser one, and still converts as the formula.
TEST(MatrixShaperVector, TakesACoarserFixedPointOrNoneForLargeMatrices) {
  Exact exact;
  for (int value = 0; value < 256; ++value) exact.linear[value] = value / 255.0;
  const double tooLarge[3][3] = {{40, -20, -19}, {0, 1, 0}, {0, 0, 1}};
  const double largeSums[3][3] = {{1.9, 1.9, 1.9}, {-1.9, 1.9, 1.9}, {0.1, -1.9, 1.9}};
  ColourToSrgb::MatrixShaperVector vector;
  EXPECT_FALSE(vector.prepare(exact.linear, tooLarge));
  ASSERT_TRUE(vector.prepare(exact.linear, largeSums));
  if (!ColourToSrgb::MatrixShaperVector::available()) GTEST_SKIP() << "this processor lacks AVX-512 VBMI";
  exact.matrix = largeSums;
  std::vector<quint32> row = {0xffffffff, 0xff808080, 0xff102030, 0xff00ff00, 0xffff00ff, 0xff000000, 0xff203040};
  const std::vector<quint32> in = row;
  vector.convertRow(row.data(), int(row.size()));
  for (std::size_t x = 0; x < row.size(); ++x)
    EXPECT_LE(largestChannelDifference(row[x], exact(in[x])), 1) << std::hex << in[x] << " gave " << row[x];
}
