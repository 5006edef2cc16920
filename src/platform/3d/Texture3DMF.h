#pragma once
// The pixel map texture of 3DMF text, as Apple's 3D Metafile reference
// gives it:
//
//   PixmapTexture ( width height rowBytes pixelSize pixelType bitOrder
//                   byteOrder  rawdata )
//
// pixelType and pixelSize: RGB32 and ARGB32 at 32 (8 bits a channel, alpha
// or nothing in the top byte), RGB24 at 24, RGB16 and ARGB16 at 16 (5 bits
// a channel, the top bit alpha or nothing), RGB16_565 at 16 (5, 6 and 5
// bits). byteOrder is BigEndian or LittleEndian; bitOrder means nothing for
// whole-byte pixels. The data is the rows top to bottom, rowBytes each
// (the last one may stop after its pixels), as "0x" hexadecimal groups
// padded to whole 4-byte words.

#include <optional>

#include "platform/3d/Tokens3DMF.h"
#include "platform/Picture.h"

namespace Text3DMF {

// A PixmapTexture whose "(" has been read. Null for a pixel format the
// layer does not decode: the object is passed over and its material goes
// untextured, so the rest of the model (and the swapper's list of its other
// textures) still opens.
std::optional<Picture> readPixmapTexture(Tokens& tokens);

}  // namespace Text3DMF
