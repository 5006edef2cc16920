// make_models: writes the 3DMF text templates of resources/templates/.
//
//   make_models <resources/templates folder>
//
// Every model here is regular geometry (boxes, spheres, a cone, a cylinder,
// grids), written as one TriMesh per material with vertex normals and
// texture coordinates. Conventions of the program's 3D layer (and of 3DMF):
// front faces wind counter-clockwise, texture (0, 0) is the picture's
// bottom-left corner, +Y is up and the camera looks along -Z.
//
// The letter models of Font1 come from FontModels.cpp.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>
#include <map>

#include "FontModels.h"
#include "ModelText.h"

using ModelText::Mesh;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSlices = 48;

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  file.write(bytes);
  return true;
}

// One square face of a box: centre, outward normal, the picture's up
// direction on the face and half the side. The picture reads upright and
// unmirrored seen from outside.
Mesh face(QVector3D centre, QVector3D normal, QVector3D up, float half, float halfHeight = -1) {
  if (halfHeight < 0) halfHeight = half;
  const QVector3D right = QVector3D::crossProduct(up, normal);
  Mesh mesh;
  const int a = mesh.addVertex(centre - right * half - up * halfHeight, normal, {0, 0});
  const int b = mesh.addVertex(centre + right * half - up * halfHeight, normal, {1, 0});
  const int c = mesh.addVertex(centre + right * half + up * halfHeight, normal, {1, 1});
  const int d = mesh.addVertex(centre - right * half + up * halfHeight, normal, {0, 1});
  mesh.addTriangle(a, b, c, normal);
  mesh.addTriangle(a, c, d, normal);
  return mesh;
}

struct BoxFace {
  QVector3D normal, up;
};

// Faces in the six-sided cube's order: front, right, back, left, top, bottom.
const BoxFace kBoxFaces[6] = {
    {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, 1}},
};

// A box of the given size centred on the origin, the picture on each face.
Mesh box(QVector3D size) {
  const QVector3D half = size / 2;
  auto extent = [&](QVector3D axis) { return std::fabs(QVector3D::dotProduct(axis, half)); };
  Mesh mesh;
  for (const BoxFace& f : kBoxFaces) {
    const QVector3D right = QVector3D::crossProduct(f.up, f.normal);
    mesh.append(face(f.normal * extent(f.normal), f.normal, f.up, extent(right), extent(f.up)));
  }
  return mesh;
}
Mesh box(float side) { return box(QVector3D(side, side, side)); }

// A sphere of latitude rings, the picture wrapped once around it with its
// middle facing +Z.
Mesh uvSphere(float radius, int stacks, int slices, bool inward = false) {
  Mesh mesh;
  std::vector<std::vector<int>> index(size_t(stacks + 1), std::vector<int>(size_t(slices + 1)));
  for (int i = 0; i <= stacks; ++i) {
    const double theta = kPi * i / stacks;
    for (int j = 0; j <= slices; ++j) {
      const double phi = 2 * kPi * j / slices - kPi;
      const QVector3D n(float(std::sin(theta) * std::sin(phi)), float(std::cos(theta)), float(std::sin(theta) * std::cos(phi)));
      index[size_t(i)][size_t(j)] = mesh.addVertex(n * radius, inward ? -n : n, {double(j) / slices, 1.0 - double(i) / stacks});
    }
  }
  for (int i = 0; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      const int a = index[size_t(i)][size_t(j)], b = index[size_t(i + 1)][size_t(j)];
      const int c = index[size_t(i + 1)][size_t(j + 1)], d = index[size_t(i)][size_t(j + 1)];
      const QVector3D centre = (mesh.positions[size_t(a)] + mesh.positions[size_t(c)]) / 2;
      const QVector3D outward = inward ? -centre : centre;
      if (i > 0) mesh.addTriangle(a, b, d, outward);
      if (i < stacks - 1) mesh.addTriangle(d, b, c, outward);
    }
  }
  return mesh;
}

