#pragma once
// The texture swapper's reader: the picture of every "PixmapTexture" chunk
// of a 3DMF text, one list row per picture, each row remembering the chunk
// it came from (see ChunkLocator.h).
//
// A chunk's pixel map: "(", a header of width, height, row bytes, pixel size
// and pixel type ("RGB16", "ARGB32", ...; further words are ignored), then
// the pixel data as hexadecimal digits after "0x". Lines of any number of
// pixels, each starting with "0x", or one "0x" followed by every digit, read
// alike; blanks and line ends between digits are skipped.
//   16-bit pixel v: red = ((v >> 10) & 31) x 8, green = ((v >> 5) & 31) x 8,
//                   blue = (v & 31) x 8; bit 15 is ignored.
//   32-bit pixel:   the first two digits (alpha) are skipped, the other six
//                   are red, green and blue.
// Rows of row bytes wider than width x pixel bytes carry padding, which is
// skipped. The header is checked against the data before anything is
// decoded: sizes must be positive and acceptable, the row bytes must hold a
// row, and the data must hold every pixel the header names.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <string_view>

#include "platform/3d/Element3D.h"
#include "platform/Picture.h"

namespace TextureReader {

inline const QString kUnsupported = QStringLiteral("Unsupported texture format.");

// Progress reports (row, last row).
using Progress = std::function<void(int value, int maximum)>;

// Decodes the pixel map of one chunk (pixel sizes 16 and 32). On failure a
// null picture and *error: kUnsupported for another pixel size, else what
// is wrong with the header or the data.
Picture UnpackTexture(std::string_view chunk, QString* error, const Progress& progress = {});

// True when the chunk names a 16-bit pixel type ("RGB16" in any letter case).
bool IsRGB16(std::string_view chunk);

struct Row {
  int chunk = 0;  // index of the chunk in text order, from 0
  Picture picture;
};

struct Listing {
  QVector<Row> rows;
  QStringList messages;  // one per chunk that gave no picture for a reason
};

// Every chunk that yields a picture becomes a row. Chunks of pixel size 16
// or 32 are decoded here; any other chunk takes the texture that the 3D
// layer read for the model's material of the same number, when the model
// has one.
Listing FindTextures(std::string_view text, Object3D* model, const Progress& progress = {});

}  // namespace TextureReader
