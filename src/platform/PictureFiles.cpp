#include "platform/PictureFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <mutex>

#include "platform/PictCodec.h"

namespace PictureFiles {
namespace {

// The largest picture (Picture::kMaxPixels at 4 bytes a pixel) must fit
// under Qt's allocation limit for image readers, in MiB.
constexpr int kReaderAllocationLimitMiB = int(Picture::kMaxPixels * 4 / (1024 * 1024)) + 64;
// A PICT file is never larger than its biggest form: unpacked 32-bit rows.
constexpr qint64 kMaxPictFileSize = Picture::kMaxPixels * 4 + (qint64(64) << 20);

bool hasPictExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("pic") || suffix == QLatin1String("pict") || suffix == QLatin1String("pct");
}

// A picture read by Qt as a 32-bit picture; see-through parts lie on white,
// as they would when drawn into a new (white) picture.
Picture toPicture(const QImage& image) {
  if (!image.hasAlphaChannel()) return Picture(image);
  Picture picture(image.width(), image.height());
  if (picture.isNull()) return picture;
  QPainter painter(&picture.image());
  painter.drawImage(0, 0, image);
  painter.end();
  return picture;
}

Picture readWithQt(QFile& file, QString* reason) {
  static std::once_flag limitSet;
  std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kReaderAllocationLimitMiB); });
  if (!file.seek(0)) {
    *reason = file.errorString();
    return {};
  }
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "jpeg" && format != "gif" && format != "bmp") {
    *reason = QStringLiteral("The file is not a PICT, JPEG, GIF or BMP picture.");
    return {};
  }
  const QSize size = reader.size();
  if (!size.isValid()) {
    *reason = QStringLiteral("The picture's size cannot be read.");
    return {};
  }
  if (!Picture::sizeIsAcceptable(size.width(), size.height())) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is not acceptable.").arg(size.width()).arg(size.height());
    return {};
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    *reason = reader.errorString();
    return {};
  }
  if (!Picture::sizeIsAcceptable(image.width(), image.height())) {
    *reason = QStringLiteral("The picture's size is not acceptable.");
    return {};
  }
  Picture picture = toPicture(image);
  if (picture.isNull()) *reason = QStringLiteral("There is not enough memory for the picture.");
  return picture;
}

Picture readPict(QFile& file, QString* reason) {
  const qint64 size = file.size();
  if (size > kMaxPictFileSize) {
    *reason = QStringLiteral("The file is too large for a picture.");
    return {};
  }
  // Mapped, the file is decoded where it lies; read into memory otherwise.
  if (uchar* mapped = file.map(0, size)) {
    Picture picture =
        PictCodec::decode(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)), reason);
    file.unmap(mapped);
    return picture;
  }
  if (!file.seek(0)) {
    *reason = file.errorString();
    return {};
  }
  const QByteArray bytes = file.readAll();
  if (bytes.size() != size) {
    *reason = file.errorString();
    return {};
  }
  return PictCodec::decode(bytes, reason);
}

}  // namespace

Picture open(const QString& path, QString* error, QString* reason) {
  QString why;
  auto failed = [&](const QString& because) {
    if (error) *error = QStringLiteral("Unable to open picture: ") + QFileInfo(path).fileName();
    if (reason) *reason = because;
    return Picture();
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(file.errorString());
  if (file.size() == 0) return failed(QStringLiteral("The file is empty."));
  const QByteArray head = file.peek(PictCodec::kHeaderSize + 64);
  Picture picture;
  if (PictCodec::pictureOffset(head) >= 0) {
    picture = readPict(file, &why);
  } else if (hasPictExtension(path)) {
    // Named like a PICT but not one by content: perhaps another picture type
    // under the wrong name; otherwise report why it is no PICT.
    QString qtWhy;
    picture = readWithQt(file, &qtWhy);
    if (picture.isNull()) picture = readPict(file, &why);
  } else {
    picture = readWithQt(file, &why);
  }
  if (picture.isNull()) return failed(why);
  if (error) error->clear();
  if (reason) reason->clear();
  return picture;
}

bool savePict(const Picture& picture, const QString& path, QString* error) {
  auto failed = [&](const QString& because) {
    if (error)
      *error = QStringLiteral("Unable to save picture: ") + QFileInfo(path).fileName() + QStringLiteral(" (") +
               because + QStringLiteral(")");
    return false;
  };
  if (picture.isNull()) return failed(QStringLiteral("there is no picture"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
  if (!PictCodec::encode(picture, &file)) {
    const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write failed");
    file.cancelWriting();
    return failed(why);
  }
  if (!file.commit()) return failed(file.errorString());
  if (error) error->clear();
  return true;
}

QByteArray encodePict(const Picture& picture) { return PictCodec::encode(picture); }

Picture decodePict(const QByteArray& bytes, QString* error) {
  if (bytes.isEmpty()) {
    if (error) *error = QStringLiteral("The picture data is empty.");
    return {};
  }
  return PictCodec::decode(bytes, error);
}

bool looksLikePict(const QByteArray& bytes) { return PictCodec::pictureOffset(bytes) >= 0; }

QStringList nameFilters() {
  return {QStringLiteral("PICT (*.pic *.pict *.pct)"), QStringLiteral("JPEG (*.jpg *.jpeg)"),
          QStringLiteral("GIF (*.gif)"), QStringLiteral("BMP (*.bmp)")};
}

QString openDialogFilter() {
  QStringList filters{QStringLiteral("Pictures (*.pic *.pict *.pct *.jpg *.jpeg *.gif *.bmp)")};
  filters += nameFilters();
  return filters.join(QStringLiteral(";;"));
}

QString pictDialogFilter() { return nameFilters().first(); }

QString pictExtension() { return QStringLiteral(".pic"); }

bool hasPictureExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  static const QStringList known{QStringLiteral("pic"), QStringLiteral("pict"), QStringLiteral("pct"),
                                 QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                 QStringLiteral("bmp")};
  return known.contains(suffix);
}

}  // namespace PictureFiles
