#pragma once
// Writing the document for Export and Print: the formats Qt writes plus
// PICT, and the printed size on a page.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

#include "platform/Picture.h"

namespace DocumentFiles {

// File-dialog filters of Export: PICT first, then every format Qt's
// image writers offer ("PNG (*.png)", ...).
QStringList exportFilters();

// Writes picture as a 24-bit picture (no alpha) to path in the format its
// extension names (PICT for .pic/.pict/.pct and for a name without a known
// extension; PNG fast, see PngWriter). Through SaveFile; on failure the old
// file is untouched, the result false and *error the message with the
// system's reason.
bool exportPicture(const Picture& picture, const QString& path, QString* error);

// exportPicture on a worker thread, so the window keeps answering while a
// large picture is encoded. The worker keeps its own shared copy of the
// pixels: changes to the document after the call do not reach the file.
// Exports are written one after the other in the order of the calls; each
// then calls done(error) on the event loop's thread (error empty when the
// file was written), unless context is gone by then.
void exportInBackground(const Picture& picture, const QString& path, QObject* context,
                        std::function<void(const QString& error)> done);
// True from an exportInBackground call until its done has been called (or
// skipped). For the event loop's thread.
bool exportRunning();

}  // namespace DocumentFiles
