#pragma once
// Row buffers for the neighbourhood filters: one row of a picture split into
// three channel arrays, so the arithmetic runs on plain integer arrays that
// the compiler vectorises.

#include <cstdint>
#include <vector>

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct ChannelRow {
  std::vector<uint16_t> red, green, blue;
  explicit ChannelRow(int length = 0) : red(length), green(length), blue(length) {}
  int length() const { return int(red.size()); }
};

// Splits count pixels into row from index 0.
inline void splitChannels(const quint32* pixels, int count, ChannelRow& row) {
  uint16_t* r = row.red.data();
  uint16_t* g = row.green.data();
  uint16_t* b = row.blue.data();
  int i = 0;
#if defined(__SSE2__)
  const __m128i lowByte = _mm_set1_epi32(0xff);
  auto channel = [&](__m128i first, __m128i second, int shift) {
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, shift), lowByte),
                           _mm_and_si128(_mm_srli_epi32(second, shift), lowByte));
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), channel(first, second, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(g + i), channel(first, second, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), channel(first, second, 0));
  }
#endif
  for (; i < count; ++i) {
    const quint32 p = pixels[i];
    r[i] = uint16_t((p >> 16) & 0xff);
    g[i] = uint16_t((p >> 8) & 0xff);
    b[i] = uint16_t(p & 0xff);
  }
}

// Joins count channel values (each 0 .. 255) into pixels.
inline void joinChannels(const uint16_t* r, const uint16_t* g, const uint16_t* b, int count,
                         quint32* pixels) {
  int i = 0;
#if defined(__SSE2__)
  // Green and blue pair up in one 16-bit lane, alpha and red in another.
  const __m128i opaque = _mm_set1_epi16(int16_t(0xff00));
  for (; i + 8 <= count; i += 8) {
    const __m128i greenBlue = _mm_or_si128(
        _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i)), 8),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    const __m128i alphaRed = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)), opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_unpacklo_epi16(greenBlue, alphaRed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i + 4), _mm_unpackhi_epi16(greenBlue, alphaRed));
  }
#endif
  for (; i < count; ++i)
    pixels[i] = 0xff000000u | (quint32(r[i]) << 16) | (quint32(g[i]) << 8) | quint32(b[i]);
}
