#include "platform/3d/Renderer3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/3d/Clipper.h"
#include "platform/3d/EdgeWalker.h"
#include "platform/PixelMemory.h"

namespace {

constexpr double kDefaultFieldOfView = 50, kDefaultHither = 0.1, kDefaultYon = 10000;

// The frame being drawn: the whole picture's size, the part of it actually
// drawn (the scissor box, the whole frame or one pixel when picking), and
// its buffers. Depth holds 1/z (0 = nothing yet, larger = nearer); depth
// and ids cover only the scissor box.
struct Frame {
  int width = 0, height = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  quint32* colour = nullptr;  // null when only picking
  qsizetype colourStride = 0;  // in pixels
  float* depth = nullptr;
  quint32* ids = nullptr;
  int bufferStride = 0;
  ClipSpace space;  // the projection, the near plane and the guard band
  double yon = 1;
  float toLight[3] = {0, 0, 0};
  float ambient[3] = {0, 0, 0}, flood[3] = {0, 0, 0};
  bool wireframe = false;
};

// How one face is coloured.
struct FaceLook {
  const quint32* texture = nullptr;
  qsizetype textureStride = 0;
  int textureWidth = 0, textureHeight = 0;
  const uchar* mask = nullptr;  // 255 = see-through
  qsizetype maskStride = 0;
  // Coordinates outside 0..1 repeat the texture; a mesh whose coordinates
  // all lie inside is clamped at its edges instead, so that rounding at
  // u = 1 never fetches the opposite edge.
  bool wrap = false;
  quint32 colour = 0xffffff;
  int opacity = 256;  // of 256
  bool blend = false;
  bool lit = true;
  quint32 id = 0;
};

struct Drawable {
  Element3DRef element;
  const Trimesh* mesh;
  Placement placement;
  bool backFaces;
  bool transparent;
};

// Model to camera: p_camera = Rc^T (placement(p) - C), as a 3 x 3 matrix
// (row major) followed by the offset.
void modelToCamera(const Element3D& camera, const Placement& placement, double m[12]) {
  float cameraRotation[9];
  camera.Orientation.toMatrix(cameraRotation);
  const float* pm = placement.m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      m[i * 3 + j] = double(cameraRotation[i]) * pm[j] + double(cameraRotation[3 + i]) * pm[3 + j] +
                     double(cameraRotation[6 + i]) * pm[6 + j];
  }
  const double offset[3] = {double(pm[9]) - camera.Position.X, double(pm[10]) - camera.Position.Y,
                            double(pm[11]) - camera.Position.Z};
  for (int i = 0; i < 3; ++i)
    m[9 + i] = cameraRotation[i] * offset[0] + cameraRotation[3 + i] * offset[1] + cameraRotation[6 + i] * offset[2];
}

// The camera depth of the nearest corner of the box around a drawable's
// vertices; a broken model sorts last.
double nearestDepth(const Element3D& camera, const Drawable& drawable) {
  const std::vector<Vector3D>& points = drawable.mesh->VertexPositions;
  if (points.empty()) return std::numeric_limits<double>::infinity();
  float low[3] = {points[0].X, points[0].Y, points[0].Z}, high[3] = {low[0], low[1], low[2]};
  for (const Vector3D& p : points) {
    low[0] = std::min(low[0], p.X), high[0] = std::max(high[0], p.X);
    low[1] = std::min(low[1], p.Y), high[1] = std::max(high[1], p.Y);
    low[2] = std::min(low[2], p.Z), high[2] = std::max(high[2], p.Z);
  }
  double m[12];
  modelToCamera(camera, drawable.placement, m);
  double depth = m[11];
  for (int j = 0; j < 3; ++j) depth += std::min(m[6 + j] * low[j], m[6 + j] * high[j]);
  return std::isnan(depth) ? std::numeric_limits<double>::infinity() : depth;
}

// Every float-to-int conversion of the rasteriser goes through here: a value
// outside int's range (a plane extrapolated far past a thin triangle, NaN
// from a broken model) is undefined when converted as it is. NaN gives low.
inline int clampedInt(double value, int low, int high) {
  if (!(value > low)) return low;
  if (value >= high) return high;
  return int(value);
}

// A light factor in 16.16 fixed point, at most 64: channelTimes stays in int.
inline int lightFactor(float factor) { return clampedInt(double(factor) * 65536.0 + 0.5, 0, 64 << 16); }

