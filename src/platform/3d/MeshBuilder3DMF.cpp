#include "platform/3d/MeshBuilder3DMF.h"

#include <cmath>
#include <optional>
#include <vector>

namespace Text3DMF {

namespace {

bool isFinite(const Vector3D& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

}  // namespace

std::shared_ptr<Trimesh> buildMesh(Geometry& g, const Affine& transform, const Attributes& groupAttributes,
                                   bool unlit) {
  if (g.triangles.empty()) return nullptr;
  Attributes look = groupAttributes;
  look.mergeFrom(g.own);

  auto mesh = std::make_shared<Trimesh>();
  const bool transformed = !transform.isIdentity();
  mesh->VertexPositions.resize(g.positions.size());
  for (size_t i = 0; i < g.positions.size(); ++i)
    mesh->VertexPositions[i] = transformed ? transform.point(g.positions[i]) : g.positions[i];
  // A transform can take finite points out of float range, and a degenerate
  // one turns normals into NaN; neither may reach the renderer.
  for (const Vector3D& p : mesh->VertexPositions)
    if (!isFinite(p)) fail(QStringLiteral("a transform moves a point out of range"));
  mesh->Triangles = std::move(g.triangles);

  const size_t n = g.positions.size();
  bool setsHaveNormals = !g.vertexSets.empty(), setsHaveUVs = !g.vertexSets.empty();
  for (const Attributes& set : g.vertexSets) {
    setsHaveNormals = setsHaveNormals && set.normal.has_value();
    setsHaveUVs = setsHaveUVs && set.uv.has_value();
  }
  if (g.normals.size() != n && setsHaveNormals) {
    g.normals.resize(n);
    for (size_t i = 0; i < n; ++i) g.normals[i] = *g.vertexSets[i].normal;
  }
  if (g.uvs.size() != n && setsHaveUVs) {
    g.uvs.resize(n);
    for (size_t i = 0; i < n; ++i) g.uvs[i] = *g.vertexSets[i].uv;
  }
  if (g.normals.size() == n) {
    mesh->HasVertexNormals = true;
    mesh->VertexNormals.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Vector3D& normal = mesh->VertexNormals[i];
      normal = transformed ? transform.normal(g.normals[i]) : g.normals[i];
      if (!isFinite(normal)) fail(QStringLiteral("a transform makes a normal out of range"));
    }
  }
  if (g.uvs.size() == n) {
    mesh->HasVertexUVs = true;
    mesh->VertexUVs = std::move(g.uvs);
  }

  // Colours triangle by triangle: a face colour, else the mean of the
  // vertex colours (vertex sets count too), else the material's colour.
  const size_t triangleCount = mesh->Triangles.size();
  bool anyColour = false;
  std::vector<QRgb> faceColours(triangleCount, look.diffuse.value_or(0xffffff));
  for (size_t t = 0; t < triangleCount; ++t) {
    const int face = g.faceOfTriangle.empty() ? int(t) : g.faceOfTriangle[t];
    std::optional<QRgb> colour;
    if (t < g.faceColours.size()) colour = g.faceColours[t];
    if (!colour && face >= 0 && size_t(face) < g.faceSets.size()) colour = g.faceSets[size_t(face)].diffuse;
    if (!colour) {
      const TriangleIndices& tri = mesh->Triangles[t];
      int sum[3] = {0, 0, 0}, found = 0;
      for (quint32 v : {tri.A, tri.B, tri.C}) {
        std::optional<QRgb> c;
        if (v < g.vertexColours.size()) c = g.vertexColours[v];
        if (!c && v < g.vertexSets.size()) c = g.vertexSets[v].diffuse;
        if (!c) continue;
        sum[0] += qRed(*c);
        sum[1] += qGreen(*c);
        sum[2] += qBlue(*c);
        ++found;
      }
      if (found == 3) colour = QRgb(((sum[0] / 3) << 16) | ((sum[1] / 3) << 8) | (sum[2] / 3));
    }
    if (colour) {
      faceColours[t] = *colour & 0xffffff;
      anyColour = true;
    }
  }
  if (anyColour) mesh->FaceColors = std::move(faceColours);

  mesh->Material.DiffuseColor = look.diffuse.value_or(0xffffff) & 0xffffff;
  mesh->Material.SpecularColor = look.specular.value_or(0xffffff) & 0xffffff;
  mesh->Material.Transparency = look.transparency.value_or(1.0);
  mesh->Material.Unlit = unlit;
  if (look.texture) mesh->Material.Texture = *look.texture;
  return mesh;
}

}  // namespace Text3DMF
