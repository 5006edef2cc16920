#pragma once
// The file dialog of every command that reads a file the user picks (a
// picture, a frame, a tile, a model, an album index). An empty directory
// would leave Qt's dialog in the program's working folder, wherever the
// program was started from; it opens where the user last went instead, and
// the folder chosen there becomes the last one used.

#include <QString>

class QWidget;

namespace DocumentDialogs {

QString askForFileToOpen(QWidget* parent, const QString& title, const QString& filter = QString());

}  // namespace DocumentDialogs
