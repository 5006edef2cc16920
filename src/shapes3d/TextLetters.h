#pragma once
// The 3D text effect's font and row layout as plain steps a test can drive
// without a window: the 36 letter models cut out of the Font1 resource, the
// model of a typed character, the recolouring of a model, where each letter
// of a caption stands, the view distance, the window's size from the
// selection, and the mapping of a view point into the scene.
//
// Font1 holds one tagged 3DMF model per digit and letter: "<0>" model
// "</0>" ... "<9>", then "<a>" ... "<z>" (letters tagged in lower case).
// Model index: 0..9 the digits, 10..35 the letters A..Z (either case).
//
// A letter object is its model turned a quarter turn about X (pitch pi/2),
// then a half turn about Y (yaw pi), scaled uniformly and moved along the
// row's X axis to
//     x(i) = (i * 40) * (advanceFactor / (tracking / 100))
// for the i-th character of the caption (i from 1; every character counts,
// those without a model leave their place empty). With advance factor 1 the
// advance is 40 * 100 / tracking: 32 at the default tracking 125, 40 at
// 100, 80 at 50. At the row's distance from the camera one world unit spans
// one view pixel.

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/3d/Element3D.h"

namespace TextLetters {

constexpr int kModelCount = 36;
constexpr int kAdvance = 40;
// The letters' scale when the window opens, and the step of the size keys.
constexpr double kOpeningScale = 0.0075;
constexpr double kScaleStep = 0.005;
// The smallest letter scale the size keys reach: one step below the opening
// size. Letters never shrink to nothing or turn inside out.
constexpr double kMinimumScale = kOpeningScale - kScaleStep;
// The long side of the 3D text window's view, in pixels.
constexpr int kViewLongSide = 400;
// The window's field of view, in degrees.
constexpr double kFieldOfView = 30;

using Models = std::array<QByteArray, kModelCount>;

// Progress of the cut: models done so far (1..36).
using Progress = std::function<void(int done)>;

// The 36 models cut out of the font text: for each tag character, the text
// between the first opening tag and the first closing tag after it, as is
// (line ends included). A model whose opening or closing tag is missing
// stays empty.
Models CutModels(const QByteArray& font, const Progress& progress = {});

// The model index of one character: 0..9 for the digits, 10..35 for the
// letters A..Z in either case, -1 for any other character.
int GetAlphaIndex(char32_t character);
int GetAlphaIndex(const QString& character);

// The model with its first "DiffuseColor ( r g b)" (from "DiffuseColor"
// through the next ")") replaced by the colour's. A model without that span
// is returned unchanged.
QByteArray Recolour(const QByteArray& model, QRgb colour);

// The advance factor the size keys set (myScaleDelta), as the row uses it.
// Down to 1 it is the factor itself; at the smallest letters (factor 0) the
// advance shrinks with the letters, so they never pile up on one spot.
double AdvanceFactor(int scaleDelta, double letterScale);

// X of the i-th character (from 1) along the row.
double LetterX(int position, int tracking, double advanceFactor);

// The distance in front of the camera at which one world unit spans one
// view pixel: (min(W, H) / 2) / tan(fieldOfView / 2).
double ViewDistance(int width, int height, double fieldOfView);

// The 3D text window's view size for a selection box: long side 400, the
// other side in proportion (rounded, at least 1).
QSize FittedSize(QSize box);

// The world point under view point (x, y) in the plane at distance D in
// front of the camera: camera.Orientation applied to (W/2 - x, H/2 - y, D),
// plus the camera's position.
Vector3D ScreenToWorld(const Element3D& camera, int width, int height, double distance, double x, double y);

// Where a new row starts: the view point (0, H/3), at distance D.
Vector3D RowOrigin(const Element3D& camera, int width, int height, double distance);

// The picture plane stands this many view distances from the camera, grown
// by as much, so that it fills the view exactly behind the row; the camera
// stands there on +Z, looking along -Z.
constexpr double kPlaneDistance = 5.0;

// The picture plane of a view showing `fitted` at its own size: the picture
// at kPlaneDistance units a pixel, centred on the origin, drawn from both
// sides and unlit (Apply lays the letters over the picture as it is, so the
// preview shows it so, not brightened by the lights that model the letters).
Object3DRef PicturePlane(const Picture& fitted);

// Builds the letter objects of a caption from the models. Each model is
// read once and shared by every letter object made from it until the
// models change (Recolour through setModels).
class LetterMaker {
public:
  void setModels(const Models& models);
  const Models& models() const { return models_; }

  // The letter objects of the caption in caption order (characters without
  // a model, or whose model cannot be read, give none), placed along the
  // row's X axis, not yet in any group.
  std::vector<Object3DRef> Letters(const QString& caption, int tracking, double letterScale, int scaleDelta);

private:
  const Object3D* prototype(int index);

  Models models_;
  std::array<Object3DRef, kModelCount> prototypes_;
  std::array<bool, kModelCount> tried_{};
};

}  // namespace TextLetters
