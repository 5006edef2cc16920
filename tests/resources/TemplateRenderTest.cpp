// Every 3DMF template, filled in the way its window fills it, read by the 3D
// layer and rendered in a scene like that window's.
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "app/Resources.h"
#include "platform/3d/Ozi3DSpace.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A picture in four quarters: red top left, green top right, blue bottom
// left, yellow bottom right.
const QRgb kQuarters[4] = {0xe02020, 0x20c020, 0x2040e0, 0xe0e020};

Picture quarters(int size) {
  Picture picture(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) picture.row(y)[x] = 0xff000000u | kQuarters[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
  return picture;
}

// The RGB32 pixel map body the program writes for a picture: header line,
// then "0x00RRGGBB" and CR per pixel.
QString pixMapBody(const Picture& picture) {
  QString text = QStringLiteral("%1 %2 %3 32 RGB32 BigEndian BigEndian\r").arg(picture.Width()).arg(picture.Height()).arg(picture.Width() * 4);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      text += QStringLiteral("0x00%1\r").arg(picture.constRow(y)[x] & 0xffffff, 6, 16, QLatin1Char('0')).toUpper();
  return text;
}

Object3DRef readModel(const QString& text) {
  auto object = std::make_shared<Object3D>();
  EXPECT_TRUE(object->AddShapeFromString(text, -1)) << object->lastError().toStdString();
  EXPECT_GT(object->TrimeshCount(), 0);
  return object;
}

// Share of the frame not showing the sky colour.
double coverage(const Picture& frame, QRgb sky) {
  int covered = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) covered += (frame.constRow(y)[x] & 0xffffff) != (sky & 0xffffff);
  return double(covered) / (frame.Width() * frame.Height());
}

// The hue family (0 red, 1 green, 2 blue, 3 yellow) of a lit quarter
// colour, or -1.
int quarterOf(QRgb colour) {
  const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
  if (r > 2 * g && r > 2 * b) return 0;
  if (g > 2 * r && g > 2 * b) return 1;
  if (b > 2 * r && b > 2 * g) return 2;
  if (r > 2 * b && g > 2 * b) return 3;
  return -1;
}

struct ShapePlacement {
  double pitch, roll, yaw, scale, dy;
  bool scaleFirst;
};

}  // namespace

// The five picture shapes: filled at "<PixMap>", placed as the shape window
// places them, lit, with the picture showing.
TEST(TemplateRender, PictureShapesShowThePicture) {
  struct Case {
    QString (*accessor)();
    const char* name;
    ShapePlacement placement;
  };
  const Case cases[] = {
      {Resources::cube, "cube", {-1.0, 0.8, 0.125, 0.5, 0, true}},
      {Resources::ball, "ball", {-1.2, 0.125, 0.11, 0.72, -5, false}},
      {Resources::conemesh, "conemesh", {-0.5, 0.15, 1.0, 0.65, -20, false}},
      {Resources::tube, "tube", {-1.0, 0.675, 0.75, 0.5, 0, false}},
      {Resources::ball2, "ball2", {-1.2, 0.125, 0.11, 0.72, -5, false}},
  };
  const QString body = pixMapBody(quarters(8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = c.accessor();
    ASSERT_TRUE(text.contains(QStringLiteral("<PixMap>")));
    QString filled = text;
    filled.replace(QStringLiteral("<PixMap>"), body);
    Object3DRef shape = readModel(filled);
    ASSERT_FALSE(shape->Material(0).Texture.isNull());
    EXPECT_EQ(shape->Material(0).Texture.size(), QSize(8, 8));

    shape->RenderBackFaces = true;
    const ShapePlacement& p = c.placement;
    if (p.scaleFirst) shape->setScale(p.scale);
    shape->Pitch(p.pitch);
    shape->Roll(p.roll);
    shape->Yaw(p.yaw);
    if (!p.scaleFirst) shape->setScale(p.scale);
    shape->Position.Y += float(p.dy);
    Ozi3DSpace view;
    view.Objects()->Append(shape);
    view.Camera()->Position.Z = 100;
    view.Camera()->Position.Y -= 6;
    view.setAmbientLight(100);
    view.setFloodLight(100);
    const Picture frame = view.GetPicture(160, 160);
    const double covered = coverage(frame, view.SkyColor());
    EXPECT_GT(covered, 0.12);
    // Seen whole: nothing reaches the frame's edge.
    for (int i = 0; i < 160; ++i) {
      EXPECT_EQ(frame.constRow(0)[i] & 0xffffff, view.SkyColor());
      EXPECT_EQ(frame.constRow(159)[i] & 0xffffff, view.SkyColor());
    }
    std::set<int> seen;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) seen.insert(quarterOf(frame.constRow(y)[x]));
    EXPECT_GE(seen.count(0) + seen.count(1) + seen.count(2) + seen.count(3), 3u);
  }
}

