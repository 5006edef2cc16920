#pragma once
// Software renderer of the 3D layer: perspective camera, z-buffer, back-face
// culling unless an element renders back faces, perspective-correct texture
// mapping, Lambert shading (ambient plus one directional flood light) on the
// diffuse colour or the texture, sky colour background, wire frame, and
// picking by an id buffer. Single-threaded and deterministic: the same scene
// and settings give the same pixels. What a frame draws and in which order:
// SceneDrawing.h; a face's pixels: FaceRasteriser.h; texels:
// TextureSampler.h; picking: Picking.cpp.
//
// Camera: the camera element looks along its own +Z axis with its own +Y
// up, so its own -X axis points to the right of the picture. FieldOfView
// (degrees) spans the smaller side of the picture: at the distance
//     D = (min(W, H) / 2) / tan(FieldOfView / 2)
// one world unit spans one pixel. Points nearer than Hither are clipped;
// triangles wholly beyond Yon are dropped. Values that are not positive
// take the defaults 50 degrees, 0.1 and 10000.
//
// Light: a level is 0..100, its brightness level / 100, 0 switching the
// light off; each colour channel is lit by
//     ambient * ambientColour + flood * floodColour * max(0, N . L)
// and clamped at full brightness. A light colour of black counts as white
// (layouts leave unset colours at zero; level 0 switches a light off). The flood light is a lamp fixed to the
// camera: it shines from the upper left behind the viewer, along
// (1, -1, 2)/|..| in the camera's picture coordinates (x right, y up, z
// into the picture), so it moves with the camera. Faces drawn from behind
// (RenderBackFaces) are lit as seen from their back (Lighting.h).
//
// Coverage: a pixel is drawn when its centre lies inside a face, decided
// exactly on positions snapped to 1/256 pixel; a centre on an edge that two
// faces share goes to one of them (top-left rule), so a surface of faces
// has neither holes nor seams blended twice (EdgeWalker.h). Faces are cut
// by the near plane and by a guard band far around the frame in double
// precision, each cut from its edge's end nearer the plane, so that a face
// with finite corners draws what it covers however far they reach
// (Clipper.h).
//
// Wire frame draws the edges of the faces that solid drawing would draw, in
// their lit colour, without hidden-line removal.

#include <QRect>
#include <QRgb>
#include <memory>
#include <vector>

#include "platform/3d/Element3D.h"

struct ViewSettings {
  double FieldOfView = 50;
  double Hither = 5;
  double Yon = 5000;
  QRgb SkyColor = 0xC8C8FF;
  int AmbientLight = 30;
  int FloodLight = 90;
  QRgb AmbientColor = 0xffffff;
  QRgb FloodColor = 0xffffff;
  bool Wireframe = false;
};

class Renderer3D {
public:
  Renderer3D();
  ~Renderer3D();
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  // Renders the elements (groups draw their members) seen by `camera` into
  // `target`, which must be a non-null 32-bit picture of the frame's size.
  // With `coverage`, also gives target a mask of what was drawn: 0 where
  // any face (or wire) was drawn, 255 (see-through) where only sky shows.
  // False (target untouched) when the frame's buffers cannot be had.
  bool render(const std::vector<Element3DRef>& elements, const Element3D& camera, const ViewSettings& settings,
              Picture& target, bool coverage = false);

  // The element (a member itself, never its group) drawn nearest the
  // camera at pixel (x, y) of a width x height frame, or null.
  Element3DRef pick(const std::vector<Element3DRef>& elements, const Element3D& camera,
                    const ViewSettings& settings, int width, int height, int x, int y);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
