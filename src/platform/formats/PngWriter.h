#pragma once
// PngWriter: a 32-bit picture as an 8-bit RGB PNG, written for speed.
//
// Qt's PNG writer lets us choose only the zlib level and always tries every
// row filter; on a 4000 x 3000 photo that is 1 s at level 1 and 3 s at its
// default. Every row filtered against the row above ("Up") and zlib level 1
// take 0.4 s and give a smaller file than Qt's level 1 (13.7 MB against
// 14.2 MB), a few percent larger than Qt's default (12.8 MB).

#include <QImage>
#include <QIODevice>
#include <QString>

namespace PngWriter {

// Writes image (any format; RGB32 and ARGB32 are read as they are, the
// alpha byte dropped, others are converted first) to out as an 8-bit RGB PNG
// with the image's resolution. On failure returns false and sets *error
// (when given) to why; what reached out by then is incomplete.
bool write(const QImage& image, QIODevice& out, QString* error);

}  // namespace PngWriter
