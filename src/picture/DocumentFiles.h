#pragma once
// Writing the document for Export and Print: the formats Qt writes plus
// PICT, and the printed size on a page.

#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/Picture.h"

namespace DocumentFiles {

// File-dialog filters of Export: PICT first, then one entry per format
// Qt's image writers offer, its extensions together and the usual one
// first ("JPEG (*.jpg *.jpeg)", "PNG (*.png)", ...). The icon and cursor
// formats are left out: their writers shrink the picture.
QStringList exportFilters();

// Writes picture as a 24-bit picture (no alpha) to path in the format its
// extension names (PICT for .pic/.pict/.pct and for a name without a known
// extension; PNG fast, see PngWriter). Through SaveFile; on failure the old
// file is untouched, the result false and *error the message with the
// system's reason.
bool exportPicture(const Picture& picture, const QString& path, QString* error);

}  // namespace DocumentFiles
