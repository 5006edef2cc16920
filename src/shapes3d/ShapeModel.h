#pragma once
// The textured shape of the 3D Shapes effect as plain steps a test can drive
// without a window: the template filled with the picture's pixel-map body,
// the object read from it, its placement by shape, the camera of the shape
// view, and the picture backdrop behind the model.
//
// Shape codes (Window1::ShapeIndex, the row of the shape pop-up):
//   0 Cube, 1 Sphere, 2 Cone, 3 Cylinder, 4 Sphere 2.
//
// Placement, in order (radians, each turn about the object's own axis):
//   0 cube      Scale 0.5; Pitch -1.0; Roll 0.8; Yaw 0.125
//   1 sphere    Pitch -1.2; Roll 0.125; Yaw 0.11; Scale 0.72; Y - 5
//   2 cone      Pitch -0.5; Roll 0.15; Yaw 1.0; Scale 0.65; Y - 20
//   3 cylinder  Pitch -1.0; Roll 0.675; Yaw 0.75; Scale 0.5
//   4 sphere 2  as the sphere

#include <QByteArray>
#include <QString>

#include "platform/3d/Element3D.h"

namespace ShapeModel {

constexpr int kShapeCount = 5;
// Where the template's pixel-map texture takes the picture.
inline constexpr char kPlaceholder[] = "<PixMap>";

// The template with every placeholder replaced by the pixel-map body.
QString FillTemplate(const QString& templateText, const QByteArray& body);

// A new object holding the 3DMF text as its one shape, drawn from both sides.
Object3DRef BuildShape(const QString& text);

// The placement of the table above; a code outside 0..4 places nothing.
void PlaceShape(Element3D& shape, int shapeIndex);

// The shape view's camera: Z to 100, then 6 units lower than it stood.
void PlaceCamera(Element3D& camera);

// The picture backdrop, seen from the camera as a flat picture 0.4 units a
// pixel standing 21 units ahead (level with the view direction) and 6 units
// below the camera, but pushed back with its size grown in step, so that it
// looks exactly that size from the camera while it stands `distance` units
// ahead, behind the model instead of in front of it.
void PlaceBackdrop(Object3D& backdrop, const Picture& picture, const Element3D& camera, double distance);

// How far behind the camera the backdrop stands in the shape view: far
// beyond any model a user can scale or move, still inside the view's depth.
double BackdropDistance(double yon);

}  // namespace ShapeModel
