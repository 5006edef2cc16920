#pragma once
// JxlReader: JPEG XL pictures, read by libjxl on its thread runner (as many
// threads as there are cores).
//
// The size in the basic info is checked against the open limit before
// anything is allocated, and the layers libjxl would blend into the first
// frame shown are counted from the frames' headers first (a file of too
// many, or too large, is refused); only the first frame is decoded (of an
// animation, its first picture), as stored, straight into the picture's
// rows; its orientation field goes to the shared step. Samples deeper than
// 8 bits come as floats, taken to 16 bits as libjxl rounds them and to 8
// exactly; see-through parts lie on white (Samples.h).
// Colour: a picture stored in XYB (what lossy files hold) is asked of libjxl
// in sRGB, which it computes from XYB directly; one stored in its own colour
// space (lossless) comes as stored, with its ICC profile for the colour step
// unless that space is sRGB.

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace JxlReader {

// True when bytes start as a JPEG XL codestream or container.
bool recognises(const QByteArray& bytes);

// The first frame; a null picture and *reason when the file is refused.
PictureFormats::Decoded read(const QByteArray& bytes, QString* reason);

}  // namespace JxlReader
