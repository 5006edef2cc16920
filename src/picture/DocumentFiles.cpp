#include "picture/DocumentFiles.h"

#include <QFileInfo>
#include <QImageWriter>

#include "platform/PictureFiles.h"
#include "platform/PngWriter.h"
#include "platform/SaveFile.h"

namespace DocumentFiles {

namespace {

bool isPictExtension(const QString& suffix) {
  return suffix == "pic" || suffix == "pict" || suffix == "pct";
}

// Formats whose Qt writer turns a 32-bit picture into the same file as its
// 24-bit copy: they are handed the picture itself. The others (icons,
// grey and two-colour maps) are written from the 24-bit copy, as they
// always were.
bool writesThe32BitPictureAsIs(const QString& suffix) {
  static const QStringList formats = {"jpg", "jpeg", "bmp", "ppm", "tif", "tiff", "webp"};
  return formats.contains(suffix);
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
  QString writerError;
  QString why;
  const bool saved = saveFile(
      path,
      [&](QIODevice& out) {
        if (suffix == "png") return PngWriter::write(picture.image(), out, &writerError);
        const QImage image = writesThe32BitPictureAsIs(suffix) ? picture.image()
                                                               : picture.image().convertToFormat(QImage::Format_RGB888);
        QImageWriter writer(&out, format);
        if (writer.write(image)) return true;
        writerError = writer.errorString();
        return false;
      },
      &why);
  if (saved) return true;
  // A failed write says the system's reason; otherwise the writer's own.
  if (why == QLatin1String("the data could not be written") && !writerError.isEmpty()) why = writerError;
  if (error) *error = QString("Unable to save picture: %1 (%2)").arg(name, why);
  return false;
}

}  // namespace DocumentFiles
