#pragma once
// Small helpers of the model generator: a triangle mesh with normals and
// texture coordinates, and its 3DMF text (lines end with CR, numbers in the
// C locale, as every 3DMF text of the program).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector3D>
#include <array>
#include <cmath>
#include <vector>

namespace ModelText {

struct Mesh {
  std::vector<QVector3D> positions;
  std::vector<QVector3D> normals;   // empty: the mesh carries no normals
  std::vector<QPointF> uvs;         // empty: no texture coordinates
  std::vector<std::array<int, 3>> triangles;

  int addVertex(QVector3D position, QVector3D normal, QPointF uv) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return int(positions.size()) - 1;
  }
  // Adds a triangle turned so that it winds counter-clockwise seen from the
  // side `outward` points to (the 3DMF front-face rule).
  void addTriangle(int a, int b, int c, QVector3D outward) {
    const QVector3D n = QVector3D::crossProduct(positions[size_t(b)] - positions[size_t(a)],
                                                positions[size_t(c)] - positions[size_t(a)]);
    if (QVector3D::dotProduct(n, outward) < 0)
      triangles.push_back({a, c, b});
    else
      triangles.push_back({a, b, c});
  }
  // Adds another mesh's vertices and triangles.
  void append(const Mesh& other);
};

// A number in the C locale with at most `decimals` decimals, trailing zeros
// dropped ("-0" becomes "0").
QByteArray number(double value, int decimals = 4);

// The metafile header line.
QByteArray header();

// "TriMesh ( ... )" and its attribute arrays, each line indented by `indent`.
// With splitAtPoints, the text is returned in two parts around the point
// list (the templates whose points the program writes itself): `beforePoints`
// ends where the first point would begin, and the rest starts after the last.
QByteArray triMesh(const Mesh& mesh, const QByteArray& indent, int positionDecimals = 4);
struct SplitText {
  QByteArray beforePoints, afterPoints;
};
SplitText triMeshAroundPoints(const Mesh& mesh, const QByteArray& indent);

// The fields of a PixmapTexture in the RGB32 pixel-map form the program
// writes: header line, then one "0x00RRGGBB" line a pixel, top row first.
QByteArray pixmapFields(const QImage& image);

// An attribute set container: the diffuse colour and, when textureFields is
// not empty, a texture shader whose PixmapTexture holds those fields (for
// instance pixmapFields() or the template placeholder "<PixMap>").
QByteArray attributeSet(const QByteArray& indent, QVector3D diffuse, const QByteArray& textureFields = {});

}  // namespace ModelText
