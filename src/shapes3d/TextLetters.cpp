#include "shapes3d/TextLetters.h"

#include <QStringView>
#include <algorithm>
#include <cmath>

#include "model3d/TextureText.h"

namespace TextLetters {

namespace {

char tagCharacter(int index) { return index < 10 ? char('0' + index) : char('a' + index - 10); }

}  // namespace

Models CutModels(const QByteArray& font, const Progress& progress) {
  Models models;
  for (int index = 0; index < kModelCount; ++index) {
    const char tag = tagCharacter(index);
    const QByteArray opening = QByteArray("<") + tag + '>';
    const QByteArray closing = QByteArray("</") + tag + '>';
    const qsizetype start = font.indexOf(opening);
    if (start >= 0) {
      const qsizetype body = start + opening.size();
      const qsizetype end = font.indexOf(closing, body);
      if (end >= 0) models[size_t(index)] = font.mid(body, end - body);
    }
    if (progress) progress(index + 1);
  }
  return models;
}

int GetAlphaIndex(char32_t character) {
  if (character >= U'0' && character <= U'9') return int(character - U'0');
  if (character >= U'A' && character <= U'Z') return int(character - U'A') + 10;
  if (character >= U'a' && character <= U'z') return int(character - U'a') + 10;
  return -1;
}

int GetAlphaIndex(const QString& character) {
  const QList<uint> codes = character.toUcs4();
  return codes.size() == 1 ? GetAlphaIndex(char32_t(codes.front())) : -1;
}

QByteArray Recolour(const QByteArray& model, QRgb colour) {
  const qsizetype start = model.indexOf("DiffuseColor");
  if (start < 0) return model;
  const qsizetype end = model.indexOf(')', start + 1);
  if (end < 0) return model;
  QByteArray recoloured = model;
  recoloured.replace(start, end - start + 1, TextureText::PackColor(colour).toLatin1());
  return recoloured;
}

double AdvanceFactor(int scaleDelta, double letterScale) {
  if (scaleDelta >= 1) return scaleDelta;
  return std::max(letterScale, kMinimumScale) / kOpeningScale;
}

double LetterX(int position, int tracking, double advanceFactor) {
  const double t = double(tracking) / 100.0;
  return double(position * kAdvance) * (advanceFactor / t);
}

double ViewDistance(int width, int height, double fieldOfView) {
  return (std::min(width, height) * 0.5) / std::tan(fieldOfView * 0.0174532925199433 * 0.5);
}

QSize FittedSize(QSize box) {
  if (box.width() < 1 || box.height() < 1) return QSize();
  const double ratio = double(box.width()) / double(box.height());
  if (box.height() <= box.width())
    return QSize(kViewLongSide, std::max(1, int(std::lround(kViewLongSide / ratio))));
  return QSize(std::max(1, int(std::lround(kViewLongSide * ratio))), kViewLongSide);
}

Vector3D ScreenToWorld(const Element3D& camera, int width, int height, double distance, double x, double y) {
  const Vector3D ahead(width / 2.0 - x, height / 2.0 - y, distance);
  return camera.Orientation.Transform(ahead).Plus(camera.Position);
}

Vector3D RowOrigin(const Element3D& camera, int width, int height, double distance) {
  return ScreenToWorld(camera, width, height, distance, 0, height / 3.0);
}

Object3DRef PicturePlane(const Picture& fitted) {
  auto plane = std::make_shared<Object3D>();
  if (!fitted.isNull()) {
    plane->AddShapePicture(fitted, kPlaneDistance, -1);
    plane->Material(0).Unlit = true;
  }
  plane->RenderBackFaces = true;
  plane->Visible = true;
  return plane;
}

void LetterMaker::setModels(const Models& models) {
  models_ = models;
  prototypes_ = {};
  tried_ = {};
}

const Object3D* LetterMaker::prototype(int index) {
  const size_t slot = size_t(index);
  if (!tried_[slot]) {
    tried_[slot] = true;
    auto object = std::make_shared<Object3D>();
    if (!models_[slot].isEmpty() && object->AddShapeFromString(models_[slot], -1)) prototypes_[slot] = object;
  }
  return prototypes_[slot].get();
}

std::vector<Object3DRef> LetterMaker::Letters(const QString& caption, int tracking, double letterScale,
                                              int scaleDelta) {
  std::vector<Object3DRef> letters;
  const double advance = AdvanceFactor(scaleDelta, letterScale);
  const double scale = std::max(letterScale, kMinimumScale);
  int position = 0;
  for (const char32_t character : QStringView(caption).toUcs4()) {
    ++position;
    const int index = GetAlphaIndex(character);
    if (index < 0) continue;
    const Object3D* model = prototype(index);
    if (!model) continue;
    Object3DRef letter = model->Clone();
    letter->Pitch(M_PI / 2);
    letter->Yaw(M_PI);
    letter->setScale(scale);
    letter->Position.X = float(letter->Position.X + LetterX(position, tracking, advance));
    letters.push_back(std::move(letter));
  }
  return letters;
}

}  // namespace TextLetters