inline int channelTimes(int channel, int factor) {
  const int value = (channel * factor + 32768) >> 16;
  return value > 255 ? 255 : value;
}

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

inline quint32 litColour(quint32 colour, int factorR, int factorG, int factorB) {
  return 0xff000000u | quint32(channelTimes(int((colour >> 16) & 255), factorR) << 16) |
         quint32(channelTimes(int((colour >> 8) & 255), factorG) << 8) |
         quint32(channelTimes(int(colour & 255), factorB));
}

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

}  // namespace

struct Renderer3D::Impl {
  // The depth buffer is kept while frames keep their size (the view redrawn
  // again and again); a frame of another size gets a new one. Large ones
  // come from the picture memory, so a big frame's (Apply's) is not first
  // touched in 4 KB pages.
  PixelMemory::Buffer depth;
  std::vector<Drawable> drawables;
  std::vector<std::pair<double, size_t>> opaqueOrder;
  std::vector<CameraVertex> cameraVertices;
  std::vector<ScreenVertex> screenVertices;
  std::vector<unsigned> outcodes;
  std::vector<float> lightFront, lightBack;

  void collect(const std::vector<Element3DRef>& elements, int depthLeft) {
    if (depthLeft <= 0) return;
    for (const Element3DRef& element : elements) {
      if (!element || !element->Visible) continue;
      if (auto* group = dynamic_cast<const Group3D*>(element.get())) {
        collect(group->members(), depthLeft - 1);
      } else if (auto* object = dynamic_cast<const Object3D*>(element.get())) {
        const Shape3D* shape = object->currentShape();
        if (!shape) continue;
        const Placement placement = Placement::of(*object);
        for (const TrimeshRef& mesh : shape->meshes)
          if (mesh) addDrawable(element, mesh.get(), placement, object->RenderBackFaces);
      } else if (auto* mesh = dynamic_cast<const Trimesh*>(element.get())) {
        addDrawable(element, mesh, Placement::of(*mesh), mesh->RenderBackFaces);
      }
    }
  }

  void addDrawable(const Element3DRef& element, const Trimesh* mesh, const Placement& placement, bool backFaces) {
    const Material& material = mesh->Material;
    const bool transparent = material.Transparency < 0.999 || (!material.Texture.isNull() && material.Texture.hasMask());
    drawables.push_back({element, mesh, placement, backFaces, transparent});
  }

  void prepareFrame(Frame& frame, const ViewSettings& settings) {
    const double fieldOfView = settings.FieldOfView > 0 && settings.FieldOfView < 180 ? settings.FieldOfView
                                                                                        : kDefaultFieldOfView;
    frame.space.hither = settings.Hither > 0 ? settings.Hither : kDefaultHither;
    frame.yon = settings.Yon > 0 ? settings.Yon : kDefaultYon;
    frame.space.focal = (std::min(frame.width, frame.height) * 0.5) / std::tan(fieldOfView * M_PI / 360.0);
    frame.space.centreX = frame.width * 0.5;
    frame.space.centreY = frame.height * 0.5;
    const double length = std::sqrt(6.0);
    frame.toLight[0] = float(1 / length);
    frame.toLight[1] = float(1 / length);
    frame.toLight[2] = float(-2 / length);
    const double ambient = std::clamp(settings.AmbientLight, 0, 100) / 100.0;
    const double flood = std::clamp(settings.FloodLight, 0, 100) / 100.0;
    // A black light colour means "not set" (a layout's zero): the light is
    // white. Switching a light off is what its level 0 is for.
    const QRgb ambientColour = (settings.AmbientColor & 0xffffff) ? settings.AmbientColor : 0xffffff;
    const QRgb floodColour = (settings.FloodColor & 0xffffff) ? settings.FloodColor : 0xffffff;
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      frame.ambient[c] = float(ambient * ((ambientColour >> shift) & 255) / 255.0);
      frame.flood[c] = float(flood * ((floodColour >> shift) & 255) / 255.0);
    }
    frame.wireframe = settings.Wireframe;
  }

  // Opaque meshes first, then the see-through ones in the scene's order,
  // blending over them. A frame draws the opaque ones nearest first, so that
  // what lies behind them (the far faces of a cube, a picture behind
  // letters) fails the depth test before it is shaded; the depth test
  // decides what shows whatever the order. Picking, one pixel, keeps the
  // scene's order.
  void drawAll(Frame& frame, const Element3D& camera, bool nearestFirst) {
    opaqueOrder.clear();
    for (size_t i = 0; i < drawables.size(); ++i)
      if (!drawables[i].transparent)
        opaqueOrder.emplace_back(nearestFirst ? nearestDepth(camera, drawables[i]) : 0.0, i);
    if (nearestFirst)
      std::stable_sort(opaqueOrder.begin(), opaqueOrder.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, i] : opaqueOrder) drawMesh(frame, camera, drawables[i], quint32(i + 1));
    for (size_t i = 0; i < drawables.size(); ++i)
      if (drawables[i].transparent) drawMesh(frame, camera, drawables[i], quint32(i + 1));
  }

  void drawMesh(Frame& frame, const Element3D& camera, const Drawable& drawable, quint32 id);
  void rasterTriangle(Frame& frame, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                      const FaceLook& look);
  template <bool kTextured, bool kBlend>
  void rasterSpans(Frame& frame, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   const FaceLook& look, bool gouraud);
  void drawLine(Frame& frame, double xa, double ya, double xb, double yb, quint32 colour, quint32 id);
};

