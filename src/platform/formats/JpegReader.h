#pragma once
// JpegReader: JPEG files read by libjpeg-turbo (its libjpeg API), straight
// into the picture's rows.
//
// Baseline and progressive files, restart markers, grey, YCbCr, and CMYK
// or YCCK (Adobe's inverted form too, converted to sRGB through the file's
// CMYK profile, or naively without one). APP1's EXIF orientation goes into
// the orientation step and APP2's ICC profile (its segments joined, up to
// the metadata cap) into the colour step; the APP segments are read where
// they lie in the file, never copied. A truncated file keeps the rows it
// holds (the rest stays black); one cut before any row is refused.

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace JpegReader {

bool recognises(const QByteArray& bytes);
PictureFormats::Decoded read(const QByteArray& bytes, QString* reason);

}  // namespace JpegReader
