#include "picture/DocumentPlace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DocumentPlace {

namespace {
QString lastUsed;
}  // namespace

QString proposedPath(const QString& documentFolder, const QString& name) {
  // A folder that is gone (or a Pictures folder never made) would leave the
  // dialog in the program's working folder: the next one in line is taken.
  const QString candidates[] = {documentFolder, lastUsed,
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)};
  for (const QString& folder : candidates)
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir(folder).filePath(name);
  return QDir::home().filePath(name);
}

QString proposedPath(const QString& ownFolder, const QString& name, const QString& extension) {
  return proposedPath(ownFolder, name + extension);
}

void rememberFolder(const QString& filePath) {
  if (!filePath.isEmpty()) lastUsed = QFileInfo(filePath).absolutePath();
}

QString lastFolder() { return lastUsed; }

void forgetFolder() { lastUsed.clear(); }

}  // namespace DocumentPlace
