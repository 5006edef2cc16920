#pragma once
// What the renderer's parts share while drawing one frame: the frame's
// buffers, its camera and lights, and how one face is coloured.

#include <QtGlobal>

#include "platform/3d/Clipper.h"

namespace Render3D {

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

// Every float-to-int conversion of the renderer goes through here: a value
// outside int's range (a plane extrapolated far past a thin triangle, NaN
// from a broken model) is undefined when converted as it is. NaN gives low.
inline int clampedInt(double value, int low, int high) {
  if (!(value > low)) return low;
  if (value >= high) return high;
  return int(value);
}

}  // namespace Render3D
