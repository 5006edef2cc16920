#pragma once
// Channel arithmetic shared by the effects. Pixels are 0xffRRGGBB; the top
// byte is ignored on reading and always written as 0xff.

#include <QtGlobal>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PixelMath {

inline int red(quint32 pixel) { return int(pixel >> 16) & 0xff; }
inline int green(quint32 pixel) { return int(pixel >> 8) & 0xff; }
inline int blue(quint32 pixel) { return int(pixel) & 0xff; }

inline quint32 rgb(int r, int g, int b) {
  return 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

inline int clampChannel(int value) { return std::clamp(value, 0, 255); }

// round(x / 255) for x in 0 .. 255 * 255, without a division (so loops over
// it vectorise); equal to (x + 127) / 255.
inline unsigned divideBy255(unsigned x) {
  const unsigned t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// One channel of top drawn over bottom through a mask level: 0 covers
// fully, 255 lets bottom through untouched. The same mixing as drawing a
// picture through its grey mask.
inline unsigned mixChannel(unsigned top, unsigned bottom, unsigned maskLevel) {
  return divideBy255(top * (255 - maskLevel) + bottom * maskLevel);
}

inline quint32 mixThroughMask(quint32 top, quint32 bottom, unsigned maskLevel) {
  return rgb(int(mixChannel(red(top), red(bottom), maskLevel)),
             int(mixChannel(green(top), green(bottom), maskLevel)),
             int(mixChannel(blue(top), blue(bottom), maskLevel)));
}

// The mask level of an opacity slider (percent): 100 % gives 0 (opaque),
// 0 % gives 255 (see-through). The real is truncated, so 50 % gives 127.
inline int maskLevelForOpacity(int percent) {
  return std::clamp(int(255.0 - std::clamp(percent, 0, 100) * 2.55), 0, 255);
}

// to[i] = colourAt(i) drawn over from[i] through one mask level.
template <class ColourAt>
void mixRowThroughMask(const quint32* from, quint32* to, int count, ColourAt&& colourAt,
                       unsigned maskLevel) {
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes, which hold every step exactly:
  // top * (255 - m) + bottom * m + 128 is at most 65153, and adding its
  // high byte stays below 65536.
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i topWeight = _mm_set1_epi16(short(255 - maskLevel)), bottomWeight = _mm_set1_epi16(short(maskLevel));
  const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
  auto mix = [&](__m128i top, __m128i bottom) {
    const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, topWeight), _mm_mullo_epi16(bottom, bottomWeight)), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i top = _mm_setr_epi32(int(colourAt(i)), int(colourAt(i + 1)), int(colourAt(i + 2)), int(colourAt(i + 3)));
    const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i low = mix(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
#endif
  for (; i < count; ++i) {
    const quint32 top = colourAt(i), bottom = from[i];
    to[i] = 0xff000000u | (mixChannel((top >> 16) & 0xff, (bottom >> 16) & 0xff, maskLevel) << 16) |
            (mixChannel((top >> 8) & 0xff, (bottom >> 8) & 0xff, maskLevel) << 8) |
            mixChannel(top & 0xff, bottom & 0xff, maskLevel);
  }
}

}  // namespace PixelMath