void Renderer3D::Impl::drawMesh(Frame& frame, const Element3D& camera, const Drawable& drawable, quint32 id) {
  const Trimesh& mesh = *drawable.mesh;
  const size_t vertexCount = mesh.VertexPositions.size();
  if (vertexCount == 0 || mesh.Triangles.empty()) return;

  double m[12];
  modelToCamera(camera, drawable.placement, m);
  const float* pm = drawable.placement.m;

  const Material& material = mesh.Material;
  const bool lit = !material.Unlit;
  const bool textured = !material.Texture.isNull() && mesh.HasVertexUVs && mesh.VertexUVs.size() == vertexCount;
  const bool vertexNormals = lit && mesh.HasVertexNormals && mesh.VertexNormals.size() == vertexCount;
  // The sign of the element's scale: a negative one mirrors the faces.
  float scaleSign = 1;
  {
    const double determinant = double(pm[0]) * (double(pm[4]) * pm[8] - double(pm[5]) * pm[7]) -
                               double(pm[1]) * (double(pm[3]) * pm[8] - double(pm[5]) * pm[6]) +
                               double(pm[2]) * (double(pm[3]) * pm[7] - double(pm[4]) * pm[6]);
    if (determinant < 0) scaleSign = -1;
  }

  cameraVertices.resize(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i) {
    const Vector3D& p = mesh.VertexPositions[i];
    CameraVertex& v = cameraVertices[i];
    // In doubles: a corner near the eye keeps its depth however far the
    // model's other corners reach.
    v.x = m[0] * p.X + m[1] * p.Y + m[2] * p.Z + m[9];
    v.y = m[3] * p.X + m[4] * p.Y + m[5] * p.Z + m[10];
    v.z = m[6] * p.X + m[7] * p.Y + m[8] * p.Z + m[11];
    if (textured) {
      v.u = mesh.VertexUVs[i].U;
      v.v = mesh.VertexUVs[i].V;
    } else {
      v.u = v.v = 0;
    }
    v.light = 0;
  }
  if (vertexNormals) {
    // Normals turn with the element and the camera but do not scale.
    lightFront.resize(vertexCount);
    lightBack.resize(vertexCount);
    const double scale = std::fabs(drawable.element->signedScale()) > 0 ? drawable.element->signedScale() : 1.0;
    float n[9];
    for (int i = 0; i < 9; ++i) n[i] = float(m[i] / scale);
    for (size_t i = 0; i < vertexCount; ++i) {
      const Vector3D& normal = mesh.VertexNormals[i];
      const float nx = n[0] * normal.X + n[1] * normal.Y + n[2] * normal.Z;
      const float ny = n[3] * normal.X + n[4] * normal.Y + n[5] * normal.Z;
      const float nz = n[6] * normal.X + n[7] * normal.Y + n[8] * normal.Z;
      const float dot = (nx * frame.toLight[0] + ny * frame.toLight[1] + nz * frame.toLight[2]) * scaleSign;
      lightFront[i] = dot > 0 ? dot : 0;
      lightBack[i] = dot < 0 ? -dot : 0;
    }
  }

  // Projected vertices are shared by every face, drawn whole or clipped,
  // so that faces meeting at an edge see the same two ends.
  const ClipSpace& space = frame.space;
  screenVertices.resize(vertexCount);
  outcodes.resize(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i) {
    outcodes[i] = space.nearCode(cameraVertices[i]);
    if (!outcodes[i]) {
      screenVertices[i] = space.project(cameraVertices[i]);
      outcodes[i] = space.bandCode(screenVertices[i]);
    }
  }

  FaceLook look;
  look.id = id;
  look.lit = lit;
  look.opacity = clampedInt(std::round(material.Transparency * 256), 0, 256);
  if (textured) {
    const QImage& image = material.Texture.image();
    look.texture = reinterpret_cast<const quint32*>(image.constBits());
    look.textureStride = image.bytesPerLine() / 4;
    look.textureWidth = image.width();
    look.textureHeight = image.height();
    if (material.Texture.hasMask() && material.Texture.mask().size() == image.size()) {
      look.mask = material.Texture.mask().constBits();
      look.maskStride = material.Texture.mask().bytesPerLine();
    }
  }
  look.blend = drawable.transparent;
  if (textured)
    for (const TextureUV& uv : mesh.VertexUVs)
      if (!(uv.U >= 0 && uv.U <= 1 && uv.V >= 0 && uv.V <= 1)) {
        look.wrap = true;
        break;
      }
  const bool faceColours = mesh.FaceColors.size() == mesh.Triangles.size();
  const double yon = frame.yon;

  for (size_t t = 0; t < mesh.Triangles.size(); ++t) {
    const TriangleIndices& triangle = mesh.Triangles[t];
    if (triangle.A >= vertexCount || triangle.B >= vertexCount || triangle.C >= vertexCount) continue;
    CameraVertex v[3] = {cameraVertices[triangle.A], cameraVertices[triangle.B], cameraVertices[triangle.C]};
    const unsigned outside[3] = {outcodes[triangle.A], outcodes[triangle.B], outcodes[triangle.C]};
    if (outside[0] & outside[1] & outside[2]) continue;
    if (v[0].z > yon && v[1].z > yon && v[2].z > yon) continue;

    // Facing: the face normal (counter-clockwise winding) against the ray
    // from the eye, which sits at the camera-space origin.
    const double ex = v[1].x - v[0].x, ey = v[1].y - v[0].y, ez = v[1].z - v[0].z;
    const double fx = v[2].x - v[0].x, fy = v[2].y - v[0].y, fz = v[2].z - v[0].z;
    double nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
    const double facing = (nx * v[0].x + ny * v[0].y + nz * v[0].z) * scaleSign;
    const bool front = facing < 0;
    if (!front && !drawable.backFaces) continue;

    if (!lit) {
      v[0].light = v[1].light = v[2].light = 1;
    } else if (vertexNormals) {
      const std::vector<float>& light = front ? lightFront : lightBack;
      v[0].light = light[triangle.A];
      v[1].light = light[triangle.B];
      v[2].light = light[triangle.C];
    } else {
      // Flat: the face normal turned toward the eye.
      const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
      double dot = 0;
      if (length > 0) {
        if (nx * v[0].x + ny * v[0].y + nz * v[0].z > 0) {
          nx = -nx;
          ny = -ny;
          nz = -nz;
        }
        dot = (nx * frame.toLight[0] + ny * frame.toLight[1] + nz * frame.toLight[2]) / length;
      }
      v[0].light = v[1].light = v[2].light = dot > 0 ? float(dot) : 0;
    }
    look.colour = faceColours ? mesh.FaceColors[t] : material.DiffuseColor;

    ScreenVertex corners[3] = {screenVertices[triangle.A], screenVertices[triangle.B], screenVertices[triangle.C]};
    for (int k = 0; k < 3; ++k) corners[k].light = v[k].light;
    if (!(outside[0] | outside[1] | outside[2])) {
      rasterTriangle(frame, corners[0], corners[1], corners[2], look);
      continue;
    }
    // Cut by the near plane or the guard band: what is left is a convex
    // polygon, drawn as a fan.
    ScreenVertex s[ClipSpace::kMaxCorners];
    const int count = space.clip(v, corners, outside[0] | outside[1] | outside[2], s);
    for (int k = 1; k + 1 < count; ++k) rasterTriangle(frame, s[0], s[k], s[k + 1], look);
  }
}