// Seen straight from the front, the cube's front face shows the picture
// upright and unmirrored.
TEST(TemplateRender, CubeFrontFaceShowsThePictureUpright) {
  QString filled = Resources::cube();
  filled.replace(QStringLiteral("<PixMap>"), pixMapBody(quarters(8)));
  Object3DRef cube = readModel(filled);
  cube->setScale(0.5);
  Ozi3DSpace view;
  view.Objects()->Append(cube);
  view.Camera()->Position.Z = 100;
  view.setAmbientLight(100);
  view.setFloodLight(0);
  const Picture frame = view.GetPicture(200, 200);
  // The face spans 50 units at 75 units from the camera: the middle of the
  // frame. Sample each quarter's middle.
  EXPECT_EQ(quarterOf(frame.constRow(85)[85]), 0);
  EXPECT_EQ(quarterOf(frame.constRow(85)[115]), 1);
  EXPECT_EQ(quarterOf(frame.constRow(115)[85]), 2);
  EXPECT_EQ(quarterOf(frame.constRow(115)[115]), 3);
}

TEST(TemplateRender, SixSidedCubeHasOneMaterialPerFace) {
  Object3DRef cube = readModel(Resources::side6square());
  ASSERT_EQ(cube->MaterialCount(), 6);
  const QRgb faces[6] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0xff00ff, 0x00ffff};
  for (int i = 0; i < 6; ++i) {
    Picture face(4, 4);
    face.fill(faces[i]);
    cube->Material(i).Texture = face;
  }
  cube->RenderBackFaces = true;
  cube->setScale(0.5);
  cube->Pitch(-1.0);
  cube->Roll(0.8);
  cube->Yaw(0.125);
  Ozi3DSpace view;
  view.Objects()->Append(cube);
  view.Camera()->Position.Z = 100;
  view.Camera()->Position.Y -= 6;
  view.setAmbientLight(100);
  view.setFloodLight(80);
  const Picture frame = view.GetPicture(160, 160);
  EXPECT_GT(coverage(frame, view.SkyColor()), 0.15);
  // A turned cube shows three faces, each in its own picture's colour.
  std::set<int> shown;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      const QRgb colour = frame.constRow(y)[x];
      for (int i = 0; i < 6; ++i) {
        const QRgb f = faces[i];
        const bool sameHue = (qRed(f) > 0) == (qRed(colour) > 60) && (qGreen(f) > 0) == (qGreen(colour) > 60) &&
                             (qBlue(f) > 0) == (qBlue(colour) > 60);
        if (sameHue) shown.insert(i);
      }
    }
  EXPECT_GE(shown.size(), 3u);
}

// The deform surface as the deform window builds it: kelstop, the 1089
// grid points column by column, bot, then the texture and "))))".
TEST(TemplateRender, DeformSurfaceSpansItsGridAndTexture) {
  QString points = QStringLiteral("\t\t# vertices");
  for (int i = 1; i <= 1089; ++i) {
    const int column = (i - 1) / 33, row = (i - 1) % 33;
    points += QStringLiteral("\r\t\t\t %1 %2 %3").arg(-256 + 16 * column).arg(-256 + 16 * row).arg(0);
  }
  const QString placeholder = QStringLiteral("1 1 4 32 RGB32 BigEndian BigEndian 0x00000000 ))))");
  const QString texture = pixMapBody(quarters(16)) + QStringLiteral("\r))))");
  readModel(Resources::kelstop() + points + Resources::bot() + placeholder);
  Object3DRef surface = readModel(Resources::kelstop() + points + Resources::bot() + texture);
  const TrimeshRef mesh = surface->Trimesh(0);
  ASSERT_EQ(mesh->VertexCount(), 1089);
  EXPECT_EQ(mesh->TriangleCount(), 2048);
  ASSERT_TRUE(mesh->HasVertexUVs);
  EXPECT_EQ(mesh->VertexPositions[33].X, -240.0f);  // point 34: second column
  EXPECT_EQ(mesh->VertexPositions[32].Y, 256.0f);   // point 33: top of the first column

  surface->RenderBackFaces = true;
  surface->setScale(2.0);
  Ozi3DSpace view;
  view.Objects()->Append(surface);
  view.Camera()->Position.Z = 1400;
  view.setAmbientLight(100);
  view.setFloodLight(0);
  const Picture frame = view.GetPicture(200, 200);
  // The surface (1024 units at 1400) fills the middle of the frame with
  // the picture upright.
  EXPECT_EQ(quarterOf(frame.constRow(70)[70]), 0);
  EXPECT_EQ(quarterOf(frame.constRow(70)[130]), 1);
  EXPECT_EQ(quarterOf(frame.constRow(130)[70]), 2);
  EXPECT_EQ(quarterOf(frame.constRow(130)[130]), 3);
}

