#include "platform/3d/FaceRasteriser.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/3d/EdgeWalker.h"
#include "platform/3d/Lighting.h"
#include "platform/3d/TextureSampler.h"

namespace Render3D {
namespace {

inline quint32 blendOver(quint32 source, quint32 target, int alpha) {
  const int inverse = 256 - alpha;
  const int r = (int((source >> 16) & 255) * alpha + int((target >> 16) & 255) * inverse) >> 8;
  const int g = (int((source >> 8) & 255) * alpha + int((target >> 8) & 255) * inverse) >> 8;
  const int b = (int(source & 255) * alpha + int(target & 255) * inverse) >> 8;
  return 0xff000000u | quint32(r << 16) | quint32(g << 8) | quint32(b);
}

// Plane of an attribute over the screen: value = base + dx * x + dy * y.
struct Plane {
  double base = 0, dx = 0, dy = 0;
  Plane() = default;
  Plane(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, float ScreenVertex::*field,
        double inverseArea) {
    const double da = double(b.*field) - double(a.*field), db = double(c.*field) - double(a.*field);
    dx = (da * (c.y - a.y) - db * (b.y - a.y)) * inverseArea;
    dy = (db * (b.x - a.x) - da * (c.x - a.x)) * inverseArea;
    base = double(a.*field) - dx * a.x - dy * a.y;
  }
  double at(double x, double y) const { return base + dx * x + dy * y; }
};

// The colour of one pixel of a face. `plain`: the light leaves the colour
// as it is (an unlit face, or one lit at exactly full brightness).
template <bool kTextured, bool kBlend>
inline quint32 shadePixel(const FaceLook& look, const TextureSampler& sampler, float invZ, float uOverZ,
                          float vOverZ, bool plain, int factorR, int factorG, int factorB, quint32 target,
                          bool& visible) {
  quint32 texel = look.colour;
  int alpha = look.opacity;
  if constexpr (kTextured) {
    // Bilinear: the four texels around the sample point, weighted by
    // distance, so a texture seen up close is smooth rather than blocky.
    const float w = 1.0f / invZ;
    const TextureSampler::Corners at = sampler.corners(uOverZ * w, vOverZ * w);
    texel = sampler.texel(at);
    if constexpr (kBlend) {
      if (sampler.mask) alpha = alpha * (255 - sampler.grey(at)) / 255;
    }
  }
  if constexpr (kBlend) {
    if (alpha <= 0) {
      visible = false;
      return target;
    }
  }
  const quint32 lit = plain ? (0xff000000u | texel) : litColour(texel, factorR, factorG, factorB);
  visible = true;
  if constexpr (kBlend) return alpha >= 256 ? lit : blendOver(lit, target, alpha);
  return lit;
}

#if defined(__SSE2__)
// The pixels of an opaque textured span four at a time, from first on:
// the depth test, the perspective divide and the texel positions for four
// pixels in vector registers, then the fetches and the light pixel by
// pixel. The same operations in the same order as the one-pixel path, so
// the same pixels. Returns the first pixel left for that path (fewer than
// four remain).
int opaqueTexturedQuads(int first, int last, float zStart, float zStep, float uStart, float uStep, float vStart,
                        float vStep, const TextureSampler& sampler, float* depthRow, quint32* colourRow, bool plain,
                        int factorR, int factorG, int factorB) {
  const __m128 zStart4 = _mm_set1_ps(zStart), zStep4 = _mm_set1_ps(zStep);
  const __m128 uStart4 = _mm_set1_ps(uStart), uStep4 = _mm_set1_ps(uStep);
  const __m128 vStart4 = _mm_set1_ps(vStart), vStep4 = _mm_set1_ps(vStep);
  const __m128 scaleX = _mm_set1_ps(sampler.scaleX), scaleY = _mm_set1_ps(sampler.scaleY);
  const __m128 lastX = _mm_set1_ps(sampler.lastX), lastY = _mm_set1_ps(sampler.lastY);
  const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
  const __m128 subTexels = _mm_set1_ps(256.0f);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  int x = first;
  for (; x + 3 <= last; x += 4) {
    const __m128 step = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x - first), lanes));
    const __m128 z = _mm_add_ps(zStart4, _mm_mul_ps(zStep4, step));
    const int nearer = _mm_movemask_ps(_mm_cmpgt_ps(z, _mm_loadu_ps(depthRow + x)));
    if (!nearer) continue;
    const __m128 w = _mm_div_ps(one, z);
    const __m128 u = _mm_mul_ps(_mm_add_ps(uStart4, _mm_mul_ps(uStep4, step)), w);
    const __m128 v = _mm_mul_ps(_mm_add_ps(vStart4, _mm_mul_ps(vStep4, step)), w);
    // max(t, 0) gives 0 for NaN, min(t, last) gives t below last: the
    // clamps of TextureSampler::corners, operand for operand.
    const __m128 sx = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(u, scaleX), half), zero), lastX);
    const __m128 sy =
        _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_mul_ps(_mm_sub_ps(one, v), scaleY), half), zero), lastY);
    alignas(16) int fx[4], fy[4];
    alignas(16) float depth[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(fx), _mm_cvttps_epi32(_mm_mul_ps(sx, subTexels)));
    _mm_store_si128(reinterpret_cast<__m128i*>(fy), _mm_cvttps_epi32(_mm_mul_ps(sy, subTexels)));
    _mm_store_ps(depth, z);
    for (int lane = 0; lane < 4; ++lane) {
      if (!(nearer & (1 << lane))) continue;
      const quint32 texel = sampler.texel(sampler.cornersOf(fx[lane], fy[lane]));
      colourRow[x + lane] = plain ? (0xff000000u | texel) : litColour(texel, factorR, factorG, factorB);
      depthRow[x + lane] = depth[lane];
    }
  }
  return x;
}
#endif

