#pragma once
// PngReader: PNG files read by libspng, straight into the picture's rows.
//
// Every bit depth and colour type, palettes and tRNS, Adam7; 16-bit samples
// rounded to 8 exactly and see-through parts laid on white (Samples.h).
// The colour chunks (cICP, iCCP, sRGB, gAMA with cHRM) go into the colour
// step, eXIf's orientation into the orientation step. libspng's chunk limits
// bound what any chunk may make it allocate or inflate, so a chunk claiming
// 2 GB, or a zTXt or iCCP that inflates without end, costs nothing.

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace PngReader {

bool recognises(const QByteArray& bytes);
PictureFormats::Decoded read(const QByteArray& bytes, QString* reason);

}  // namespace PngReader