// A geodesic sphere (a subdivided icosahedron) with the picture projected
// straight onto it from the front: undistorted seen from +Z, mirrored behind.
Mesh projectedSphere(float radius, int subdivisions) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<QVector3D> points = {{-1, float(t), 0}, {1, float(t), 0}, {-1, float(-t), 0}, {1, float(-t), 0},
                                   {0, -1, float(t)}, {0, 1, float(t)}, {0, -1, float(-t)}, {0, 1, float(-t)},
                                   {float(t), 0, -1}, {float(t), 0, 1}, {float(-t), 0, -1}, {float(-t), 0, 1}};
  std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                           {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                           {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                           {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (QVector3D& p : points) p.normalize();
  for (int level = 0; level < subdivisions; ++level) {
    std::map<std::pair<int, int>, int> middles;
    auto middle = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      auto found = middles.find(key);
      if (found != middles.end()) return found->second;
      points.push_back(((points[size_t(a)] + points[size_t(b)]) / 2).normalized());
      return middles[key] = int(points.size()) - 1;
    };
    std::vector<std::array<int, 3>> finer;
    for (const auto& f : faces) {
      const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
      finer.push_back({f[0], ab, ca});
      finer.push_back({f[1], bc, ab});
      finer.push_back({f[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    faces = std::move(finer);
  }
  Mesh mesh;
  for (const QVector3D& p : points) mesh.addVertex(p * radius, p, {0.5 + p.x() / 2, 0.5 + p.y() / 2});
  for (const auto& f : faces) {
    const QVector3D centre = (points[size_t(f[0])] + points[size_t(f[1])] + points[size_t(f[2])]) / 3;
    mesh.addTriangle(f[0], f[1], f[2], centre);
  }
  return mesh;
}

// A flat disc facing `normal` (±Y), the picture projected onto it.
Mesh disc(float y, float radius, QVector3D normal, int slices) {
  Mesh mesh;
  const int centre = mesh.addVertex({0, y, 0}, normal, {0.5, 0.5});
  std::vector<int> ring;
  for (int j = 0; j <= slices; ++j) {
    const double phi = 2 * kPi * j / slices - kPi;
    const float x = float(std::sin(phi)), z = float(std::cos(phi));
    // Seen from its own side the picture reads upright with its top away
    // from the viewer of the front (+Z).
    const double v = normal.y() > 0 ? 0.5 - z / 2 : 0.5 + z / 2;
    ring.push_back(mesh.addVertex({x * radius, y, z * radius}, normal, {0.5 + x / 2, v}));
  }
  for (int j = 0; j < slices; ++j) mesh.addTriangle(centre, ring[size_t(j)], ring[size_t(j + 1)], normal);
  return mesh;
}

// The side of a cone or cylinder from (radius0 at y0) to (radius1 at y1),
// the picture wrapped once around with its middle facing +Z.
Mesh side(float y0, float radius0, float y1, float radius1, int rings, int slices) {
  Mesh mesh;
  const float height = y1 - y0;
  std::vector<std::vector<int>> index(size_t(rings + 1), std::vector<int>(size_t(slices + 1)));
  for (int k = 0; k <= rings; ++k) {
    const float f = float(k) / rings;
    const float y = y0 + height * f, radius = radius0 + (radius1 - radius0) * f;
    for (int j = 0; j <= slices; ++j) {
      const double phi = 2 * kPi * j / slices - kPi;
      const float sx = float(std::sin(phi)), cz = float(std::cos(phi));
      const QVector3D normal = QVector3D(sx * height, radius0 - radius1, cz * height).normalized();
      index[size_t(k)][size_t(j)] = mesh.addVertex({sx * radius, y, cz * radius}, normal, {double(j) / slices, f});
    }
  }
  for (int k = 0; k < rings; ++k) {
    for (int j = 0; j < slices; ++j) {
      const int a = index[size_t(k)][size_t(j)], b = index[size_t(k)][size_t(j + 1)];
      const int c = index[size_t(k + 1)][size_t(j + 1)], d = index[size_t(k + 1)][size_t(j)];
      const QVector3D outward = mesh.normals[size_t(a)] + mesh.normals[size_t(c)];
      mesh.addTriangle(a, b, c, outward);
      if (k < rings - 1 || radius1 > 0) mesh.addTriangle(a, c, d, outward);
    }
  }
  return mesh;
}

// A whole model: header, then one container per mesh with its attributes.
struct Part {
  Mesh mesh;
  QVector3D diffuse{1, 1, 1};
  QByteArray texture;  // PixmapTexture fields, or empty
};

QByteArray model(const std::vector<Part>& parts) {
  QByteArray text = ModelText::header();
  for (const Part& part : parts) {
    text += "Container (\r" + ModelText::triMesh(part.mesh, "\t") + ModelText::attributeSet("\t", part.diffuse, part.texture) +
            ")\r";
  }
  return text;
}

// The shapes are built with +Y up and the picture's middle facing +Z, then
// stood on end: the shape window pitches them back by about a radian (and
// the six-sided cube by exactly 1.0), so their models stand with +Z up and
// the picture facing -Y, as 3D modelling programs build them. A quarter
// turn about X: (x, y, z) -> (x, -z, y).
Mesh zUp(Mesh mesh) {
  auto turn = [](QVector3D v) { return QVector3D(v.x(), -v.z(), v.y()); };
  for (QVector3D& p : mesh.positions) p = turn(p);
  for (QVector3D& n : mesh.normals) n = turn(n);
  return mesh;
}

// A picture mesh template: the program puts the picture's pixel map where
// "<PixMap>" stands.
QByteArray pictureTemplate(const Mesh& mesh) { return model({{zUp(mesh), {1, 1, 1}, "<PixMap>"}}); }

QImage painted(int width, int height, const std::function<void(QPainter&)>& paint) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter);
  return image;
}

// Periodic value noise in x (so the sky's seam does not show), 0..1.
double cloudNoise(double x, double y, int period) {
  auto hash = [](int xi, int yi) {
    quint32 h = quint32(xi) * 374761393u + quint32(yi) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
  };
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int xi, int yi) { return hash(((xi % period) + period) % period, yi); };
  const double top = at(x0, y0) * (1 - sx) + at(x0 + 1, y0) * sx;
  const double bottom = at(x0, y0 + 1) * (1 - sx) + at(x0 + 1, y0 + 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

// The sky texture: zenith at the top row, the horizon across the middle,
// soft clouds in between, a pale haze below.
QImage skyPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  const QColor zenith(38, 92, 178), horizon(178, 212, 240), haze(214, 226, 236);
  for (int y = 0; y < height; ++y) {
    const double elevation = 1.0 - 2.0 * (y + 0.5) / height;  // 1 zenith, 0 horizon, -1 nadir
    QColor base;
    if (elevation >= 0) {
      const double t = std::pow(elevation, 0.6);
      base = QColor::fromRgbF(float(horizon.redF() + (zenith.redF() - horizon.redF()) * t),
                              float(horizon.greenF() + (zenith.greenF() - horizon.greenF()) * t),
                              float(horizon.blueF() + (zenith.blueF() - horizon.blueF()) * t));
    } else {
      base = haze;
    }
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      double cloud = 0, amplitude = 0.55;
      int period = 6;
      for (int octave = 0; octave < 4; ++octave) {
        cloud += amplitude * cloudNoise(x * period / double(width), y * period / double(width) * 2.2, period);
        amplitude *= 0.5;
        period *= 2;
      }
      // Clouds gather above the horizon and thin out toward the zenith.
      const double band = elevation > 0.02 ? std::exp(-std::pow((elevation - 0.28) / 0.22, 2)) : 0;
      const double cover = std::clamp((cloud - 0.52) * 3.2, 0.0, 1.0) * band;
      const double shade = 0.93 + 0.07 * cloud;
      const int r = int(base.red() * (1 - cover) + 255 * shade * cover);
      const int g = int(base.green() * (1 - cover) + 255 * shade * cover);
      const int b = int(base.blue() * (1 - cover) + 255 * shade * cover);
      line[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    }
  }
  return image;
}

// The logo box's face: the program's mark on a glossy tile.
QImage logoPicture(int size) {
  return painted(size, size, [size](QPainter& p) {
    const double s = size / 96.0;
    QLinearGradient background(0, 0, 0, size);
    background.setColorAt(0, QColor(40, 52, 84));
    background.setColorAt(1, QColor(12, 16, 30));
    p.fillRect(QRectF(0, 0, size, size), background);
    QPainterPath vee;
    vee.moveTo(18 * s, 20 * s);
    vee.lineTo(36 * s, 20 * s);
    vee.lineTo(48 * s, 58 * s);
    vee.lineTo(60 * s, 20 * s);
    vee.lineTo(78 * s, 20 * s);
    vee.lineTo(57 * s, 76 * s);
    vee.lineTo(39 * s, 76 * s);
    vee.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setBrush(QColor(230, 30, 40));
    p.drawPath(vee.translated(-3 * s, 0));
    p.setBrush(QColor(0, 200, 215));
    p.drawPath(vee.translated(3 * s, 0));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2 * s));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3 * s, 3 * s, size - 6 * s, size - 6 * s));
  });
}

