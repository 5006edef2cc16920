#include "shapes3d/ShapeModel.h"

#include <algorithm>

#include "model3d/Utilities3D.h"

namespace ShapeModel {

namespace {
// The backdrop as first laid out: this far ahead of the camera and this far
// below it, 0.4 units a pixel. PlaceBackdrop keeps that look from the camera.
constexpr double kNearDistance = 21.0;
constexpr double kDrop = 6.0;
constexpr double kUnitsPerPixel = 0.4;
}  // namespace

QString FillTemplate(const QString& templateText, const QByteArray& body) {
  QString filled = templateText;
  filled.replace(QLatin1String(kPlaceholder), QString::fromLatin1(body));
  return filled;
}

Object3DRef BuildShape(const QString& text) {
  auto shape = std::make_shared<Object3D>();
  shape->AddShapeFromString(text, -1);
  shape->RenderBackFaces = true;
  shape->Visible = true;
  return shape;
}

void PlaceShape(Element3D& shape, int shapeIndex) {
  switch (shapeIndex) {
    case 0:
      shape.setScale(0.5);
      shape.Pitch(-1.0);
      shape.Roll(0.8);
      shape.Yaw(0.125);
      break;
    case 1:
    case 4:
      shape.Pitch(-1.2);
      shape.Roll(0.125);
      shape.Yaw(0.11);
      shape.setScale(0.72);
      shape.Position.Y = float(shape.Position.Y - 5.0);
      break;
    case 2:
      shape.Pitch(-0.5);
      shape.Roll(0.15);
      shape.Yaw(1.0);
      shape.setScale(0.65);
      shape.Position.Y = float(shape.Position.Y - 20.0);
      break;
    case 3:
      shape.Pitch(-1.0);
      shape.Roll(0.675);
      shape.Yaw(0.75);
      shape.setScale(0.5);
      break;
    default:
      break;
  }
}

void PlaceCamera(Element3D& camera) {
  camera.Position.Z = 100.0f;
  camera.Position.Y = float(camera.Position.Y - 6.0);
}

// The backdrop first stood between the camera and the model and hid it.
// Growing it about the camera by the factor it is pushed back leaves every
// point of it on the same line of sight, so it looks the same, only behind.
void PlaceBackdrop(Object3D& backdrop, const Picture& picture, const Element3D& camera, double distance) {
  const double grow = std::max(distance, kNearDistance) / kNearDistance;
  backdrop.AddShapePicture(picture, kUnitsPerPixel * grow, -1);

  Vector3D ahead = camera.Orientation.Transform(Vector3D(0, 0, 1));
  ahead.Y = 0;
  ahead.Normalize();
  if (ahead.LenSquared() == 0) ahead = Vector3D(0, 0, -1);

  backdrop.Position = camera.Position.Plus(ahead.Times(kNearDistance * grow));
  Utilities3D::PointObjectAt(backdrop, camera.Position);
  backdrop.Position.Y = float(backdrop.Position.Y - kDrop * grow);
}

double BackdropDistance(double yon) { return std::max(kNearDistance, 0.8 * yon); }

}  // namespace ShapeModel