TEST(TemplateRender, TilesHaveThreeLooksApartFromTheSurface) {
  auto tile = std::make_shared<Object3D>();
  for (QString (*look)() : {Resources::tileb, Resources::tiler, Resources::tiler2})
    ASSERT_TRUE(tile->AddShapeFromString(look(), -1)) << tile->lastError().toStdString();
  ASSERT_EQ(tile->ShapeCount(), 3);
  tile->setScale(20);
  tile->RenderBackFaces = true;
  Ozi3DSpace view;
  view.setSkyColor(0x000000);
  view.setAmbientLight(100);
  view.setFloodLight(0);
  view.Objects()->Append(tile);
  view.Camera()->Position.Z = 30;
  std::set<QRgb> looks;
  for (int shape = 0; shape < 3; ++shape) {
    tile->setShape(shape);
    const Picture frame = view.GetPicture(100, 100);
    EXPECT_GT(coverage(frame, 0x000000), 0.05);
    looks.insert(frame.constRow(50)[50] & 0xffffff);
  }
  EXPECT_EQ(looks.size(), 3u);
}

// The flag cloth as the flag window builds it, with the pole beside it,
// seen from the window's opening camera.
TEST(TemplateRender, FlagClothIsATriangleMeshOverItsPointsBesideThePole) {
  QString points;
  for (int i = 1; i <= 120; ++i) points += QStringLiteral("%1 %2 0\r").arg(10 * ((i - 1) / 9)).arg(80 - 10 * ((i - 1) % 9));
  Object3DRef model = readModel(Resources::FlagTop() + points + Resources::FlagBottom() + QStringLiteral(")))"));
  const TrimeshRef read = model->Trimesh(0);
  ASSERT_EQ(read->VertexCount(), 120);
  EXPECT_EQ(read->TriangleCount(), 192);
  EXPECT_TRUE(read->HasVertexNormals);
  EXPECT_TRUE(read->HasVertexUVs);
  std::set<int> used;
  for (const TriangleIndices& t : read->Triangles) used.insert({int(t.A), int(t.B), int(t.C)});
  EXPECT_EQ(used.size(), 117u);
  EXPECT_LT(*used.rbegin(), 117);

  auto cloth = std::make_shared<Trimesh>(*read);
  cloth->Material.Texture = quarters(16);
  cloth->RenderBackFaces = true;
  cloth->setScale(1.75);
  cloth->Position = Vector3D(-40, 125, 0);
  Object3DRef pole = readModel(Resources::Flagpole());
  EXPECT_GE(pole->MaterialCount(), 1);
  pole->RenderBackFaces = true;
  pole->Position = Vector3D(15, 185, 0);

  Ozi3DSpace view;
  view.setFieldOfView(75);
  view.setHither(5);
  view.setYon(2500);
  view.setSkyColor(0xA8DAEA);
  view.setAmbientLight(100);
  view.Objects()->Append(cloth);
  view.Objects()->Append(pole);
  view.Camera()->Position = Vector3D(60, 150, 160);
  const Picture frame = view.GetPicture(250, 150);
  std::set<int> seen;
  int poleColoured = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      seen.insert(quarterOf(frame.constRow(y)[x]));
      const QRgb c = frame.constRow(y)[x];
      poleColoured += std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 16 && qRed(c) > 120;
    }
  for (int quarter = 0; quarter < 4; ++quarter) EXPECT_TRUE(seen.count(quarter)) << quarter;
  EXPECT_GT(poleColoured, 50);
}

