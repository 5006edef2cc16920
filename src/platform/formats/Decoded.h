#pragma once
// Decoded: what a format's reader hands to the shared steps of Open.
//
// A reader (one file per format in this folder) reads its library's header,
// checks every size and length against the file and the open limit
// (PictureFiles::sizeCanBeOpened) before it allocates, and decodes straight
// into a Picture's rows: 0xffRRGGBB, see-through parts already laid on white
// (Samples.h). It leaves two things to the shared steps, which Open applies
// in this order after every reader:
//   1. colour: the picture's RGB values are in the colour space `colour`
//      describes; ColourToSrgb::convert makes them sRGB;
//   2. orientation: `orientation` (EXIF's 1..8) is applied by
//      Orientation::apply, so that the picture stands as a photo viewer
//      shows it.
// A reader that converts its samples to sRGB itself (CMYK through its
// profile, for one) leaves `colour` empty.

#include <QByteArray>

#include "platform/Picture.h"

namespace PictureFormats {

// Metadata blocks (text, EXIF, ICC, XMP) are read only up to this size; a
// larger block is skipped, as if the file had none.
constexpr qint64 kMaxMetadataBytes = qint64(4) << 20;

// The colour space a file's RGB samples are in, from what it carries. The
// colour step takes the first present in this order: an ICC profile, CICP
// code points (ITU-T H.273, as PNG's cICP and HEIF's nclx give them), gamma
// with or without chromaticities (PNG's gAMA, cHRM). None of them: sRGB.
struct ColourInfo {
  QByteArray icc;  // an embedded ICC profile (RGB or grey), empty when none

  bool hasCicp = false;
  int colourPrimaries = 2;           // H.273 ColourPrimaries (1 = BT.709/sRGB, 12 = P3 D65, 9 = BT.2020)
  int transferCharacteristics = 2;   // H.273 TransferCharacteristics (13 = sRGB, 1 = BT.709, 16 = PQ, 18 = HLG)

  bool hasGamma = false;
  double gamma = 0;  // the file's gamma as PNG states it: 1/2.2 = 0.45455 for a usual picture

  bool hasChromaticities = false;  // only used with hasGamma
  double whiteX = 0, whiteY = 0, redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;

  bool isEmpty() const { return icc.isEmpty() && !hasCicp && !hasGamma; }
};

struct Decoded {
  Picture picture;      // null when the file was refused (the reader says why)
  int orientation = 1;  // EXIF orientation still to apply; 1 = as stored
  ColourInfo colour;    // what picture's RGB values are in; empty = sRGB
};

}  // namespace PictureFormats
