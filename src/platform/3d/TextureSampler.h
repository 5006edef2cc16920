#pragma once
// Texture sampling of the renderer's faces. The rule:
//
//   A face's texture is read at (u, v) interpolated in perspective: u/z and
//   v/z run linearly over the screen and are divided by 1/z at each pixel.
//   Texel centres lie at half-integer positions, so the sample point is
//       (u * width - 0.5, (1 - v) * height - 0.5)   in texels (v runs up),
//   clamped to the centres of the first and last texels: a picture's left
//   column never bleeds into its right one. Where any of a mesh's
//   coordinates lies outside 0..1, each coordinate first keeps only its
//   fraction (the texture repeats); a coordinate that is not a number, or
//   beyond a million, counts as 0. NaN lands on the first texel.
//
//   The filter is bilinear on the four texels around the point, weighted
//   by the point's position in 1/256 texel: each channel is
//       floor((a * (256 - w) + b * w) / 256)
//   across and then down. A texture's mask (255 = see-through) is weighted
//   the same way, rounded down once at the end.
//
// Per pixel: everything here is inline, for the span loops to take whole.

#include <QtGlobal>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/3d/RenderFrame.h"

namespace Render3D {

// a + (b - a) * weight / 256 on each of the three channels at once: red and
// blue share one multiply, green takes the other.
inline quint32 lerpTexel(quint32 a, quint32 b, int weight) {
  const quint32 w = quint32(weight), inverse = 256u - w;
  const quint32 redBlue = (((a & 0xff00ffu) * inverse + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
  const quint32 green = (((a & 0x00ff00u) * inverse + (b & 0x00ff00u) * w) >> 8) & 0x00ff00u;
  return redBlue | green;
}

// Bilinear sampling of one face's texture. The span loops keep a copy in
// locals: written through a quint32*, a pixel could alias a FaceLook's
// fields, which would then be read again for every pixel.
struct TextureSampler {
  const quint32* texture = nullptr;
  qsizetype stride = 0;
  const uchar* mask = nullptr;
  qsizetype maskStride = 0;
  int width = 0, height = 0;
  float scaleX = 0, scaleY = 0, lastX = 0, lastY = 0;
  bool wrap = false;

  explicit TextureSampler(const FaceLook& look)
      : texture(look.texture), stride(look.textureStride), mask(look.mask), maskStride(look.maskStride),
        width(look.textureWidth), height(look.textureHeight), scaleX(float(look.textureWidth)),
        scaleY(float(look.textureHeight)), lastX(float(look.textureWidth - 1)),
        lastY(float(look.textureHeight - 1)), wrap(look.wrap) {}

  // The four texels around a sample point: rows y0 and y1, columns x0 and
  // x1, and the weights (of 256) of x1 and y1.
  struct Corners {
    qsizetype row0, row1;
    int x0, x1, wx, wy;
  };

  // Texel centres lie at half-integer texture positions, so the point is
  // u * width - 0.5 across (v runs upward). The edges are clamped, not
  // wrapped: a picture's left column never bleeds into its right one. NaN
  // lands on the first texel.
  Corners corners(float u, float v) const {
    if (wrap) {
      if (!(u > -1e6f && u < 1e6f)) u = 0;
      if (!(v > -1e6f && v < 1e6f)) v = 0;
      int iu = int(u), iv = int(v);
      if (u < float(iu)) --iu;
      if (v < float(iv)) --iv;
      u -= float(iu);
      v -= float(iv);
    }
    const float sx = std::min(lastX, std::max(0.0f, u * scaleX - 0.5f));
    const float sy = std::min(lastY, std::max(0.0f, (1.0f - v) * scaleY - 0.5f));
    // Both are at least 0, so the truncation is a floor; scaling by 256 is
    // exact, so the weights are the fractions' first eight bits.
    return cornersOf(int(sx * 256.0f), int(sy * 256.0f));
  }

  // From the position in 1/256 texels.
  Corners cornersOf(int fx, int fy) const {
    const int x0 = fx >> 8, y0 = fy >> 8;
    return {qsizetype(y0), qsizetype(y0 + (y0 < height - 1)), x0, x0 + (x0 < width - 1), fx & 255, fy & 255};
  }

  // Each channel floor((a * (256 - w) + b * w) / 256), across and then down.
  quint32 texel(const Corners& at) const {
    const quint32* row0 = texture + at.row0 * stride;
    const quint32* row1 = texture + at.row1 * stride;
#if defined(__SSE2__)
    // The four channels of the left texels of both rows in one register,
    // of the right ones in another, eight 16-bit lanes each: no sum exceeds
    // 255 * 256, so 16 bits hold every one.
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row0[at.x0])), _mm_cvtsi32_si128(int(row1[at.x0]))), zero);
    const __m128i right = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row0[at.x1])), _mm_cvtsi32_si128(int(row1[at.x1]))), zero);
    const __m128i across = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(short(256 - at.wx))),
                                                        _mm_mullo_epi16(right, _mm_set1_epi16(short(at.wx)))),
                                          8);
    const __m128i down = _mm_mullo_epi16(
        across, _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - at.wy)), _mm_set1_epi16(short(at.wy))));
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(down, _mm_srli_si128(down, 8)), 8);
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) & 0xffffffu;
#else
    return lerpTexel(lerpTexel(row0[at.x0], row0[at.x1], at.wx), lerpTexel(row1[at.x0], row1[at.x1], at.wx), at.wy);
#endif
  }

  // The mask's grey (255 = see-through) at the same point.
  int grey(const Corners& at) const {
    const uchar* mask0 = mask + at.row0 * maskStride;
    const uchar* mask1 = mask + at.row1 * maskStride;
    const int top = mask0[at.x0] * (256 - at.wx) + mask0[at.x1] * at.wx;
    const int bottom = mask1[at.x0] * (256 - at.wx) + mask1[at.x1] * at.wx;
    return (top * (256 - at.wy) + bottom * at.wy) >> 16;
  }
};

}  // namespace Render3D