TEST(TemplateRender, SkySurroundsTheViewerAndTheLogoBoxFitsTheView) {
  Object3DRef sky = readModel(Resources::sky());
  sky->RenderBackFaces = true;
  sky->setScale(30.0);
  sky->Pitch(1.570795);
  sky->MoveForward(750.0);
  Object3DRef box = readModel(Resources::ruvbox());
  box->RenderBackFaces = true;
  box->setScale(2.0);
  box->Yaw(0.6);
  box->Pitch(0.4);

  Ozi3DSpace view;
  view.setAmbientLight(80);
  view.Camera()->Position.Z = 600;
  view.Objects()->Append(sky);
  Picture frame = view.GetPicture(160, 120);
  EXPECT_GT(coverage(frame, view.SkyColor()), 0.99);
  // Blue sky above, paler toward the horizon.
  const QRgb top = frame.constRow(2)[80];
  EXPECT_GT(qBlue(top), qRed(top) + 40);

  Ozi3DSpace logoView;
  logoView.Camera()->Position.Z = 600;
  logoView.Objects()->Append(box);
  frame = logoView.GetPicture(160, 120);
  EXPECT_GT(coverage(frame, logoView.SkyColor()), 0.1);
  for (int x = 0; x < 160; ++x) {
    EXPECT_EQ(frame.constRow(0)[x] & 0xffffff, logoView.SkyColor());
    EXPECT_EQ(frame.constRow(119)[x] & 0xffffff, logoView.SkyColor());
  }
}

// The 36 letter models: found by their tags, each one shape that stands
// upright in its 40-unit advance once the 3D text window has turned and
// scaled it, all different, and recoloured through their DiffuseColor.
TEST(TemplateRender, FontHasThirtySixDistinctUprightLetters) {
  const QString font = Resources::Font1();
  const QString tags = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
  std::vector<QImage> silhouettes;
  for (QChar tag : tags) {
    SCOPED_TRACE(QString(tag).toStdString());
    const QString open = QStringLiteral("<") + tag + QStringLiteral(">");
    const QString close = QStringLiteral("</") + tag + QStringLiteral(">");
    const qsizetype start = font.indexOf(open);
    ASSERT_GE(start, 0);
    const qsizetype end = font.indexOf(close, start);
    ASSERT_GT(end, start);
    QString model = font.mid(start + open.size(), end - start - open.size());

    // Recolour as the window does: the first DiffuseColor through its ")".
    const qsizetype colour = model.indexOf(QStringLiteral("DiffuseColor"));
    ASSERT_GE(colour, 0);
    const qsizetype closing = model.indexOf(QLatin1Char(')'), colour + 1);
    ASSERT_GT(closing, colour);
    model = model.left(colour) + QStringLiteral("DiffuseColor ( 1 0 0)") + model.mid(closing + 1);

    Object3DRef letter = readModel(model);
    ASSERT_EQ(letter->TrimeshCount(), 1);
    EXPECT_EQ(letter->Material(0).DiffuseColor, 0xff0000u);
    letter->Pitch(kPi / 2);
    letter->Yaw(kPi);
    letter->setScale(0.0075);
    const Bounds3D bounds = letter->ComputeBounds(0);
    const double width = bounds.Max.X - bounds.Min.X, height = bounds.Max.Y - bounds.Min.Y;
    EXPECT_LT(width, 40.0);
    EXPECT_GT(width, 4.0);
    EXPECT_GT(height, 25.0);
    EXPECT_LT(height, 36.0);
    EXPECT_NEAR((bounds.Max.X + bounds.Min.X) / 2, 0.0, 0.5);  // centred on the origin
    EXPECT_GT(bounds.Min.Y, -8.0);                              // standing on the baseline
    EXPECT_LT(bounds.Min.Y, 0.5);
    EXPECT_LT(bounds.Max.Z - bounds.Min.Z, 10.0);               // a thin slab facing the camera

    // Seen from the front at one unit a pixel, without back faces: the
    // letter's front is its outside.
    Ozi3DSpace view;
    view.setSkyColor(0xffffff);
    view.setFieldOfView(30);
    view.Objects()->Append(letter);
    const double distance = 24 / std::tan(15 * kPi / 180);
    view.Camera()->Position = Vector3D(0, 15, distance);
    const Picture frame = view.GetPicture(48, 48);
    QImage silhouette(48, 48, QImage::Format_Mono);
    int red = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const QRgb c = frame.constRow(y)[x];
        const bool ink = (c & 0xffffff) != 0xffffff;
        silhouette.setPixel(x, y, ink);
        red += ink && qRed(c) > 2 * qGreen(c) + 20;
      }
    EXPECT_GT(red, 40);
    silhouettes.push_back(silhouette);
  }
  for (size_t i = 0; i < silhouettes.size(); ++i)
    for (size_t j = i + 1; j < silhouettes.size(); ++j) EXPECT_NE(silhouettes[i], silhouettes[j]) << i << " and " << j;
}
