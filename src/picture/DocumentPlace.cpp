#include "picture/DocumentPlace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DocumentPlace {

namespace {

QString lastUsed;

// A folder that is gone (or a Pictures folder never made) would leave the
// dialog in the program's working folder: the next one in line is taken.
QString firstFolderThatExists(const QString& ownFolder) {
  const QString candidates[] = {ownFolder, lastUsed,
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)};
  for (const QString& folder : candidates)
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir(folder).absolutePath();
  return QDir::homePath();
}
}  // namespace

QString proposedPath(const QString& documentFolder, const QString& name) {
  return QDir(firstFolderThatExists(documentFolder)).filePath(name);
}

QString openFolder() { return firstFolderThatExists(QString()); }

QString proposedPath(const QString& ownFolder, const QString& name, const QString& extension) {
  return proposedPath(ownFolder, name + extension);
}

void rememberFolder(const QString& filePath) {
  if (!filePath.isEmpty()) lastUsed = QFileInfo(filePath).absolutePath();
}

QString lastFolder() { return lastUsed; }

void forgetFolder() { lastUsed.clear(); }

}  // namespace DocumentPlace