// A small two-tone picture per face of the six-sided cube, until the
// program puts the user's pictures there.
QImage facePicture(QColor colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image.setPixel(x, y, ((x / 2 + y / 2) % 2 ? colour.lighter(130) : colour).rgb());
  return image;
}

QByteArray tileModel(QVector3D colour) {
  // Model units: drawn at scale 20, a tile is 10 x 10 x 2 world units, a third
  // of the 31.2-unit spacing of the grid points.
  return model({{box(QVector3D(0.5f, 0.5f, 0.1f)), colour, {}}});
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_models <resources/templates folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  bool ok = true;
  auto write = [&](const char* name, const QByteArray& text) { ok = writeFile(folder.filePath(QLatin1String(name)), text) && ok; };

  // The five picture shapes (drawn at the scales 0.5 to 0.72 the shape window
  // gives them, 100 units from the camera).
  write("cube.3dmf", pictureTemplate(box(100)));
  write("ball.3dmf", pictureTemplate(uvSphere(45, 24, kSlices)));
  write("ball2.3dmf", pictureTemplate(projectedSphere(45, 3)));
  {
    // The cone stands on its base 20 units below its origin, its tip 80
    // above.
    Mesh cone = side(-20, 40, 80, 0, 8, kSlices);
    cone.append(disc(-20, 40, {0, -1, 0}, kSlices));
    write("conemesh.3dmf", pictureTemplate(cone));
  }
  {
    Mesh tube = side(-60, 40, 60, 40, 4, kSlices);
    tube.append(disc(60, 40, {0, 1, 0}, kSlices));
    tube.append(disc(-60, 40, {0, -1, 0}, kSlices));
    write("tube.3dmf", pictureTemplate(tube));
  }

  // The six-sided cube: one mesh, and so one material, per face, in the
  // order front, right, back, left, top, bottom (as the window shows it).
  {
    const QColor faceColours[6] = {QColor(214, 64, 52),  QColor(240, 160, 40), QColor(236, 208, 60),
                                   QColor(80, 170, 80),  QColor(60, 120, 210), QColor(140, 90, 190)};
    std::vector<Part> parts;
    for (int i = 0; i < 6; ++i) {
      const BoxFace& f = kBoxFaces[i];
      parts.push_back({zUp(face(f.normal * 50, f.normal, f.up, 50)), {1, 1, 1}, ModelText::pixmapFields(facePicture(faceColours[i]))});
    }
    write("side6square.3dmf", model(parts));
  }

  // The deform surface: 33 x 33 points over -256..256, column by column,
  // the picture spread over the whole grid. The program writes the points
  // between kelstop and bot, and the texture's fields after bot.
  {
    Mesh grid;
    for (int c = 0; c <= 32; ++c)
      for (int r = 0; r <= 32; ++r) {
        grid.positions.push_back(QVector3D(float(-256 + 16 * c), float(-256 + 16 * r), 0));
        grid.uvs.push_back({c / 32.0, r / 32.0});
      }
    for (int c = 0; c < 32; ++c)
      for (int r = 0; r < 32; ++r) {
        const int a = c * 33 + r, b = (c + 1) * 33 + r, d = c * 33 + r + 1, e = (c + 1) * 33 + r + 1;
        grid.addTriangle(a, b, e, {0, 0, 1});
        grid.addTriangle(a, e, d, {0, 0, 1});
      }
    const ModelText::SplitText split = ModelText::triMeshAroundPoints(grid, "\t");
    write("kelstop.3dmf", ModelText::header() + "Container (\r" + split.beforePoints);
    write("bot.3dmf", split.afterPoints +
                          "\tContainer (\r\t\tAttributeSet ( )\r\t\tDiffuseColor ( 1 1 1 )\r"
                          "\t\tContainer (\r\t\t\tTextureShader ( )\r\t\t\tPixmapTexture (\r");
  }

  // The deform editor's tiles: normal, selected, being dragged over.
  write("tileb.3dmf", tileModel({0.86f, 0.9f, 0.97f}));
  write("tiler.3dmf", tileModel({0.95f, 0.16f, 0.1f}));
  write("tiler2.3dmf", tileModel({1.0f, 0.82f, 0.12f}));

  // The flag's cloth: 120 points (117 particles in columns of nine, row 0 at
  // the top, and three spare points the triangles leave out), cut along the
  // diagonals from upper right to lower left. The program writes the points
  // between FlagTop and FlagBottom and closes the text with ")))".
  {
    Mesh cloth;
    for (int j = 0; j < 120; ++j) {
      const int c = j / 9, r = j % 9;
      cloth.addVertex(QVector3D(float(10 * c), float(80 - 10 * r), 0), {0, 0, 1}, {std::min(c, 12) / 12.0, 1.0 - r / 8.0});
    }
    for (int c = 0; c < 12; ++c)
      for (int r = 0; r < 8; ++r) {
        const int a = c * 9 + r, b = (c + 1) * 9 + r, d = c * 9 + r + 1, e = (c + 1) * 9 + r + 1;
        cloth.addTriangle(a, d, b, {0, 0, 1});
        cloth.addTriangle(b, d, e, {0, 0, 1});
      }
    const ModelText::SplitText split = ModelText::triMeshAroundPoints(cloth, "\t");
    QImage white(1, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    write("FlagTop.3dmf", ModelText::header() + "Container (\r" + split.beforePoints);
    write("FlagBottom.3dmf", split.afterPoints +
                                 "\tContainer (\r\t\tAttributeSet ( )\r\t\tDiffuseColor ( 1 1 1 )\r"
                                 "\t\tContainer (\r\t\t\tTextureShader ( )\r\t\t\tPixmapTexture (\r" +
                                 ModelText::pixmapFields(white) + ")\r");
  }

  // The flag pole: placed at (15, 185, 0) by the flag window, it stands at
  // the cloth's pole edge (world x -40) from far below the view up to just
  // above the cloth's top (world y 256), with a gilded ball on top.
  {
    Mesh pole = side(-300, 2.4f, 78, 2.4f, 1, 24);
    pole.append(disc(78, 2.4f, {0, 1, 0}, 24));
    Mesh ball = uvSphere(5, 12, 24);
    for (QVector3D& p : ball.positions) p += QVector3D(0, 83, 0);
    for (Mesh* mesh : {&pole, &ball})
      for (QVector3D& p : mesh->positions) p += QVector3D(-55, 0, 0);
    write("Flagpole.3dmf", model({{pole, {0.78f, 0.79f, 0.82f}, {}}, {ball, {0.93f, 0.74f, 0.22f}, {}}}));
  }

  // The 3DMF viewer's sky: a sphere seen from inside. The viewer pitches it
  // a quarter turn, so the model's -Z axis points up: the zenith.
  {
    Mesh sky = uvSphere(100, 24, kSlices, true);
    for (QVector3D& p : sky.positions) p = QVector3D(p.x(), p.z(), -p.y());
    for (QVector3D& n : sky.normals) n = QVector3D(n.x(), n.z(), -n.y());
    write("sky.3dmf", model({{sky, {1, 1, 1}, ModelText::pixmapFields(skyPicture(192, 96))}}));
  }

  // The logo box the viewer turns while it has no model to show.
  write("ruvbox.3dmf", model({{box(100), {1, 1, 1}, ModelText::pixmapFields(logoPicture(96))}}));

  write("Font1.txt", FontModels::font1Text());
  return ok ? 0 : 1;
}
