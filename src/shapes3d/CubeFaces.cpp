#include "shapes3d/CubeFaces.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/Effects.h"

namespace CubeFaces {

void Invert(Picture& face) {
  for (int y = 0; y < face.Height(); ++y) {
    quint32* line = face.row(y);
    for (int x = 0; x < face.Width(); ++x) line[x] = 0xff000000u | (~line[x] & 0xffffffu);
  }
}

Picture Greyscale(const Picture& face) {
  // Every pixel is written below: a white fill first would be a wasted pass.
  Picture grey = Picture::unfilled(face.Width(), face.Height());
  if (grey.isNull()) return grey;
  const int width = face.Width();
  for (int y = 0; y < face.Height(); ++y) {
    const quint32* in = face.row(y);
    quint32* out = grey.row(y);
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: the largest of the three channel bytes by
    // byte-wise maxima of the pixels shifted by one and two channels.
    const __m128i lowByte = _mm_set1_epi32(0xff), opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= width; x += 4) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      const __m128i largest = _mm_and_si128(
          _mm_max_epu8(_mm_max_epu8(pixels, _mm_srli_epi32(pixels, 8)), _mm_srli_epi32(pixels, 16)), lowByte);
      const __m128i spread = _mm_or_si128(largest, _mm_slli_epi32(largest, 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                       _mm_or_si128(opaque, _mm_or_si128(spread, _mm_slli_epi32(largest, 16))));
    }
#endif
    for (; x < width; ++x) {
      const quint32 level = std::max({(in[x] >> 16) & 0xffu, (in[x] >> 8) & 0xffu, in[x] & 0xffu});
      out[x] = 0xff000000u | level * 0x010101u;
    }
  }
  return grey;
}

Picture Rotate90CW(const Picture& face) {
  EffectRun run;
  return ::Rotate90CW(face, run);
}

Picture Plain(QRgb colour) {
  Picture plain(32, 32);
  plain.fill(0xff000000u | colour);
  return plain;
}

}  // namespace CubeFaces