// Inlined into rasterTriangle whatever the compiler's size budget for this
// file: a call a face is felt where most faces draw nothing, as when
// picking draws the whole scene into one pixel.
template <bool kTextured, bool kBlend>
[[gnu::always_inline]] inline void rasterSpans(Frame& frame, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                 const FaceLook& look, bool gouraud) {
  // Most faces miss a small scissor box (picking draws one pixel): a first
  // look in doubles, a pixel wider than the box all round, passes on those
  // that might not (and a NaN it lets through, the snap refuses).
  const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  if (!(maxX >= frame.x0 - 1 && minX <= frame.x1 + 1 && maxY >= frame.y0 - 1 && minY <= frame.y1 + 1)) return;

  // Which pixels the face covers is decided on positions snapped to 1/256
  // pixel, in integers, so that faces sharing an edge decide alike.
  const double xs[3] = {a.x, b.x, c.x}, ys[3] = {a.y, b.y, c.y};
  EdgeWalker::FaceCoverage coverage;
  if (!coverage.setUp(xs, ys, frame.x0, frame.y0, frame.x1, frame.y1)) return;
  const EdgeWalker::SubpixelPoint* corners = coverage.corners;
  constexpr qint64 kSubpixel = EdgeWalker::kSubpixel;

  // What is interpolated across the face takes the snapped corners too.
  ScreenVertex snapped[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    snapped[k].x = double(corners[k].x) / kSubpixel;
    snapped[k].y = double(corners[k].y) / kSubpixel;
  }
  const double inverseArea = double(kSubpixel * kSubpixel) / double(coverage.area);
  const Plane invZ(snapped[0], snapped[1], snapped[2], &ScreenVertex::invZ, inverseArea);
  Plane uOverZ, vOverZ, light;
  if constexpr (kTextured) {
    uOverZ = Plane(snapped[0], snapped[1], snapped[2], &ScreenVertex::uOverZ, inverseArea);
    vOverZ = Plane(snapped[0], snapped[1], snapped[2], &ScreenVertex::vOverZ, inverseArea);
  }
  if (gouraud) light = Plane(snapped[0], snapped[1], snapped[2], &ScreenVertex::light, inverseArea);
  else light.base = a.light;

  // Light as 16.16 factors per channel: factor = ambient + flood * light.
  auto factorOf = [&](int channel, float l) {
    return look.lit ? channelFactor(frame, channel, l) : 65536;
  };
  const float lightDx = float(light.dx);
  // A flat face has one light; light.base is the plane at the origin, which
  // lies far outside a thin triangle.
  const int flatR = factorOf(0, a.light), flatG = factorOf(1, a.light), flatB = factorOf(2, a.light);
  const bool plain = !gouraud && flatR == 65536 && flatG == 65536 && flatB == 65536;
  const TextureSampler sampler(look);

  const bool writeColour = frame.colour != nullptr;
  for (int y = coverage.firstRow; y <= coverage.lastRow; ++y) {
    int first, last;
    coverage.nextSpan(first, last);
    if (first > last) continue;
    const double centreY = y + 0.5;
    const double startX = first + 0.5;
    const float zStart = float(invZ.at(startX, centreY)), zStep = float(invZ.dx);
    float uStart = 0, uStep = 0, vStart = 0, vStep = 0;
    if constexpr (kTextured) {
      uStart = float(uOverZ.at(startX, centreY));
      uStep = float(uOverZ.dx);
      vStart = float(vOverZ.at(startX, centreY));
      vStep = float(vOverZ.dx);
    }
    const float lightStart = gouraud ? float(light.at(startX, centreY)) : 0.0f;
    float* depthRow = frame.depth + qsizetype(y - frame.y0) * frame.bufferStride - frame.x0;
    quint32* idRow = frame.ids ? frame.ids + qsizetype(y - frame.y0) * frame.bufferStride - frame.x0 : nullptr;
    quint32* colourRow = writeColour ? frame.colour + qsizetype(y) * frame.colourStride : nullptr;
    int x = first;
#if defined(__SSE2__)
    if constexpr (kTextured && !kBlend) {
      if (writeColour && !idRow && !gouraud && !sampler.wrap)
        x = opaqueTexturedQuads(first, last, zStart, zStep, uStart, uStep, vStart, vStep, sampler, depthRow,
                                colourRow, plain, flatR, flatG, flatB);
    }
#endif
    for (; x <= last; ++x) {
      const float step = float(x - first);
      const float z = zStart + zStep * step;
      if (!(z > depthRow[x])) continue;
      if (!writeColour) {
        // Picking: a see-through texel is no hit.
        if constexpr (kTextured && kBlend) {
          bool visible = true;
          shadePixel<true, true>(look, sampler, z, uStart + uStep * step, vStart + vStep * step, true, 65536, 65536,
                                 65536, 0, visible);
          if (!visible) continue;
        }
        if (!kBlend) depthRow[x] = z;
        idRow[x] = look.id;
        continue;
      }
      int factorR = flatR, factorG = flatG, factorB = flatB;
      if (gouraud) {
        const float l = lightStart + lightDx * step;
        factorR = factorOf(0, l);
        factorG = factorOf(1, l);
        factorB = factorOf(2, l);
      }
      bool visible = true;
      const quint32 pixel =
          shadePixel<kTextured, kBlend>(look, sampler, z, uStart + uStep * step, vStart + vStep * step, plain, factorR,
                                        factorG, factorB, colourRow[x], visible);
      if (!visible) continue;
      colourRow[x] = pixel;
      if (!kBlend) depthRow[x] = z;
      if (idRow) idRow[x] = look.id;
    }
  }
}

