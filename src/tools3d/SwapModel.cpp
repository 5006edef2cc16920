/*
 * Holds the swappers' work that needs no window: loading and checking a model, carrying its
 * placement over to a rebuilt one, moving it by key, and preparing and splicing in replacement
 * chunks. The functions keep no state between calls; they work on what the caller passes in.
 * Failure comes back as null, false or an empty optional, in some cases with a reason, and showing
 * it is left to the caller.
 */
#include "tools3d/SwapModel.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/FileTypes.h"
#include "model3d/Movement3D.h"
#include "platform/3d/Reader3DMF.h"
#include "platform/ReadFile.h"
#include "tools3d/ChunkLocator.h"

namespace SwapModel {

Object3DRef BuildModel(const QByteArray& text, QString* error) {
  auto model = std::make_shared<Object3D>();
  if (!model->AddShapeFromString(text, -1)) {
    if (error) *error = model->lastError();
    return nullptr;
  }
  // Written as a negated "greater than" so that a radius that is not a number is refused along
  // with zero.
  if (!(model->ComputeBounds(1).Radius > 0)) {
    if (error) *error = QStringLiteral("the model has no extent");
    return nullptr;
  }
  model->Visible = true;
  model->RenderBackFaces = true;
  return model;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error) {
  // Only a regular file is read: a FIFO would block the window forever.
  return readRegularFile(path, kMaxFileBytes, *bytes, error);
}

bool IsModelFile(const QString& path) {
  // A matching name settles the question without opening the file, so a true answer does not
  // promise that the file exists or can be read.
  if (FileTypes::pType3DMF.matches(path) || FileTypes::pType3DM.matches(path)) return true;
  // Blanks and comments before "3DMetafile" rarely fill more than this.
  constexpr qint64 kLookedAt = 64 * 1024;
  QByteArray start;
  QString reason;
  return readRegularFileStart(path, kLookedAt, start, &reason) && looksLike3DMF(start.constData(), size_t(start.size()));
}

QString OpenFailureMessage(const QString& fileName, const QString& why) {
  return unableToOpen(fileName, why);
}

Placement3D Placement3D::of(const Element3D& element) {
  return Placement3D{element.signedScale(), element.Orientation, element.Position};
}

// Overwrites all three parts of the element's placement, so apply it to a freshly built model
// before that model is shown.
void Placement3D::applyTo(Element3D& element) const {
  element.setScale(scale);
  element.Orientation = orientation;
  element.Position = position;
}

bool ApplySwapperKey(Element3D& model, const QString& key) {
  if (key.isEmpty()) return false;
  // The arrows are recognised by the code of the first character alone, while the letters and
  // signs below must make up the whole string.
  const int code = key.at(0).unicode();
  constexpr double move = 0.3, turn = 0.075, size = 0.0225;
  if (code > 27 && code < 32) {
    Vector3D& position = model.Position;
    switch (code) {
      case 28: position.X = float(position.X - move); break;
      case 29: position.X = float(position.X + move); break;
      case 30: position.Y = float(position.Y + move); break;
      default: position.Y = float(position.Y - move); break;
    }
    return true;
  }
  // Upper-casing lets one comparison serve both cases of a letter; the unshifted and shifted signs
  // have to be listed separately.
  const QString upper = key.toUpper();
  if (upper == "Q") model.Pitch(turn);
  else if (upper == "W") model.Pitch(-turn);
  else if (upper == "A") model.Roll(turn);
  else if (upper == "S") model.Roll(-turn);
  else if (upper == "Z") model.Yaw(turn);
  else if (upper == "X") model.Yaw(-turn);
  else if (upper == "," || upper == "<")
    model.setScale(std::max(Movement3D::kMinimumScale, double(model.signedScale()) - size));
  else if (upper == "." || upper == ">")
    model.setScale(double(model.signedScale()) + size);
  else
    return false;
  // Reached for every recognised letter or sign, even when the scale already stood at its minimum.
  return true;
}

Picture ReplacementPicture(const Picture& clipboard) {
  if (clipboard.isNull()) return Picture();
  // Integer division drops the remainder before multiplying back: 100 becomes 96, 64 stays 64, and
  // 7 becomes 0, which the next test turns into a null picture.
  const int width = clipboard.Width() / kTextureGroup * kTextureGroup;
  const int height = clipboard.Height() / kTextureGroup * kTextureGroup;
  if (width <= 0 || height <= 0) return Picture();
  // Sides that already fit are copied as they are, which avoids a pointless scaling pass.
  if (width == clipboard.Width() && height == clipboard.Height()) return clipboard.copy();
  Picture picture(width, height);
  if (picture.isNull()) return picture;
  picture.drawPicture(clipboard, picture.rect(), clipboard.rect());
  return picture;
}

std::optional<QByteArray> ReplaceChunk(const QByteArray& text, std::string_view word, int index,
                                       const QByteArray& replacement) {
  ChunkLocator::Chunk chunk;
  const std::string_view view = ChunkLocator::view(text);
  // The chunk is located anew in the text passed in, so index must count the chunks of this text
  // and word.
  if (!ChunkLocator::LocateOne(view, word, index, &chunk)) return std::nullopt;
  return ChunkLocator::Splice(view, chunk, ChunkLocator::view(replacement));
}

}  // namespace SwapModel
