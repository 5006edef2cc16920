#include "iphoto/Thumbnails.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "platform/PictureFiles.h"

namespace Thumbnails {

QString checkPath(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("The album index gives no path for this picture.");
  if (!QFileInfo(path).isAbsolute()) return QStringLiteral("\"%1\" is not an absolute path.").arg(path);
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("\"%1\" does not exist.").arg(path);
  if (!info.isFile()) return QStringLiteral("\"%1\" is not a file.").arg(path);
  return QString();
}

namespace {

Picture squeezed(const QImage& image) {
  if (image.isNull()) return Picture();
  if (image.size() == QSize(kSide, kSide)) return Picture(image);
  return Picture(image.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

Picture make(const QString& path, QString* why) {
  auto failed = [why](const QString& reason) {
    if (why) *why = reason;
    return Picture();
  };
  const QString refused = checkPath(path);
  if (!refused.isEmpty()) return failed(refused);

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(file.errorString());
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format == "jpeg" || format == "gif" || format == "bmp") {
    const QSize size = reader.size();
    if (!size.isValid() || !Picture::sizeIsAcceptable(size.width(), size.height()))
      return failed(QStringLiteral("The picture's size is not acceptable."));
    // JPEG decodes straight to a small size, which is far quicker than
    // decoding it whole.
    reader.setScaledSize(QSize(kSide, kSide));
    QImage image;
    if (!reader.read(&image)) return failed(reader.errorString());
    if (image.hasAlphaChannel()) {
      QImage onWhite(image.size(), QImage::Format_RGB32);
      onWhite.fill(Qt::white);
      QPainter(&onWhite).drawImage(0, 0, image);
      image = onWhite;
    }
    return squeezed(image);
  }
  // Everything else (PICT among it) goes through the program's own reader.
  file.close();
  QString error, reason;
  const Picture picture = PictureFiles::open(path, &error, &reason);
  if (picture.isNull()) return failed(reason.isEmpty() ? error : reason);
  return squeezed(picture.image());
}

}  // namespace Thumbnails

const ThumbnailCache::Entry& ThumbnailCache::at(int row, const QString& path) {
  Entry& entry = entries_[row];
  if (entry.state == State::NotTried) {
    ++decodes;
    entry.thumbnail = Thumbnails::make(path, &entry.why);
    entry.state = entry.thumbnail.isNull() ? State::Failed : State::Made;
  }
  return entry;
}

const ThumbnailCache::Entry* ThumbnailCache::peek(int row) const {
  return row >= 0 && row < entries_.size() ? &entries_[row] : nullptr;
}