void Renderer3D::Impl::rasterTriangle(Frame& frame, const ScreenVertex& a, const ScreenVertex& b,
                                      const ScreenVertex& c, const FaceLook& look) {
  if (frame.wireframe) {
    // Lit colour of the face at its first corner.
    const float light = a.light;
    quint32 colour = look.colour;
    if (look.texture) {
      // Textured faces take the texel at their first corner.
      bool visible = true;
      colour = shadePixel<true, false>(look, TextureSampler(look), a.invZ, a.uOverZ, a.vOverZ, true, 65536, 65536,
                                       65536, 0, visible);
    }
    auto channel = [&](int index, int shift) {
      const float factor = look.lit ? frame.ambient[index] + frame.flood[index] * light : 1.0f;
      return clampedInt(float((colour >> shift) & 255) * factor, 0, 255);
    };
    const quint32 lit = 0xff000000u | quint32(channel(0, 16) << 16) | quint32(channel(1, 8) << 8) | quint32(channel(2, 0));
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

template <bool kTextured, bool kBlend>
void Renderer3D::Impl::rasterSpans(Frame& frame, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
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
    return look.lit ? lightFactor(frame.ambient[channel] + frame.flood[channel] * l) : 65536;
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

void Renderer3D::Impl::drawLine(Frame& frame, double xa, double ya, double xb, double yb, quint32 colour,
                                quint32 id) {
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

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
Renderer3D::~Renderer3D() = default;

bool Renderer3D::render(const std::vector<Element3DRef>& elements, const Element3D& camera,
                        const ViewSettings& settings, Picture& target, bool coverage) {
  if (target.isNull()) return false;
  Frame frame;
  frame.width = target.Width();
  frame.height = target.Height();
  frame.x1 = frame.width;
  frame.y1 = frame.height;
  QImage& image = target.image();
  frame.colour = reinterpret_cast<quint32*>(image.bits());
  frame.colourStride = image.bytesPerLine() / 4;
  const std::size_t pixels = std::size_t(frame.width) * std::size_t(frame.height);
  if (impl_->depth.size() != pixels * sizeof(float)) {
    impl_->depth = PixelMemory::Buffer();
    impl_->depth = PixelMemory::Buffer(pixels * sizeof(float));
  }
  // Every drawn pixel (see-through faces included) leaves its face's id.
  PixelMemory::Buffer ids = coverage ? PixelMemory::Buffer(pixels * sizeof(quint32)) : PixelMemory::Buffer();
  if (impl_->depth.isNull() || (coverage && ids.isNull())) {
    impl_->depth = PixelMemory::Buffer();
    return false;
  }
  // Zero bits are 0.0f: nothing drawn yet.
  std::memset(impl_->depth.data(), 0, pixels * sizeof(float));
  frame.depth = reinterpret_cast<float*>(impl_->depth.data());
  frame.bufferStride = frame.width;
  if (coverage) {
    std::memset(ids.data(), 0, pixels * sizeof(quint32));
    frame.ids = reinterpret_cast<quint32*>(ids.data());
  }
  impl_->prepareFrame(frame, settings);

  const quint32 sky = 0xff000000u | (settings.SkyColor & 0xffffffu);
  for (int y = 0; y < frame.height; ++y) std::fill_n(frame.colour + qsizetype(y) * frame.colourStride, frame.width, sky);

  impl_->drawables.clear();
  impl_->collect(elements, 64);
  impl_->drawAll(frame, camera, true);
  impl_->drawables.clear();
  if (coverage) {
    QImage& mask = target.Mask();
    for (int y = 0; y < frame.height && !mask.isNull(); ++y) {
      const quint32* drawn = frame.ids + qsizetype(y) * frame.width;
      uchar* line = mask.scanLine(y);
      for (int x = 0; x < frame.width; ++x) line[x] = drawn[x] ? 0 : 255;
    }
  }
  return true;
}

Element3DRef Renderer3D::pick(const std::vector<Element3DRef>& elements, const Element3D& camera,
                              const ViewSettings& settings, int width, int height, int x, int y) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.x0 = x;
  frame.y0 = y;
  frame.x1 = x + 1;
  frame.y1 = y + 1;
  float depth = 0;
  quint32 id = 0;
  frame.depth = &depth;
  frame.ids = &id;
  frame.bufferStride = 1;
  impl_->prepareFrame(frame, settings);
  impl_->drawables.clear();
  impl_->collect(elements, 64);
  impl_->drawAll(frame, camera, false);
  Element3DRef hit = id > 0 && id <= impl_->drawables.size() ? impl_->drawables[id - 1].element : nullptr;
  impl_->drawables.clear();
  return hit;
}
