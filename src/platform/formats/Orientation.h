#pragma once
// Orientation: EXIF's orientation tag (1..8) read and applied, so that a
// picture opens standing as a photo viewer shows it. Saving then writes the
// upright pixels, with no orientation tag.
//
//   1 as stored          2 mirrored left-right     3 turned 180
//   4 mirrored top-bottom 5 mirrored along the main diagonal (transpose)
//   6 turned 90 clockwise 7 mirrored along the other diagonal (transverse)
//   8 turned 90 counter-clockwise
// (6 is what a phone held upright writes: the stored rows run down the
// picture's left edge, so the picture is turned clockwise to stand.)

#include <QByteArray>

#include "platform/Picture.h"

namespace Orientation {

// The orientation in an EXIF block: a TIFF structure ("II*\0" or "MM\0*"),
// with or without the "Exif\0\0" that JPEG's APP1 and some containers put
// before it. 1 when the block is broken, holds no tag 274, or an out of range
// value. Every offset is checked against the block.
int fromExif(const QByteArray& exif);

// picture turned and mirrored so that it stands (orientation 1); the same
// picture (shared, no copy) for 1 or an out of range value; null when the
// memory cannot be had.
Picture apply(const Picture& picture, int orientation);

}  // namespace Orientation
