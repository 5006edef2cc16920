/*
 * Turns a scene into rasterised triangles. Elements are flattened into a list of drawables, the
 * list is ordered with opaque meshes before see-through ones, and each mesh is then transformed,
 * projected, culled, lit and handed to the rasteriser face by face. The lists and per-vertex
 * arrays live in Impl and are reused from mesh to mesh, so their contents mean something only
 * while one mesh is being drawn. A frame needs its size set before prepareFrame, and both
 * prepareFrame and collect must have run before drawAll.
 */
#include "platform/3d/SceneDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/3d/FaceRasteriser.h"
#include "platform/3d/Lighting.h"

using Render3D::Drawable;
using Render3D::FaceLook;
using Render3D::Frame;

namespace {

constexpr double kDefaultFieldOfView = 50, kDefaultHither = 0.1, kDefaultYon = 10000;

// Model to camera: p_camera = Rc^T (placement(p) - C), as a 3 x 3 matrix
// (row major) followed by the offset.
void modelToCamera(const Element3D& camera, const Placement& placement, double m[12]) {
  float cameraRotation[9];
  camera.Orientation.toMatrix(cameraRotation);
  const float* pm = placement.m;
  // The rotation is applied transposed, which is its inverse: entries i, 3 + i and 6 + i form
  // column i of the row-major matrix.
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
  // Each axis adds its smaller product, which gives the nearest box corner without trying all
  // eight. With a factor of -1, a range of 2 to 5 and an offset of 10, the products are -2 and -5,
  // so the depth is 5.
  for (int j = 0; j < 3; ++j) depth += std::min(m[6 + j] * low[j], m[6 + j] * high[j]);
  // NaN must not reach the sort in drawAll, whose comparison needs a consistent order.
  return std::isnan(depth) ? std::numeric_limits<double>::infinity() : depth;
}

}  // namespace

// Each nested group uses up one level of depthLeft, so the recursion ends even if a group contains
// itself.
void Renderer3D::Impl::collect(const std::vector<Element3DRef>& elements, int depthLeft) {
  if (depthLeft <= 0) return;
  for (const Element3DRef& element : elements) {
    // Hidden elements are passed over before the group test, so a hidden group hides all its
    // members.
    if (!element || !element->Visible) continue;
    if (auto* group = dynamic_cast<const Group3D*>(element.get())) {
      collect(group->members(), depthLeft - 1);
    } else if (auto* object = dynamic_cast<const Object3D*>(element.get())) {
      const Shape3D* shape = object->currentShape();
      if (!shape) continue;
      // All meshes of the shape take the object's placement and back-face setting; their own are
      // not consulted.
      const Placement placement = Placement::of(*object);
      for (const TrimeshRef& mesh : shape->meshes)
        if (mesh) addDrawable(element, mesh.get(), placement, object->RenderBackFaces);
    } else if (auto* mesh = dynamic_cast<const Trimesh*>(element.get())) {
      addDrawable(element, mesh, Placement::of(*mesh), mesh->RenderBackFaces);
    }
  }
}

void Renderer3D::Impl::addDrawable(const Element3DRef& element, const Trimesh* mesh, const Placement& placement,
                                   bool backFaces) {
  const Material& material = mesh->Material;
  // Despite its name, Transparency is 1 for a solid material. From 0.999 up, drawMesh's opacity
  // rounds to the full 256, so such a mesh loses nothing by being drawn as opaque.
  const bool transparent = material.Transparency < 0.999 || (!material.Texture.isNull() && material.Texture.hasMask());
  drawables.push_back({element, mesh, placement, backFaces, transparent});
}

void Renderer3D::Impl::prepareFrame(Frame& frame, const ViewSettings& settings) {
  // An angle of 180 degrees or more has no usable tangent at its half; NaN fails both comparisons
  // and takes the default too.
  const double fieldOfView = settings.FieldOfView > 0 && settings.FieldOfView < 180 ? settings.FieldOfView
                                                                                      : kDefaultFieldOfView;
  frame.space.hither = settings.Hither > 0 ? settings.Hither : kDefaultHither;
  frame.yon = settings.Yon > 0 ? settings.Yon : kDefaultYon;
  // Dividing by 360 converts to radians and halves the angle at once. A frame of 800 x 600 at 90
  // degrees gives 300 / tan(45 degrees) = 300.
  frame.space.focal = (std::min(frame.width, frame.height) * 0.5) / std::tan(fieldOfView * M_PI / 360.0);
  frame.space.centreX = frame.width * 0.5;
  frame.space.centreY = frame.height * 0.5;
  Render3D::setLights(frame, settings);
  frame.wireframe = settings.Wireframe;
}