void drawLine(Frame& frame, double xa, double ya, double xb, double yb, quint32 colour, quint32 id) {
  // Liang-Barsky against the scissor box (pixel centres), then one step a
  // pixel along the longer axis.
  const double left = frame.x0, right = frame.x1 - 1, top = frame.y0, bottom = frame.y1 - 1;
  xa -= 0.5;
  ya -= 0.5;
  xb -= 0.5;
  yb -= 0.5;
  double t0 = 0, t1 = 1;
  const double dx = xb - xa, dy = yb - ya;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {xa - left, right - xa, ya - top, bottom - ya};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return;
  }
  const double x0 = xa + dx * t0, y0 = ya + dy * t0, x1 = xa + dx * t1, y1 = ya + dy * t1;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  const int steps = clampedInt(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))), 0, 1 << 20);
  for (int i = 0; i <= steps; ++i) {
    const double s = steps ? double(i) / steps : 0;
    const int x = clampedInt(std::round(x0 + (x1 - x0) * s), frame.x0, frame.x1 - 1);
    const int y = clampedInt(std::round(y0 + (y1 - y0) * s), frame.y0, frame.y1 - 1);
    if (frame.colour) frame.colour[qsizetype(y) * frame.colourStride + x] = colour;
    if (frame.ids) frame.ids[qsizetype(y - frame.y0) * frame.bufferStride + (x - frame.x0)] = id;
  }
}

}  // namespace

void rasterTriangle(Frame& frame, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                    const FaceLook& look) {
  if (frame.wireframe) {
    // Lit colour of the face at its first corner.
    quint32 colour = look.colour;
    if (look.texture) {
      // Textured faces take the texel at their first corner.
      bool visible = true;
      colour = shadePixel<true, false>(look, TextureSampler(look), a.invZ, a.uOverZ, a.vOverZ, true, 65536, 65536,
                                       65536, 0, visible);
    }
    const quint32 lit = litWireColour(frame, colour, a.light, look.lit);
    drawLine(frame, a.x, a.y, b.x, b.y, lit, look.id);
    drawLine(frame, b.x, b.y, c.x, c.y, lit, look.id);
    drawLine(frame, c.x, c.y, a.x, a.y, lit, look.id);
    return;
  }
  const bool gouraud = look.lit && !(a.light == b.light && b.light == c.light);
  const bool textured = look.texture != nullptr;
  if (textured) {
    if (look.blend)
      rasterSpans<true, true>(frame, a, b, c, look, gouraud);
    else
      rasterSpans<true, false>(frame, a, b, c, look, gouraud);
  } else {
    if (look.blend)
      rasterSpans<false, true>(frame, a, b, c, look, gouraud);
    else
      rasterSpans<false, false>(frame, a, b, c, look, gouraud);
  }
}

}  // namespace Render3D
