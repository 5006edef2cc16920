#pragma once
// The renderer's scene: which meshes a frame draws, in which order, and how
// each mesh reaches the screen. The rule:
//
//   Visible elements are collected in the scene's order, a group giving its
//   members (at most 64 levels deep), an object each mesh of its current
//   shape and a mesh itself, with the element's placement. A mesh is
//   see-through when its material's transparency is below 0.999 or its
//   texture has a mask. The opaque meshes draw first: a frame draws them
//   nearest first, by the nearest corner of the box around each one's
//   vertices, so that what lies behind them fails the depth test before it
//   is shaded; picking keeps the scene's order. The see-through ones follow
//   in the scene's order, blending over them. A mesh's id is its place in
//   the collection plus one.
//
//   A mesh's vertices go to camera space in doubles and are projected once
//   for all its faces. A face is dropped when all its corners lie beyond
//   Yon or outside one and the same clip plane, or when it is seen from
//   behind (its counter-clockwise normal turned away from the eye, reversed
//   where the element's scale mirrors it) and its element does not render
//   back faces. The rest are drawn whole, or cut (Clipper.h) and drawn as a
//   fan.

#include <utility>
#include <vector>

#include "platform/3d/RenderFrame.h"
#include "platform/3d/Renderer3D.h"
#include "platform/PixelMemory.h"

namespace Render3D {

struct Drawable {
  Element3DRef element;
  const Trimesh* mesh;
  Placement placement;
  bool backFaces;
  bool transparent;
};

}  // namespace Render3D

struct Renderer3D::Impl {
  // The depth buffer is kept while frames keep their size (the view redrawn
  // again and again); a frame of another size gets a new one. Large ones
  // come from the picture memory, so a big frame's (Apply's) is not first
  // touched in 4 KB pages.
  PixelMemory::Buffer depth;
  std::vector<Render3D::Drawable> drawables;
  std::vector<std::pair<double, size_t>> opaqueOrder;
  std::vector<CameraVertex> cameraVertices;
  std::vector<ScreenVertex> screenVertices;
  std::vector<unsigned> outcodes;
  std::vector<float> lightFront, lightBack;

  void collect(const std::vector<Element3DRef>& elements, int depthLeft);
  void addDrawable(const Element3DRef& element, const Trimesh* mesh, const Placement& placement, bool backFaces);
  // The frame's projection, clip distances, lights and drawing mode.
  void prepareFrame(Render3D::Frame& frame, const ViewSettings& settings);
  void drawAll(Render3D::Frame& frame, const Element3D& camera, bool nearestFirst);
  void drawMesh(Render3D::Frame& frame, const Element3D& camera, const Render3D::Drawable& drawable, quint32 id);
};
