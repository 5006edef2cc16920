#pragma once
// PictCodec: our own QuickDraw PICT codec (Apple, "Inside Macintosh:
// Imaging With QuickDraw", appendix A "Picture Opcodes").
//
// Writer (PictWriter.cpp): a version 2 picture of true-colour pixmaps,
// PackBits-compressed (PackBits.cpp).
//
// Reader: version 2 and version 1 pictures, with or without the 512-byte
// header; the opcode walker (PictReader.cpp) draws the bitmap opcodes
// (PictPixmapReader.cpp, PictRowSink.cpp) onto a white picture the size of
// picFrame and skips every other opcode by its documented length. Every
// length and size read from the data is checked against the bytes present
// and against Picture::sizeIsAcceptable before anything is allocated.
//
// What both need of the format is in PictFormat.h.

#include <QByteArray>
#include <QString>

class QIODevice;

#include "platform/Picture.h"

namespace PictCodec {

// Size of the application header that PICT files start with.
constexpr int kHeaderSize = 512;

// The file bytes of picture (512-byte header form); empty for a null picture.
QByteArray encode(const Picture& picture);
// Writes the same bytes to device in pieces (no copy of the whole file in
// memory); false when the picture is null or a write fails.
bool encode(const Picture& picture, QIODevice* device);

// Decodes PICT bytes; a null Picture with *error (when given) on failure.
// A picture of more than maxPixels pixels is refused before it is drawn.
Picture decode(const QByteArray& bytes, QString* error, qint64 maxPixels = Picture::kMaxPixels);

// Where the picture data (picSize) starts: 512 for the file form, 0 for the
// headerless form (clipboard/resource form), -1 when bytes are no PICT.
int pictureOffset(const QByteArray& bytes);

}  // namespace PictCodec
