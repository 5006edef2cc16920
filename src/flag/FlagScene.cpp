#include "flag/FlagScene.h"

#include <algorithm>

#include "model3d/Utilities3D.h"

namespace FlagScene {

PointArrays OpeningPoints() {
  PointArrays points;
  int x = 0, y = 80;
  for (int i = 1; i <= kPointLines; ++i) {
    points.pixelx[size_t(i)] = x;
    points.pixely[size_t(i)] = y;
    points.pixelz[size_t(i)] = 0;
    y -= 10;
    if (y < 0) {
      y = 80;
      x += 10;
    }
  }
  return points;
}

QString doExtraStrings(const PointArrays& points) {
  QString text;
  text.reserve(kPointLines * 12);
  for (size_t i = 1; i <= size_t(kPointLines); ++i) {
    text += QString::number(points.pixelx[i]) + ' ' + QString::number(points.pixely[i]) + ' ' +
            QString::number(points.pixelz[i]) + QChar(13);
  }
  return text;
}

QString FlagModelText(const QString& top, const QString& bottom, const PointArrays& points) {
  return top + doExtraStrings(points) + bottom + ")))";
}

int MeshPoint(int row, int column, int rowCount) { return column * rowCount + row; }

void UpdateTriMesh(const Cloth& cloth, Trimesh& mesh) {
  for (int r = 0; r < cloth.rowCount(); ++r)
    for (int c = 0; c < cloth.columnCount(); ++c) {
      const int point = MeshPoint(r, c, cloth.rowCount());
      if (point < kPointLines) mesh.SetVector(point, cloth.particle(r, c).vPosition);
    }
}

QSize TextureSize(QSize document) {
  auto side = [](int length) { return length >= 8 ? length / 8 * 8 : std::max(length, 1); };
  return {side(document.width()), side(document.height())};
}

Picture MakeTexture(const Picture& document, const QRect& box) {
  if (document.isNull() || box.isEmpty()) return Picture();
  const QSize size = TextureSize(document.size());
  Picture texture(size.width(), size.height());
  if (texture.isNull()) return texture;
  texture.drawPicture(document, texture.rect(), box);
  return texture;
}

Vector3D OrbitSphere(const Vector3D& center, double radius, double longitude, double latitude) {
  Quaternion aboutY;
  aboutY.SetRotateAboutAxis(0, 1, 0, longitude);
  Quaternion aboutZ;
  aboutZ.SetRotateAboutAxis(0, 0, 1, latitude);
  aboutZ.MultiplyBy(aboutY);
  return aboutZ.Transform(Vector3D(radius, 0, 0)).Plus(center);
}

bool OrbitKey(Orbit& orbit, const QString& key) {
  if (key.isEmpty()) return false;
  switch (key.at(0).unicode()) {
    case 28: orbit.mCamLongitude -= 0.1; return true;
    case 29: orbit.mCamLongitude += 0.1; return true;
    case 30: orbit.mCamLatitude += 0.1; return true;
    case 31: orbit.mCamLatitude -= 0.1; return true;
    default: return false;
  }
}

void UpdateCamera(Element3D& camera, const Orbit& orbit) {
  camera.Position = OrbitSphere(orbit.mPOI, orbit.mCamRadius, orbit.mCamLongitude, orbit.mCamLatitude);
  Utilities3D::PointObjectAt(camera, orbit.mPOI);
}

void MoveToRightEye(Element3D& camera) {
  camera.Yaw(1.57);
  camera.MoveForward(-6);
  camera.Yaw(-1.57);
}

Picture AnaglyphMix(const Picture& left, const Picture& right) {
  if (left.isNull() || right.isNull() || left.size() != right.size()) return Picture();
  Picture mixed(left.Width(), left.Height());
  if (mixed.isNull()) return mixed;
  for (int y = 0; y < mixed.Height(); ++y) {
    const quint32* leftRow = left.row(y);
    const quint32* rightRow = right.row(y);
    quint32* out = mixed.row(y);
    for (int x = 0; x < mixed.Width(); ++x)
      out[x] = 0xff000000u | (leftRow[x] & 0x00ff0000u) | (rightRow[x] & 0x0000ffffu);
  }
  return mixed;
}

}  // namespace FlagScene
