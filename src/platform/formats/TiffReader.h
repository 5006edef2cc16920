#pragma once
// TiffReader: the first page of a TIFF file, decoded by libtiff straight
// from the bytes in memory into a Picture's rows, strip by strip or tile by
// tile.
//
// Read by our own row converter (exact, Samples.h): 1, 2, 4, 8 and 16-bit
// grey (black or white as zero), palette, RGB and CMYK, each with or without
// an alpha sample (associated or not), samples interleaved or in planes, and
// JPEG-compressed YCbCr (which libjpeg turns into RGB). What libtiff alone
// knows (YCbCr in other compressions, old-style JPEG, CIE L*a*b*) goes
// through libtiff's own RGBA conversion. CMYK is converted to sRGB here,
// through the file's profile when it has one; other profiles are left to
// the colour step.
//
// Nothing is allocated before the header's size has passed
// PictureFiles::sizeCanBeOpened; only the first directory is read, however
// many pages follow; a strip or tile is decoded only when its bytes lie
// inside the file, and the rows (or tile areas) it would have given stay
// black when it is missing or broken. A file none of whose strips or tiles
// can be read is refused. libtiff's own messages are never printed: the
// first error becomes the reason.

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace TiffReader {

// True when bytes start like a TIFF file (classic or BigTIFF, either byte
// order).
bool recognises(const QByteArray& bytes);

// The first page; on failure a null picture and *reason says why.
PictureFormats::Decoded read(const QByteArray& bytes, QString* reason);

}  // namespace TiffReader
