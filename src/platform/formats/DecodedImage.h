#pragma once
// DecodedImage: a picture as Qt's readers decode it, in whatever format they
// chose (8 or 16 bits a channel, grey, a colour table, with or without
// alpha), made into the program's 32-bit Picture.
//
// Samples and alpha follow the readers' exact rules (Samples.h): alpha lies
// on white, 16-bit channels go to 8 bits as round(v * 255 / 65535) (Qt's
// own conversion is one off for 128 of the 65536 values).

#include <QImage>

#include "platform/Picture.h"

namespace DecodedImage {

// The 32-bit picture of image, see-through parts on white; a null picture
// when image is null or the memory cannot be had. An opaque RGB32 image is
// shared, never copied.
Picture toPicture(const QImage& image);

}  // namespace DecodedImage
