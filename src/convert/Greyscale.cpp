// Greyscale (Miscellaneous filter "Grayscale"): every box pixel becomes the
// grey of its brightest channel (its HSV value with the saturation taken
// away):   B(x, y) = (m, m, m),  m = max(A.r, A.g, A.b)

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/Effects.h"

namespace {

inline quint32 greyOfBrightest(quint32 p) {
  const quint32 brightest = std::max({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff});
  return 0xff000000u | (brightest * 0x010101u);
}

}  // namespace

bool greyscale(const Picture& source, Picture& destination, const QRect& box, EffectRun& run) {
  const QRect area = clippedBox(box, source.size());
  if (area.isEmpty()) return !run.stopped();
  const int left = area.left(), count = area.width();
  return forEachRow(run, area.top(), area.bottom(), [&](int y) {
    const quint32* from = source.row(y) + left;
    quint32* to = destination.row(y) + left;
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: a byte-wise maximum of the pixel and its
    // copies shifted by one and two channels leaves the largest in blue.
    const __m128i lowByte = _mm_set1_epi32(0xff), opaque = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= count; i += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      __m128i m = _mm_max_epu8(p, _mm_srli_epi32(p, 8));
      m = _mm_and_si128(_mm_max_epu8(m, _mm_srli_epi32(p, 16)), lowByte);
      const __m128i grey = _mm_or_si128(_mm_or_si128(m, _mm_slli_epi32(m, 8)), _mm_slli_epi32(m, 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(grey, opaque));
    }
#endif
    for (; i < count; ++i) to[i] = greyOfBrightest(from[i]);
  });
}
