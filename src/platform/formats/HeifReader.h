#pragma once
// HeifReader: HEIC, HEIF and AVIF pictures, read by libheif (HEVC through
// libde265, AV1 through dav1d or aom).
//
// The primary image is read: its size (and for a grid, the number and the
// sizes of its tiles) is checked against the open limit before anything is
// decoded; a grid's tiles decode on as many threads as there are cores.
// libheif applies the file's rotation and mirroring (irot, imir) itself, so
// the picture comes out standing and `orientation` stays 1; the orientation
// an EXIF block in the file also states is the same turn again and is not
// read. Samples of 10 and 12 bits go to 8 exactly, round(v * 255 / max);
// see-through parts lie on white (Samples.h). Colour: the file's ICC
// profile, else its nclx code points.
//
// libheif hands over the decoded picture as its planes (R, G and B, or
// grey, and alpha); they are made into the picture's pixels here, in bands
// over the cores, and their rows given back to the system as they are
// read, so that libheif's copy and the picture are not both whole at once.

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace HeifReader {

// True when bytes start as a HEIF file (an ISO base media file whose brand
// libheif knows: heic, heix, mif1, avif, ...).
bool recognises(const QByteArray& bytes);

// The primary picture; a null picture and *reason when the file is refused.
PictureFormats::Decoded read(const QByteArray& bytes, QString* reason);

// The most tiles a grid may have. A 5000 x 5000 picture in 256 x 256 tiles,
// the smallest that cameras and phones write, has 400.
constexpr int kMaxTiles = 1024;
// The most items (pictures, tiles, their alpha and metadata) a file may
// list: a grid of the most tiles with an alpha grid beside it, and some.
constexpr int kMaxItems = 2 * kMaxTiles + 64;

}  // namespace HeifReader
