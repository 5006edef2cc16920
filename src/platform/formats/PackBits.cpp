/*
 * Packs and unpacks PackBits rows. packBits lets findRun locate the next stretch worth a repeat,
 * writes the bytes before it as literals and has runEnd measure the stretch, until no run is left.
 * The two unpackers walk the headers and return false when a run is cut off, the output passes
 * needed + slack or the row stays short, so a caller can try another reading of the same bytes.
 */
#include "platform/formats/PackBits.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace PictCodec {
namespace {

// Where the next run of 3 equal bytes at or after i starts (n when none).
qsizetype findRun(const uchar* src, qsizetype i, qsizetype n) {
#ifdef __SSE2__
  // Tests 16 start positions at once: mask bit k is set when bytes i+k, i+k+1 and i+k+2 agree. The
  // third load reaches byte i + 17, hence the 18 bytes.
  while (i + 18 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 2));
    const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(a, c)));
    if (mask) return i + __builtin_ctz(unsigned(mask));
    i += 16;
  }
#endif
  for (; i + 2 < n; ++i)
    if (src[i] == src[i + 1] && src[i] == src[i + 2]) return i;
  return n;
}

// The end of the run of src[start] that begins at start, at most limit.
qsizetype runEnd(const uchar* src, qsizetype start, qsizetype limit) {
  const uchar value = src[start];
  qsizetype j = start + 1;
#ifdef __SSE2__
  const __m128i v = _mm_set1_epi8(char(value));
  while (j + 16 <= limit) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), v));
    // The complement makes the first mismatch the lowest set bit: mask 0x0007 ends the run at j +
    // 3.
    if (mask != 0xFFFF) return j + __builtin_ctz(~unsigned(mask));
    j += 16;
  }
#endif
  while (j < limit && src[j] == value) ++j;
  return j;
}

}  // namespace

qsizetype packBits(const uchar* src, qsizetype n, uchar* dst) {
  uchar* out = dst;
  qsizetype literalStart = 0;
  auto flushLiteral = [&](qsizetype end) {
    while (literalStart < end) {
      const qsizetype length = std::min<qsizetype>(128, end - literalStart);
      *out++ = uchar(length - 1);
#ifdef __SSE2__
      // The last store may pass the literal's end by up to 15 bytes; out advances by length alone,
      // so later output overwrites the excess.
      for (qsizetype k = 0; k < length; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + literalStart + k)));
#else
      std::memcpy(out, src + literalStart, size_t(length));
#endif
      out += length;
      literalStart += length;
    }
  };
  qsizetype i = 0;
  for (;;) {
    const qsizetype start = findRun(src, i, n);
    if (start >= n) break;
    flushLiteral(start);
    // A repeat holds at most 128 bytes (header 129). A run of 130 gives one repeat of 128; its
    // last 2 bytes, too few for findRun, go into the next literal.
    const qsizetype end = runEnd(src, start, std::min<qsizetype>(n, start + 128));
    *out++ = uchar(257 - (end - start));
    *out++ = src[start];
    i = literalStart = end;
  }
  flushLiteral(n);
  return out - dst;
}

bool unpackBytes(const uchar* in, qsizetype n, qsizetype readable, uchar* out, qsizetype needed, qsizetype slack) {
  qsizetype i = 0, o = 0;
  const qsizetype limit = needed + slack;
  while (i < n) {
    const int header = in[i++];
    if (header < 128) {
      const qsizetype length = header + 1;
      if (i + length > n || o + length > limit) return false;
#ifdef __SSE2__
      // A literal has at most 128 bytes, so 128 readable ones cover its whole 16-byte loads;
      // closer to the end of the data the exact memcpy is used.
      if (i + 128 <= readable) {
        for (qsizetype k = 0; k < length; k += 16)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + k),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + k)));
      } else
#endif
        std::memcpy(out + o, in + i, size_t(length));
      o += length;
      i += length;
    } else if (header > 128) {
      const qsizetype length = 257 - header;
      if (i >= n || o + length > limit) return false;
#ifdef __SSE2__
      const __m128i value = _mm_set1_epi8(char(in[i]));
      for (qsizetype k = 0; k < length; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + k), value);
#else
      std::memset(out + o, in[i], size_t(length));
#endif
      o += length;
      ++i;
    }
  }
  return o >= needed;
}

bool unpackWords(const uchar* in, qsizetype n, uchar* out, qsizetype needed, qsizetype slack) {
  qsizetype i = 0, o = 0;
  const qsizetype limit = needed + slack;
  while (i < n) {
    const int header = in[i++];
    if (header < 128) {
      const qsizetype length = 2 * (header + 1);
      if (i + length > n || o + length > limit) return false;
      // out ends at needed, so the copy is clipped there, while o counts the full literal for the
      // limit check.
      if (o < needed) std::memcpy(out + o, in + i, size_t(std::min(length, needed - o)));
      o += length;
      i += length;
    } else if (header > 128) {
      const qsizetype repeats = 257 - header;
      if (i + 2 > n || o + 2 * repeats > limit) return false;
      for (qsizetype r = 0; r < repeats; ++r, o += 2) {
        if (o + 2 <= needed) {
          out[o] = in[i];
          out[o + 1] = in[i + 1];
        }
      }
      i += 2;
    }
  }
  return o >= needed;
}

}  // namespace PictCodec
