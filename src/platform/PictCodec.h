#pragma once
// PictCodec: our own QuickDraw PICT codec (Apple, "Inside Macintosh:
// Imaging With QuickDraw", appendix A "Picture Opcodes").
//
// Writer: a version 2 picture (512-byte zero header, picSize, picFrame,
// 0x0011 0x02FF, extended header 0x0C00, clip region, one DirectBitsRect
// 0x009A whose PixMap is pixelSize 32, cmpCount 3, packType 4 (each row's
// red, green and blue planes PackBits-compressed together), end 0x00FF).
//
// Reader: version 2 and version 1 pictures, with or without the 512-byte
// header. Draws DirectBitsRect/DirectBitsRgn (packType 0..4, pixelSize 16
// and 32, cmpCount 3 or 4) and BitsRect/PackBitsRect/BitsRgn/PackBitsRgn
// (bitmaps and indexed pixmaps of 1, 2, 4 and 8 bits with their colour
// tables) onto a white picture the size of picFrame; every other opcode is
// skipped by its documented length. Every length and size read from the
// data is checked against the bytes present and against
// Picture::sizeIsAcceptable before anything is allocated.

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
