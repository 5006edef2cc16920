#include "platform/formats/MatrixShaperVector.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOX_MATRIX_SHAPER_VECTOR 1
#if !defined(__clang__)
// GCC 12's AVX-512 headers start some results from an undefined register,
// which it then warns may be used uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace ColourToSrgb {
namespace {

constexpr double kLinearOne = 32768;  // linear light 1 in the tables (Q15, held at 32767)
constexpr double kFoot = 0.0031308;   // sRGB's curve is 12.92 v up to here

#if VOX_MATRIX_SHAPER_VECTOR

#define VOX_VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

// m^(1/2.4) on [1, 2) as a cubic in m, fitted by least squares; its
// relative error is below 1.8e-4 (in float too), a twentieth of a level.
constexpr float kPower[] = {0.461456235f, 0.688434986f, -0.173594779f, 0.0238781798f};

// The 8-bit sRGB value of each of sixteen 32-bit sums of products, whose
// linear light is sum / 2^fraction: a sum = 2^e m (m in [1, 2)) above the
// foot is 255 (1.055 2^(e / 2.4) m^(1 / 2.4) - 0.055), with 2^(e/2.4) from
// a table by e's low four bits (e spans at most sixteen octaves there) and
// m^(1/2.4) from the polynomial. Results outside [0, 255] are clamped
// later, by the saturating packs.
VOX_VECTOR_TARGET inline __m512i encode(__m512i sum, __m512 powersOfTwo, __m512 foot, __m512 footSlope) {
  const __m512 value = _mm512_cvtepi32_ps(sum);
  const __m512i bits = _mm512_castps_si512(value);
  const __m512 mantissa = _mm512_castsi512_ps(
      _mm512_ternarylogic_epi32(bits, _mm512_set1_epi32(0x007fffff), _mm512_set1_epi32(0x3f800000), 0xea));
  // (c0 + c1 m) + m^2 (c2 + c3 m): two steps deep rather than three.
  const __m512 square = _mm512_mul_ps(mantissa, mantissa);
  const __m512 power =
      _mm512_fmadd_ps(_mm512_fmadd_ps(_mm512_set1_ps(kPower[3]), mantissa, _mm512_set1_ps(kPower[2])), square,
                      _mm512_fmadd_ps(_mm512_set1_ps(kPower[1]), mantissa, _mm512_set1_ps(kPower[0])));
  const __m512 scaled = _mm512_permutexvar_ps(_mm512_srli_epi32(bits, 23), powersOfTwo);
  const __m512 curve = _mm512_fmsub_ps(scaled, power, _mm512_set1_ps(float(255 * 0.055)));
  const __mmask16 onFoot = _mm512_cmp_ps_mask(value, foot, _CMP_LE_OQ);
  return _mm512_cvtps_epi32(_mm512_mask_mul_ps(curve, onFoot, value, footSlope));
}

// Where each byte of sixteen converted pixels comes from in the packed
// results (see convertSixteenAtATime).
struct Order {
  alignas(64) uchar bytes[64];
  Order() {
    for (int pixel = 0; pixel < 16; ++pixel) {
      const int lane = 16 * (pixel / 4), inLane = pixel % 4, pair = 2 * (inLane % 2);
      uchar* out = bytes + 4 * pixel;
      if (inLane < 2) {  // (blue, green) sums in the first result, red in the second's even ones
        out[0] = uchar(lane + pair), out[1] = uchar(lane + pair + 1), out[2] = uchar(lane + 4 + pair);
      } else {  // (blue, green) in the third, red in the second's odd ones
        out[0] = uchar(lane + 8 + pair), out[1] = uchar(lane + 8 + pair + 1), out[2] = uchar(lane + 4 + pair + 1);
      }
      out[3] = 3;  // alpha: taken from the input afterwards
    }
  }
};

#endif
}  // namespace

