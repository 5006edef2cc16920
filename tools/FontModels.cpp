#include "FontModels.h"

#include <GL/glu.h>

#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <deque>

#include "ModelText.h"

using ModelText::Mesh;

namespace FontModels {

namespace {

constexpr double kEm = 5000;       // model units per em
constexpr double kDepth = 900;     // extrusion depth
constexpr double kPathSize = 64;   // pixel size the outlines are flattened at
constexpr double kSmoothAngle = 0.5;  // radians; sharper corners keep their edge

QFont letterFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(int(kPathSize));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

// Drops points closer than `minimum` to the one before (flattened curves
// can repeat points) and returns the contour open (no repeated first point).
QPolygonF cleaned(const QPolygonF& contour, double minimum) {
  QPolygonF out;
  for (const QPointF& p : contour)
    if (out.isEmpty() || QLineF(out.last(), p).length() >= minimum) out << p;
  while (out.size() > 2 && QLineF(out.last(), out.first()).length() < minimum) out.removeLast();
  return out;
}

// Glyph outlines in em-scaled model units: x to the right, y up, baseline
// 0, centred on the ink. The curves are flattened at the pixel size (where
// Qt's half-pixel flattening gives about one point per 1.5 % of the em), then
// scaled up.
QList<QPolygonF> glyphContours(QChar character) {
  QPainterPath path;
  path.addText(0, 0, letterFont(), QString(character));
  const QRectF ink = path.boundingRect();
  QTransform transform;
  const double scale = kEm / kPathSize;
  transform.scale(scale, -scale);
  transform.translate(-ink.center().x(), 0);
  QList<QPolygonF> contours;
  for (const QPolygonF& contour : path.toSubpathPolygons()) {
    const QPolygonF open = cleaned(transform.map(contour), kEm * 0.004);
    if (open.size() >= 3) contours << open;
  }
  return contours;
}

// Glyph point (x, y) to model space at depth y_m.
QVector3D toModel(QPointF p, double depth) { return QVector3D(float(-p.x()), float(depth), float(p.y())); }

struct Tessellation {
  std::vector<QPointF> points;      // every vertex GLU hands back
  std::vector<int> triangleCorners; // three indices a triangle
  std::deque<std::array<GLdouble, 3>> storage;  // GLU keeps pointers into it
  bool failed = false;
};

void APIENTRY onBegin(GLenum, void*) {}
void APIENTRY onEnd(void*) {}
void APIENTRY onEdgeFlag(GLboolean, void*) {}  // asks GLU for plain triangles
void APIENTRY onVertex(void* vertex, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  t->triangleCorners.push_back(int(reinterpret_cast<intptr_t>(vertex)));
}
void APIENTRY onCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  t->points.push_back(QPointF(coords[0], coords[1]));
  *out = reinterpret_cast<void*>(intptr_t(t->points.size() - 1));
}
void APIENTRY onError(GLenum error, void* data) {
  std::fprintf(stderr, "GLU tessellation error: %s\n", reinterpret_cast<const char*>(gluErrorString(error)));
  static_cast<Tessellation*>(data)->failed = true;
}

// The filled area of the contours as triangles (nonzero winding, the rule
// of TrueType outlines), counter-clockwise in glyph space.
Tessellation tessellate(const QList<QPolygonF>& contours) {
  Tessellation t;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(APIENTRY*)()>(&onBegin));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(APIENTRY*)()>(&onEnd));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(APIENTRY*)()>(&onEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(APIENTRY*)()>(&onVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(APIENTRY*)()>(&onCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(APIENTRY*)()>(&onError));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  gluTessBeginPolygon(tess, &t);
  for (const QPolygonF& contour : contours) {
    gluTessBeginContour(tess);
    const int n = contour.isClosed() ? int(contour.size()) - 1 : int(contour.size());
    for (int i = 0; i < n; ++i) {
      t.points.push_back(contour[i]);
      t.storage.push_back({contour[i].x(), contour[i].y(), 0});
      gluTessVertex(tess, t.storage.back().data(), reinterpret_cast<void*>(intptr_t(t.points.size() - 1)));
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  return t;
}

}  // namespace

QByteArray letterModel(QChar character) {
  const QList<QPolygonF> contours = glyphContours(character);
  QPainterPath filled;
  filled.setFillRule(Qt::WindingFill);
  for (const QPolygonF& contour : contours) filled.addPolygon(contour);

  Mesh mesh;
  // Front and back caps.
  const Tessellation t = tessellate(contours);
  if (t.failed || t.triangleCorners.size() % 3 != 0) {
    std::fprintf(stderr, "cannot triangulate '%c'\n", character.toLatin1());
    std::exit(1);
  }
  for (double side : {1.0, -1.0}) {
    const QVector3D outward(0, float(side), 0);
    const int first = int(mesh.positions.size());
    for (const QPointF& p : t.points) mesh.addVertex(toModel(p, side * kDepth / 2), outward, {});
    for (size_t i = 0; i < t.triangleCorners.size(); i += 3)
      mesh.addTriangle(first + t.triangleCorners[i], first + t.triangleCorners[i + 1], first + t.triangleCorners[i + 2],
                       outward);
  }

  // The walls: one quad an outline edge, its normal pointing out of the
  // glyph; where the outline turns gently the normals are shared, so curves
  // shade smoothly and corners stay sharp.
  for (const QPolygonF& contour : contours) {
    const int n = int(contour.size());
    std::vector<QPointF> edgeNormals(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const QPointF a = contour[i], b = contour[(i + 1) % n];
      const QPointF d = b - a;
      const double length = std::hypot(d.x(), d.y());
      QPointF normal(d.y() / length, -d.x() / length);
      const QPointF middle = (a + b) / 2;
      if (filled.contains(middle + normal * 1.0)) normal = -normal;
      edgeNormals[size_t(i)] = normal;
    }
    auto cornerNormal = [&](int corner, int edge) {
      const QPointF mine = edgeNormals[size_t(edge)];
      const int other = corner == edge ? (edge + n - 1) % n : (edge + 1) % n;
      const QPointF theirs = edgeNormals[size_t(other)];
      const double cosine = mine.x() * theirs.x() + mine.y() * theirs.y();
      const QPointF chosen = cosine > std::cos(kSmoothAngle) ? (mine + theirs) / 2 : mine;
      return toModel(chosen, 0).normalized();
    };
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const QVector3D ni = cornerNormal(i, i), nj = cornerNormal(j, i);
      const int a = mesh.addVertex(toModel(contour[i], kDepth / 2), ni, {});
      const int b = mesh.addVertex(toModel(contour[j], kDepth / 2), nj, {});
      const int c = mesh.addVertex(toModel(contour[j], -kDepth / 2), nj, {});
      const int d = mesh.addVertex(toModel(contour[i], -kDepth / 2), ni, {});
      const QVector3D outward = toModel(edgeNormals[size_t(i)], 0);
      mesh.addTriangle(a, b, c, outward);
      mesh.addTriangle(a, c, d, outward);
    }
  }
  mesh.uvs.clear();

  // Whole model units are finer than any detail of a 40-pixel letter.
  QByteArray text = ModelText::header() + "Container (\r" + ModelText::triMesh(mesh, "\t", 0) +
                    ModelText::attributeSet("\t", {0, 0, 1}) + ")\r";
  return text;
}

QByteArray font1Text() {
  QByteArray text;
  const QString characters = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
  for (QChar tag : characters) {
    const QByteArray name(1, tag.toLatin1());
    text += '<' + name + ">\r" + letterModel(tag.toUpper()) + "</" + name + ">\r";
  }
  return text;
}

}  // namespace FontModels
