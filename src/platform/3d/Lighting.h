#pragma once
// Lighting of the renderer's faces. The rule:
//
//   Two lights, an ambient one and a flood light, each with a level 0..100
//   (brightness level / 100, 0 switching it off) and a colour, black
//   counting as white. Each channel of a face's colour or texel is lit by
//       ambient * ambientColour + flood * floodColour * max(0, N . L)
//   and clamped at full brightness. L points to the flood light, a lamp
//   fixed to the camera: (1, 1, -2) / sqrt(6) in camera space (x left, y
//   up, z into the picture), so it shines from the upper left behind the
//   viewer and moves with the camera. An unlit face keeps its colour.
//
//   N: a mesh with a normal at each vertex is lit at its vertices, the
//   normals turned with the element and the camera but not scaled, and the
//   light is interpolated across each face (Gouraud); a face drawn from
//   behind takes the light of the reversed normals. A mesh without them
//   lights each face by its own normal, turned toward the eye.
//
//   Filled faces apply the light in 16.16 fixed point: a factor is
//   round(f * 65536) clamped to 0..64, a channel min(255, round(c * factor)).
//   Wires apply it in floats: min(255, trunc(c * f)).

#include <QtGlobal>
#include <cmath>
#include <vector>

#include "platform/3d/RenderFrame.h"
#include "platform/3d/Renderer3D.h"

namespace Render3D {

// The frame's light direction and each light's strength per channel.
void setLights(Frame& frame, const ViewSettings& settings);

// The light term max(0, N . L) of each vertex of a mesh, for faces seen
// from the front and from behind. `toCamera`: the model-to-camera matrix's
// 3 x 3 part (row major); `scale`: the element's scale, which the normals do
// not take; `scaleSign`: -1 where the element is mirrored. Inline in the
// mesh set-up: compiled on its own, the loop took half as many
// instructions again on the deform editor's tiles of eight vertices each,
// which picking lights every time.
inline void lightVertices(const Frame& frame, const double toCamera[9], double scale, float scaleSign,
                          const std::vector<Vector3D>& normals, std::vector<float>& front, std::vector<float>& back) {
  const size_t vertexCount = normals.size();
  front.resize(vertexCount);
  back.resize(vertexCount);
  float n[9];
  for (int i = 0; i < 9; ++i) n[i] = float(toCamera[i] / scale);
  for (size_t i = 0; i < vertexCount; ++i) {
    const Vector3D& normal = normals[i];
    const float nx = n[0] * normal.X + n[1] * normal.Y + n[2] * normal.Z;
    const float ny = n[3] * normal.X + n[4] * normal.Y + n[5] * normal.Z;
    const float nz = n[6] * normal.X + n[7] * normal.Y + n[8] * normal.Z;
    const float dot = (nx * frame.toLight[0] + ny * frame.toLight[1] + nz * frame.toLight[2]) * scaleSign;
    front[i] = dot > 0 ? dot : 0;
    back[i] = dot < 0 ? -dot : 0;
  }
}

// The light term of a face lit flat: its normal (nx, ny, nz), not of unit
// length, is turned toward the eye, which sits at the camera-space origin;
// `corner` is one of the face's corners.
inline float faceLight(const Frame& frame, double nx, double ny, double nz, const CameraVertex& corner) {
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  double dot = 0;
  if (length > 0) {
    if (nx * corner.x + ny * corner.y + nz * corner.z > 0) {
      nx = -nx;
      ny = -ny;
      nz = -nz;
    }
    dot = (nx * frame.toLight[0] + ny * frame.toLight[1] + nz * frame.toLight[2]) / length;
  }
  return dot > 0 ? float(dot) : 0;
}

// A wire's colour: `colour` lit by the light term `light`, or kept as it is
// when the face is unlit.
quint32 litWireColour(const Frame& frame, quint32 colour, float light, bool lit);

// A light factor in 16.16 fixed point, at most 64: channelTimes stays in int.
inline int lightFactor(float factor) { return clampedInt(double(factor) * 65536.0 + 0.5, 0, 64 << 16); }

// The factor of one channel (0 red, 1 green, 2 blue) at a light term.
inline int channelFactor(const Frame& frame, int channel, float light) {
  return lightFactor(frame.ambient[channel] + frame.flood[channel] * light);
}

inline int channelTimes(int channel, int factor) {
  const int value = (channel * factor + 32768) >> 16;
  return value > 255 ? 255 : value;
}

inline quint32 litColour(quint32 colour, int factorR, int factorG, int factorB) {
  return 0xff000000u | quint32(channelTimes(int((colour >> 16) & 255), factorR) << 16) |
         quint32(channelTimes(int((colour >> 8) & 255), factorG) << 8) |
         quint32(channelTimes(int(colour & 255), factorB));
}

}  // namespace Render3D
