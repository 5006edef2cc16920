#pragma once
// WebpReader: a still WebP picture decoded by libwebp straight into memory
// from PixelMemory.
//
// Qt's WebP reader always decodes into an image it allocates itself, in
// fresh ordinary pages; on a 4000 x 3000 picture the first touch of those
// pages took as long as the decoding (and more, on a busy machine).
// Animated files are left to Qt's reader, which composes the first frame.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace WebpReader {

// True when bytes hold a still (not animated) WebP picture whose header
// libwebp reads.
bool isStill(const QByteArray& bytes);

// Decodes a still WebP picture (isStill) of size, the size already checked:
// Format_RGB32, or Format_ARGB32 when it has alpha. On failure (a picture
// of another size among them) a null image and *reason.
QImage decode(const QByteArray& bytes, QSize size, QString* reason);

}  // namespace WebpReader
