#pragma once
// Readers: the formats the program reads with their own libraries, each
// recognised by its content. A format's reader is one line of the table in
// Readers.cpp; formats without one (GIF, BMP, the PPM and XPM family) go to
// Qt's readers (PictureFiles).

#include <QByteArray>
#include <QString>

#include "platform/formats/Decoded.h"

namespace PictureFormats {

struct Reader {
  const char* name;  // the format's name in PictureFiles::formats()
  bool (*recognises)(const QByteArray& bytes);
  Decoded (*read)(const QByteArray& bytes, QString* reason);
};

// The reader whose format bytes (the whole file) begin like; null when none.
const Reader* readerFor(const QByteArray& bytes);

}  // namespace PictureFormats
