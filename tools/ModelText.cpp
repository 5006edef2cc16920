/*
 * Turns a triangle mesh, an image or a colour into 3DMF text by joining byte arrays; nothing is
 * kept between calls. A mesh goes out in a fixed order: counts, triangle indices, points, bounding
 * box, then the attribute arrays after the closing bracket. The counts come first, so they are
 * worked out from the same mesh vectors that the later parts print. Coordinates, normals, UVs and
 * colours pass through number(), which keeps them short and free of "-0".
 */
#include "ModelText.h"

#include <algorithm>

namespace ModelText {

namespace {

QByteArray point(QVector3D v, int decimals = 4) {
  return number(v.x(), decimals) + ' ' + number(v.y(), decimals) + ' ' + number(v.z(), decimals);
}

QByteArray triangleLines(const Mesh& mesh, const QByteArray& indent) {
  QByteArray text;
  for (const auto& t : mesh.triangles)
    text += indent + QByteArray::number(t[0]) + ' ' + QByteArray::number(t[1]) + ' ' + QByteArray::number(t[2]) + '\r';
  return text;
}

// The last count must equal the number of arrays attributeArrays() writes, so both test the same
// vectors for emptiness. A letter mesh, with normals but its UVs cleared, gives 1.
QByteArray countsLine(const Mesh& mesh, const QByteArray& indent) {
  const int vertexAttributeTypes = (mesh.normals.empty() ? 0 : 1) + (mesh.uvs.empty() ? 0 : 1);
  return indent + QByteArray::number(qsizetype(mesh.triangles.size())) + " 0 0 0 " +
         QByteArray::number(qsizetype(mesh.positions.size())) + ' ' + QByteArray::number(vertexAttributeTypes) +
         " # triangles, triangle attribute types, edges, edge attribute types, points, vertex attribute types\r";
}

QByteArray boundsLine(const Mesh& mesh, const QByteArray& indent) {
  // Starts inverted so that the first point replaces both corners; a mesh without points would
  // print this inverted box.
  QVector3D low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
  for (const QVector3D& v : mesh.positions) {
    low = QVector3D(std::min(low.x(), v.x()), std::min(low.y(), v.y()), std::min(low.z(), v.z()));
    high = QVector3D(std::max(high.x(), v.x()), std::max(high.y(), v.y()), std::max(high.z(), v.z()));
  }
  return indent + point(low) + ' ' + point(high) + " False # bounding box\r";
}

QByteArray attributeArrays(const Mesh& mesh, const QByteArray& indent) {
  QByteArray text;
  // Numbers the arrays actually written: UVs get 1 after normals, but 0 when there are none.
  int arrayIndex = 0;
  if (!mesh.normals.empty()) {
    // Type 3 (normal), on the vertices (position 2).
    text += indent + "AttributeArray ( 3 0 2 " + QByteArray::number(arrayIndex++) + " 0 # vertex normals\r";
    for (const QVector3D& n : mesh.normals) text += indent + '\t' + point(n.normalized(), 3) + '\r';
    text += indent + ")\r";
  }
  if (!mesh.uvs.empty()) {
    // Type 1 (surface UV), on the vertices.
    text += indent + "AttributeArray ( 1 0 2 " + QByteArray::number(arrayIndex++) + " 0 # vertex UVs\r";
    for (const QPointF& uv : mesh.uvs) text += indent + '\t' + number(uv.x()) + ' ' + number(uv.y()) + '\r';
    text += indent + ")\r";
  }
  return text;
}

}  // namespace

void Mesh::append(const Mesh& other) {
  // Taken before the inserts, since the other mesh's indices must move past the points already
  // here: with 4 points, its {0, 1, 2} becomes {4, 5, 6}.
  const int offset = int(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  for (const auto& t : other.triangles) triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
}

QByteArray number(double value, int decimals) {
  QByteArray text = QByteArray::number(value, 'f', decimals);
  // Without a decimal point the zeros are significant: at 0 decimals, "100" must not shrink to
  // "1".
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  // A tiny negative such as -0.00001 at 4 decimals is "-0.0000", which the trimming cuts to "-0".
  if (text == "-0") text = "0";
  return text;
}

QByteArray header() { return "3DMetafile ( 1 6 Normal NULL )\r"; }

QByteArray triMesh(const Mesh& mesh, const QByteArray& indent, int positionDecimals) {
  QByteArray text = indent + "TriMesh (\r" + countsLine(mesh, indent + '\t') + triangleLines(mesh, indent + '\t');
  for (const QVector3D& v : mesh.positions) text += indent + '\t' + point(v, positionDecimals) + '\r';
  text += boundsLine(mesh, indent + '\t') + indent + ")\r";
  return text + attributeArrays(mesh, indent);
}

SplitText triMeshAroundPoints(const Mesh& mesh, const QByteArray& indent) {
  SplitText split;
  split.beforePoints = indent + "TriMesh (\r" + countsLine(mesh, indent + '\t') + triangleLines(mesh, indent + '\t');
  // The leading CR ends the last point's line, so the caller puts CRs between points but none
  // after the last. The box still comes from this mesh's own positions.
  split.afterPoints = '\r' + boundsLine(mesh, indent + '\t') + indent + ")\r" + attributeArrays(mesh, indent);
  return split;
}

QByteArray pixmapFields(const QImage& source) {
  // Fixes four bytes a pixel, which the QRgb cast and the width * 4 row size rely on.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  QByteArray text = QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + ' ' +
                    QByteArray::number(image.width() * 4) + " 32 RGB32 BigEndian BigEndian\r";
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The mask drops the top byte and the padding keeps six digits: pure blue, "ff", becomes
    // 0x000000FF.
    for (int x = 0; x < image.width(); ++x)
      text += "0x00" + QByteArray::number(line[x] & 0xffffff, 16).rightJustified(6, '0').toUpper() + '\r';
  }
  return text;
}

QByteArray attributeSet(const QByteArray& indent, QVector3D diffuse, const QByteArray& textureFields) {
  QByteArray text = indent + "Container (\r" + indent + "\tAttributeSet ( )\r" + indent + "\tDiffuseColor ( " +
                    number(diffuse.x(), 6) + ' ' + number(diffuse.y(), 6) + ' ' + number(diffuse.z(), 6) + " )\r";
  // The fields go in unindented with the bracket right behind them, so any line end there must be
  // their own, as in pixmapFields().
  if (!textureFields.isEmpty()) {
    text += indent + "\tContainer (\r" + indent + "\t\tTextureShader ( )\r" + indent + "\t\tPixmapTexture (\r" +
            textureFields + ")\r" + indent + "\t)\r";
  }
  return text + indent + ")\r";
}

}  // namespace ModelText