void Renderer3D::Impl::drawAll(Frame& frame, const Element3D& camera, bool nearestFirst) {
  opaqueOrder.clear();
  for (size_t i = 0; i < drawables.size(); ++i)
    if (!drawables[i].transparent)
      opaqueOrder.emplace_back(nearestFirst ? nearestDepth(camera, drawables[i]) : 0.0, i);
  if (nearestFirst)
    std::stable_sort(opaqueOrder.begin(), opaqueOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  // The id comes from the place in drawables, not from the sorted order, so id - 1 leads back to
  // the element whatever the drawing order.
  for (const auto& [depth, i] : opaqueOrder) drawMesh(frame, camera, drawables[i], quint32(i + 1));
  for (size_t i = 0; i < drawables.size(); ++i)
    if (drawables[i].transparent) drawMesh(frame, camera, drawables[i], quint32(i + 1));
}

void Renderer3D::Impl::drawMesh(Frame& frame, const Element3D& camera, const Drawable& drawable, quint32 id) {
  const Trimesh& mesh = *drawable.mesh;
  const size_t vertexCount = mesh.VertexPositions.size();
  if (vertexCount == 0 || mesh.Triangles.empty()) return;

  double m[12];
  modelToCamera(camera, drawable.placement, m);
  const float* pm = drawable.placement.m;

  const Material& material = mesh.Material;
  const bool lit = !material.Unlit;
  // UVs are read by vertex index, so a list of another length is ignored as a whole and the mesh
  // is drawn in its plain colour.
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
    // Light is filled in per face below, because a shared vertex can be lit differently from the
    // front and from the back.
    v.light = 0;
  }
  if (vertexNormals) {
    // A scale of zero or NaN is replaced by 1.
    const double scale = std::fabs(drawable.element->signedScale()) > 0 ? drawable.element->signedScale() : 1.0;
    Render3D::lightVertices(frame, m, scale, scaleSign, mesh.VertexNormals, lightFront, lightBack);
  }

  // Projected vertices are shared by every face, drawn whole or clipped,
  // so that faces meeting at an edge see the same two ends.
  const ClipSpace& space = frame.space;
  screenVertices.resize(vertexCount);
  outcodes.resize(vertexCount);
  for (size_t i = 0; i < vertexCount; ++i) {
    // The near test comes first because only vertices that pass it are projected. For the others,
    // screenVertices may still hold an earlier mesh's values, so an entry may be used only after
    // its outcode has been checked.
    outcodes[i] = space.nearCode(cameraVertices[i]);
    if (!outcodes[i]) {
      screenVertices[i] = space.project(cameraVertices[i]);
      outcodes[i] = space.bandCode(screenVertices[i]);
    }
  }

  FaceLook look;
  look.id = id;
  look.lit = lit;
  // The result is in 256ths: 0.5 gives 128, and values outside 0..1 are clamped.
  look.opacity = Render3D::clampedInt(std::round(material.Transparency * 256), 0, 256);
  if (textured) {
    const QImage& image = material.Texture.image();
    look.texture = reinterpret_cast<const quint32*>(image.constBits());
    look.textureStride = image.bytesPerLine() / 4;
    look.textureWidth = image.width();
    look.textureHeight = image.height();
    // The mask is looked up alongside the texture, so one of another size is left out.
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
    // A bad index drops only this triangle, and must do so before the arrays are read.
    if (triangle.A >= vertexCount || triangle.B >= vertexCount || triangle.C >= vertexCount) continue;
    CameraVertex v[3] = {cameraVertices[triangle.A], cameraVertices[triangle.B], cameraVertices[triangle.C]};
    const unsigned outside[3] = {outcodes[triangle.A], outcodes[triangle.B], outcodes[triangle.C]};
    // A bit left after the AND is a plane that all three corners are outside of, so nothing of the
    // face can show.
    if (outside[0] & outside[1] & outside[2]) continue;
    if (v[0].z > yon && v[1].z > yon && v[2].z > yon) continue;

    // Facing: the face normal (counter-clockwise winding) against the ray
    // from the eye, which sits at the camera-space origin.
    const double ex = v[1].x - v[0].x, ey = v[1].y - v[0].y, ez = v[1].z - v[0].z;
    const double fx = v[2].x - v[0].x, fy = v[2].y - v[0].y, fz = v[2].z - v[0].z;
    const double nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
    // Any corner would do, as all three lie in the face's plane. Corners (0,0,5), (0,1,5), (1,0,5)
    // give the normal (0,0,-1) and a facing of -5: front. A face seen edge-on gives 0 and counts
    // as back.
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
      v[0].light = v[1].light = v[2].light = Render3D::faceLight(frame, nx, ny, nz, v[0]);
    }
    look.colour = faceColours ? mesh.FaceColors[t] : material.DiffuseColor;

    // Copies, because the light belongs to this face while the projected vertices are shared with
    // its neighbours.
    ScreenVertex corners[3] = {screenVertices[triangle.A], screenVertices[triangle.B], screenVertices[triangle.C]};
    for (int k = 0; k < 3; ++k) corners[k].light = v[k].light;
    if (!(outside[0] | outside[1] | outside[2])) {
      Render3D::rasterTriangle(frame, corners[0], corners[1], corners[2], look);
      continue;
    }
    // Cut by the near plane or the guard band: what is left is a convex
    // polygon, drawn as a fan.
    ScreenVertex s[ClipSpace::kMaxCorners];
    const int count = space.clip(v, corners, outside[0] | outside[1] | outside[2], s);
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three draw nothing.
    for (int k = 1; k + 1 < count; ++k) Render3D::rasterTriangle(frame, s[0], s[k], s[k + 1], look);
  }
}
