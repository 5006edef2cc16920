#pragma once
// The plain steps of the two 3DMF swappers: reading a text into a model,
// keeping the user's placement of the model across a reload, the preview's
// keys, and the replacements of one texture or colour chunk.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

#include "platform/3d/Element3D.h"
#include "platform/Picture.h"

namespace SwapModel {

// Largest 3DMF file the swappers and the viewer open.
constexpr qint64 kMaxFileBytes = qint64(512) * 1024 * 1024;

// The model of a 3DMF text, or null (with *error) when the text gives no
// model with an extent (a bounding sphere of radius above 0). The object
// draws back faces too.
Object3DRef BuildModel(const QByteArray& text, QString* error);

// Reads a whole file; false with *error (the system's reason) when it
// cannot be read or is larger than kMaxFileBytes.
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error);

// True when the file at path is for the 3DMF viewer: its name ends in
// ".3dmf" or ".3dm", or its first 64 KiB begin as a 3DMF file does. Only a
// regular file is looked into.
bool IsModelFile(const QString& path);

// The message of a model file that could not be opened: "Unable to open
// NAME (why)", or without the bracket when there is no reason
// (unableToOpen, the form every open's message takes).
QString OpenFailureMessage(const QString& fileName, const QString& why);

// Scale, orientation and position of a model, carried to its rebuilt self.
struct Placement3D {
  float scale = 1;
  Quaternion orientation;
  Vector3D position;
  static Placement3D of(const Element3D& element);
  void applyTo(Element3D& element) const;
};

// The preview keys of the swappers (one typed key, one step):
//   arrows (28..31)  Position X - / +, Y + / -   0.3
//   Q / W            Pitch + / -                 0.075 radians
//   A / S            Roll + / -                  0.075
//   Z / X            Yaw + / -                   0.075
//   "," "<" / "." ">" Scale - / +                0.0225
// Letters in either case. Shrinking stops at Movement3D::kMinimumScale, as
// in the program's other previews. True when the model changed.
bool ApplySwapperKey(Element3D& model, const QString& key);

// The clipboard picture scaled to sides that are whole multiples of 8 (each
// side / 8, cut to an integer, times 8); null when a side would be 0.
Picture ReplacementPicture(const Picture& clipboard);
constexpr int kTextureGroup = 8;

// The text with chunk `index` of `word` replaced; nothing when the text has
// no such chunk.
std::optional<QByteArray> ReplaceChunk(const QByteArray& text, std::string_view word, int index,
                                       const QByteArray& replacement);

}  // namespace SwapModel
