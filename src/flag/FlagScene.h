#pragma once
// The flag window's scene, apart from the window: the flag model text built
// around the cloth's points, the copy of the particles into the cloth mesh,
// the texture, the camera's orbit and the anaglyph mix of Apply.
//
// Scene, in world units: the cloth mesh is drawn at 1.75 x its particles'
// positions + (-40, 125, 0); the pole stands at (15, 185, 0); the camera
// circles the point (60, 150, 0) at a distance of 160 and looks at it.
//
// Mesh points run column by column, nine to a column, row 0 at the top:
// particle (r, c) drives point c * 9 + r. The model text holds 120 points;
// points 117 to 119 start a fourteenth column that no triangle uses and no
// particle moves.

#include <QRect>
#include <QSize>
#include <QString>
#include <array>

#include "flag/Cloth.h"
#include "platform/3d/Element3D.h"
#include "platform/Picture.h"

namespace FlagScene {

constexpr int kPointLines = 120;
constexpr double kClothScale = 1.75;
const Vector3D kClothOffset(-40, 125, 0);
const Vector3D kPoleOffset(15, 185, 0);

// The points written into the flag model text (index 0 unused, as the
// model's arrays count from 1).
struct PointArrays {
  std::array<int, kPointLines + 1> pixelx{}, pixely{}, pixelz{};
};
// Columns of nine from y 80 down to y 0, the columns 10 apart from x 0.
PointArrays OpeningPoints();
// "x y z" and a carriage return for each of the 120 points.
QString doExtraStrings(const PointArrays& points);
// top, the point lines, bottom and ")))".
QString FlagModelText(const QString& top, const QString& bottom, const PointArrays& points);

int MeshPoint(int row, int column, int rowCount);
// Copies every particle's position into its mesh point; nothing else of
// the mesh changes.
void UpdateTriMesh(const Cloth& cloth, Trimesh& mesh);

// The document's size with each side brought down to a multiple of 8; a
// side shorter than 8 keeps its own length, so the texture is never empty.
QSize TextureSize(QSize document);
// The box of the document stretched over a picture of TextureSize; null
// when the box is empty or the picture cannot be made.
Picture MakeTexture(const Picture& document, const QRect& box);

// The camera's orbit around mPOI.
struct Orbit {
  Vector3D mPOI{60, 150, 0};
  double mCamRadius = 160;
  double mCamLongitude = -1.5707963268;
  double mCamLatitude = 0;
};
// center + radius turned up by latitude and about Y by longitude:
// (r cos(lat) cos(lon), r sin(lat), -r cos(lat) sin(lon)).
Vector3D OrbitSphere(const Vector3D& center, double radius, double longitude, double latitude);
// Arrow keys (character codes 28 left, 29 right, 30 up, 31 down) move the
// orbit by 0.1 radian, without limits; true when the key was an arrow.
bool OrbitKey(Orbit& orbit, const QString& key);
// Puts the camera on the orbit, looking at mPOI.
void UpdateCamera(Element3D& camera, const Orbit& orbit);

// The right eye: about 6 units to the camera's right, looking the same way.
void MoveToRightEye(Element3D& camera);
// The red/cyan picture of two renders of the same size: red from the left
// eye, green and blue from the right, as the program's other red/cyan
// pictures are made. Null when the sizes differ or a render is null.
Picture AnaglyphMix(const Picture& left, const Picture& right);

}  // namespace FlagScene
