#pragma once
// Plain pieces of the stereo-pair tools: the shutter-glasses interlace, the
// centring of a picture on a display, and the frame order and result files
// of the folder batch. No window is involved; the viewers and the batch
// call these.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/Picture.h"

namespace StereoPairs {

// One picture of the left picture's size for shutter glasses: even rows
// (counting from 0 at the top) from the right picture, odd rows from the
// left. Where the right picture is narrower or shorter the left picture's
// pixels stay; what lies beyond the left picture is cut off. Null when
// either input is null or the result cannot be allocated.
Picture interlaceRows(const Picture& left, const Picture& right);

// Top-left corner that centres `picture` in `area`. A picture larger than
// the area gets a negative offset, so its middle shows; a half pixel goes
// up and to the left.
QPoint centredOffset(QSize area, QSize picture);

// The regular, visible files of `folder` in natural name order ("frame2"
// before "frame10", letter case ignored), as full paths.
QStringList framesInNameOrder(const QString& folder);

// Where the batch writes the result of the pair whose first frame is
// `framePath`: the frame itself when the program writes its format (PICT,
// JPEG, BMP and the other formats the picture writers offer), else the same
// name with the PICT extension, so a file's content always matches its name.
QString batchResultPath(const QString& framePath);

}  // namespace StereoPairs
