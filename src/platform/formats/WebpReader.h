#pragma once
// WebpReader: WebP files read by libwebp straight into the picture's rows,
// their container by libwebpdemux.
//
// A still picture, or an animation's first frame as a viewer first shows it
// (on a see-through canvas, so on white; the other frames are never
// decoded). The ICCP chunk goes into the colour step and the EXIF chunk's
// orientation into the orientation step, each up to the metadata cap. The
// container is parsed whole before anything is decoded: a RIFF size that
// claims more than the file holds is refused as truncated, and the frame
// headers of a long animation cost a few bytes each.

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace WebpReader {

bool recognises(const QByteArray& bytes);
PictureFormats::Decoded read(const QByteArray& bytes, QString* reason);

}  // namespace WebpReader
