#pragma once
// The file form of the undo and revert copies: a temporary file that only
// this program on this machine reads back, so it is as plain as can be and
// as fast as a memory copy.
//
//   8 bytes  "VOXRAW1\n"
//   4 bytes  width, 4 bytes height (unsigned, native byte order)
//   width * height pixels of 4 bytes (0xffRRGGBB, native byte order), row
//   after row
//
// The mask is not stored: the document has none.

#include <QString>

#include "platform/Picture.h"

namespace RawPictureFile {

// Writes picture to path through a temporary file, so the previous content
// stays whole when anything fails. On failure returns false and sets error.
bool write(const QString& path, const Picture& picture, QString* error = nullptr);

// Reads a picture written by write(); a null picture (and error set) when the
// file is missing, of another form, truncated or of an unacceptable size.
Picture read(const QString& path, QString* error = nullptr);

}  // namespace RawPictureFile
