#include "picture/DocumentFiles.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include "platform/PictureFiles.h"

namespace DocumentFiles {

namespace {

bool isPictExtension(const QString& suffix) {
  return suffix == "pic" || suffix == "pict" || suffix == "pct";
}

}  // namespace

QStringList exportFilters() {
  QStringList filters{PictureFiles::pictDialogFilter()};
  for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
    const QString name = QString::fromLatin1(format).toLower();
    if (isPictExtension(name)) continue;
    filters << QString("%1 (*.%2)").arg(name.toUpper(), name);
  }
  return filters;
}

bool exportPicture(const Picture& picture, const QString& path, QString* error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QByteArray format = suffix.toLatin1();
  if (suffix.isEmpty() || isPictExtension(suffix) || !QImageWriter::supportedImageFormats().contains(format))
    return PictureFiles::savePict(picture, path, error);

  const QString name = QFileInfo(path).fileName();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QString("Unable to save picture: %1 (%2)").arg(name, file.errorString());
    return false;
  }
  QImageWriter writer(&file, format);
  if (!writer.write(picture.image().convertToFormat(QImage::Format_RGB888))) {
    if (error) *error = QString("Unable to save picture: %1 (%2)").arg(name, writer.errorString());
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = QString("Unable to save picture: %1 (%2)").arg(name, file.errorString());
    return false;
  }
  return true;
}

}  // namespace DocumentFiles
