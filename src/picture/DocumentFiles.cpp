#include "picture/DocumentFiles.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QMimeDatabase>
#include <algorithm>

#include "platform/PictureFiles.h"
#include "platform/formats/PngWriter.h"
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

// Qt's icon and cursor writers scale a larger picture down (ICO and CUR to
// 256 pixels a side, ICNS to a square) and still report success: as a
// format for the picture they would lose it.
bool shrinksThePicture(const QString& name) { return name == "ico" || name == "cur" || name == "icns"; }

}  // namespace

QStringList exportFilters() {
  struct Format {
    QMimeType type;
    QStringList extensions;
  };
  // Qt names some writers twice ("jpeg" and "jpg", "tif" and "tiff"); the
  // MIME database tells which names are one format and which extension is
  // the usual one, so each format is one entry that shows all its files.
  const QMimeDatabase mimeTypes;
  QList<Format> formats;
  for (const QByteArray& writer : QImageWriter::supportedImageFormats()) {
    const QString name = QString::fromLatin1(writer).toLower();
    if (isPictExtension(name) || shrinksThePicture(name)) continue;
    const QMimeType type = mimeTypes.mimeTypeForFile("picture." + name, QMimeDatabase::MatchExtension);
    auto same = std::find_if(formats.begin(), formats.end(),
                             [&](const Format& format) { return !type.isDefault() && format.type == type; });
    if (same == formats.end())
      formats.append({type, {name}});
    else
      same->extensions << name;
  }
  QStringList filters{PictureFiles::pictDialogFilter()};
  for (Format& format : formats) {
    // The usual extension first: a name typed without one takes it. A name
    // the type does not list goes last.
    const QStringList usual = format.type.suffixes();
    auto place = [&](const QString& extension) {
      const qsizetype index = usual.indexOf(extension);
      return index < 0 ? usual.size() : index;
    };
    std::stable_sort(format.extensions.begin(), format.extensions.end(),
                     [&](const QString& a, const QString& b) { return place(a) < place(b); });
    // The format's name is its MIME type's ("image/jpeg": JPEG) when that
    // is one of its extensions, else its usual extension.
    const QString subtype = format.type.name().section('/', 1);
    const QString label = format.extensions.contains(subtype) ? subtype : format.extensions.first();
    QStringList patterns;
    for (const QString& extension : format.extensions) patterns << "*." + extension;
    filters << QString("%1 (%2)").arg(label.toUpper(), patterns.join(' '));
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
