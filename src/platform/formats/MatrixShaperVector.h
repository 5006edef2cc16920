#pragma once
// MatrixShaperVector: a matrix-shaper conversion to sRGB sixteen pixels at
// a time, on processors with AVX-512 (F, BW, VBMI and VNNI). Per pixel:
//   linear = curve(channel)        (one table of 256 values, Q15, looked up
//                                   with byte permutes: no gathers)
//   sum    = matrix x linear        (16-bit products, 32-bit sums)
//   out    = sRGB's curve(sum)      (in float: 12.92 v at the foot, else
//                                   255 (1.055 v^(1/2.4) - 0.055), with
//                                   v^(1/2.4) = 2^(e/2.4) m^(1/2.4) for
//                                   v = 2^e m, m in [1, 2): a table of
//                                   2^(e/2.4) and a cubic)
// rounded to the nearest level. It serves only profiles whose three curves
// are the same (every camera's and phone's); others take the scalar path.

#include <QtGlobal>

namespace ColourToSrgb {

class MatrixShaperVector {
 public:
  // True when this processor has the instructions.
  static bool available();

  // Takes the curve's linear light of the 256 input values (in [0, 1]) and
  // the matrix from the input's linear RGB to sRGB's (rows: red, green,
  // blue). False when an entry is too large for the 16-bit fixed point.
  bool prepare(const double linear[256], const double matrix[3][3]);

  // Converts width 0xAARRGGBB pixels in place, alpha left as it is. Only
  // after prepare returned true, and only where available().
  void convertRow(quint32* row, int width) const;

 private:
  // What the sixteen-pixel loop reads (see the .cpp file).
  struct Tables {
    alignas(64) uchar linearLow[256] = {};  // linear light, Q15, low and high bytes
    alignas(64) uchar linearHigh[256] = {};
    alignas(64) qint16 terms[6][32] = {};   // the matrix's entries as madd pairs
    alignas(64) float powersOfTwo[16] = {};  // by a sum's exponent bits: 255 * 1.055 * 2^(e / 2.4)
    float foot = 0;                          // the largest sum on sRGB's straight foot
    float footSlope = 0;                     // 255 * 12.92 per unit of sum
  };
  friend void convertSixteenAtATime(const Tables& tables, quint32* row, int width);
  Tables tables_;
};

}  // namespace ColourToSrgb