#if VOX_MATRIX_SHAPER_VECTOR
VOX_VECTOR_TARGET void convertSixteenAtATime(const MatrixShaperVector::Tables& tables, quint32* row, int width) {
  static const Order order;
  const uchar *linearLow = tables.linearLow, *linearHigh = tables.linearHigh;
  const __m512i low0 = _mm512_load_si512(linearLow), low1 = _mm512_load_si512(linearLow + 64),
                low2 = _mm512_load_si512(linearLow + 128), low3 = _mm512_load_si512(linearLow + 192);
  const __m512i high0 = _mm512_load_si512(linearHigh), high1 = _mm512_load_si512(linearHigh + 64),
                high2 = _mm512_load_si512(linearHigh + 128), high3 = _mm512_load_si512(linearHigh + 192);
  __m512i term[6];
  for (int i = 0; i < 6; ++i) term[i] = _mm512_load_si512(tables.terms[i]);
  const __m512i byteOrder = _mm512_load_si512(order.bytes);
  const __m512 powersOfTwo = _mm512_load_ps(tables.powersOfTwo), foot = _mm512_set1_ps(tables.foot),
               footSlope = _mm512_set1_ps(tables.footSlope);
  constexpr __mmask64 kAlpha = 0x8888888888888888ull;
  for (int x = 0; x < width; x += 16) {
    const __mmask16 take = width - x >= 16 ? __mmask16(0xffff) : __mmask16((1u << (width - x)) - 1);
    // The hardware's prefetchers fall behind a loop this long per line; a
    // picture out of the caches then costs three quarters more.
    _mm_prefetch(reinterpret_cast<const char*>(row + x + 256), _MM_HINT_T0);
    const __m512i pixels = _mm512_maskz_loadu_epi32(take, row + x);
    // Linear light, low and high bytes: byte permutes over the tables'
    // halves, the input's top bit choosing the half.
    const __mmask64 upper = _mm512_movepi8_mask(pixels);
    const __m512i low = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(low0, pixels, low1),
                                               _mm512_permutex2var_epi8(low2, pixels, low3));
    const __m512i high = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(high0, pixels, high1),
                                                _mm512_permutex2var_epi8(high2, pixels, high3));
    // 16-bit words, a pixel's B G R A in a 64-bit lane: the first two
    // pixels of each 128-bit lane in one, the last two in the other, and
    // each also turned by 32 bits (R A B G).
    const __m512i first = _mm512_unpacklo_epi8(low, high), second = _mm512_unpackhi_epi8(low, high);
    const __m512i firstTurned = _mm512_shuffle_epi32(first, _MM_PERM_CDAB),
                  secondTurned = _mm512_shuffle_epi32(second, _MM_PERM_CDAB);
    // Each madd and dot product adds two words' products into each 32-bit
    // half of a lane; the terms (see prepare) make the three sets of sums:
    // (blue, green) of the first pixels, (red of the first, red of the
    // second), (blue, green) of the second.
    const __m512i sums1 = _mm512_dpwssd_epi32(_mm512_madd_epi16(first, term[0]), firstTurned, term[1]);
    const __m512i sums3 = _mm512_dpwssd_epi32(_mm512_madd_epi16(second, term[0]), secondTurned, term[1]);
    __m512i sums2 = _mm512_dpwssd_epi32(_mm512_madd_epi16(first, term[2]), firstTurned, term[3]);
    sums2 = _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(sums2, second, term[4]), secondTurned, term[5]);
    // Saturating packs clamp to [0, 255]: per 128-bit lane, the first
    // result's four bytes, the second's, the third's (twice).
    const __m512i third = encode(sums3, powersOfTwo, foot, footSlope);
    const __m512i packed =
        _mm512_packus_epi16(_mm512_packus_epi32(encode(sums1, powersOfTwo, foot, footSlope),
                                                encode(sums2, powersOfTwo, foot, footSlope)),
                            _mm512_packus_epi32(third, third));
    const __m512i converted = _mm512_mask_blend_epi8(kAlpha, _mm512_permutexvar_epi8(byteOrder, packed), pixels);
    _mm512_mask_storeu_epi32(row + x, take, converted);
  }
}

#endif

bool MatrixShaperVector::available() {
#if VOX_MATRIX_SHAPER_VECTOR
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
  }();
  return has;
#else
  return false;
#endif
}

bool MatrixShaperVector::prepare(const double linear[256], const double matrix[3][3]) {
  for (int value = 0; value < 256; ++value) {
    const auto word = quint16(std::min(std::lround(std::clamp(linear[value], 0.0, 1.0) * kLinearOne), 32767L));
    tables_.linearLow[value] = uchar(word & 0xff);
    tables_.linearHigh[value] = uchar(word >> 8);
  }
  // The finest fixed point whose entries fit 16 bits and whose sums of
  // three products fit 32.
  for (int shift = 14; shift >= 10; --shift) {
    const double one = double(1 << shift);
    bool fits = true;
    qint16 m[3][3];
    for (int row = 0; row < 3 && fits; ++row) {
      double largest = 0;
      for (int column = 0; column < 3; ++column) {
        const double entry = std::round(matrix[row][column] * one);
        fits = fits && std::abs(entry) <= 32767;
        largest += std::abs(entry) * 32767;
        m[row][column] = qint16(std::clamp(entry, -32767.0, 32767.0));
      }
      fits = fits && largest < 2147483647.0;
    }
    if (!fits) continue;
    // The words a pixel's B G R A (and, turned, R A B G) are multiplied
    // by, in pairs (m[output][input], 0 = red, 1 = green, 2 = blue):
    //   sums 1: (B G)(m22 m21) + (R A)(m20 0) | (R A)(m10 0) + (B G)(m12 m11)
    //   sums 2: (B G)(m02 m01) + (R A)(m00 0) of the first pixels |
    //           (R A)(m00 0) + (B G)(m02 m01) of the second
    const qint16 words[6][4] = {{m[2][2], m[2][1], m[1][0], 0}, {m[2][0], 0, m[1][2], m[1][1]},
                                {m[0][2], m[0][1], 0, 0},       {m[0][0], 0, 0, 0},
                                {0, 0, m[0][0], 0},             {0, 0, m[0][2], m[0][1]}};
    for (int term = 0; term < 6; ++term)
      for (int word = 0; word < 32; ++word) tables_.terms[term][word] = words[term][word % 4];
    // A sum is linear light times 2^fraction.
    const int fraction = 15 + shift;
    std::fill(std::begin(tables_.powersOfTwo), std::end(tables_.powersOfTwo), 0.0f);
    // Above the foot, light runs from 2^-9 to below 2^6 (an entry's sum of
    // 2^31 / 32767 at the coarsest point): sixteen octaves.
    for (int exponent = -9; exponent <= 6; ++exponent)
      tables_.powersOfTwo[(exponent + fraction + 127) & 15] = float(255 * 1.055 * std::pow(2.0, exponent / 2.4));
    tables_.foot = float(kFoot * std::ldexp(1.0, fraction));
    tables_.footSlope = float(255 * 12.92 * std::ldexp(1.0, -fraction));
    return true;
  }
  return false;
}

void MatrixShaperVector::convertRow(quint32* row, int width) const {
#if VOX_MATRIX_SHAPER_VECTOR
  convertSixteenAtATime(tables_, row, width);
#else
  Q_UNUSED(row);
  Q_UNUSED(width);
#endif
}

}  // namespace ColourToSrgb
