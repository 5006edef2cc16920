#include "platform/PictureFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/ReadFile.h"
#include "platform/SaveFile.h"
#include "platform/formats/ColourToSrgb.h"
#include "platform/formats/DecodedImage.h"
#include "platform/formats/Orientation.h"
#include "platform/formats/PictCodec.h"
#include "platform/formats/Readers.h"

namespace PictureFiles {
namespace {

// Qt's readers may allocate the largest picture we open at 8 bytes a pixel
// (16 bits a channel), and some room for their own buffers, in MiB.
constexpr int kReaderAllocationLimitMiB = int(kMaxOpenPixels * 8 / (1024 * 1024)) + 64;
// A picture file is never larger than its biggest form: unpacked 32-bit rows.
constexpr qint64 kMaxFileSize = kMaxOpenPixels * 4 + (qint64(64) << 20);

bool hasPictExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("pic") || suffix == QLatin1String("pict") || suffix == QLatin1String("pct");
}

quint32 littleEndian(const QByteArray& bytes, int at, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | uchar(bytes[at + i]);
  return value;
}

// Qt's BMP reader stops at the end of the data and leaves the rows it did
// not reach as they were in memory; an uncompressed BMP whose rows are not
// all present is refused here instead. (Qt clears an RLE picture before it
// decodes it, so rows an RLE file lacks come out in its first colour.)
bool bmpRowsArePresent(const QByteArray& bytes) {
  if (bytes.size() < 26 || !bytes.startsWith("BM")) return true;  // Qt refuses it
  const qint64 dataOffset = littleEndian(bytes, 10, 4);
  const quint32 headerSize = littleEndian(bytes, 14, 4);
  qint64 width, height, bitsPerPixel, compression = 0;
  if (headerSize == 12) {
    width = littleEndian(bytes, 18, 2);
    height = littleEndian(bytes, 20, 2);
    bitsPerPixel = littleEndian(bytes, 24, 2);
  } else {
    if (bytes.size() < 34) return false;
    width = qint32(littleEndian(bytes, 18, 4));
    height = qint32(littleEndian(bytes, 22, 4));
    bitsPerPixel = littleEndian(bytes, 28, 2);
    compression = littleEndian(bytes, 30, 4);
  }
  const bool rowsUncompressed = compression == 0 || compression == 3 || compression == 6;
  if (!rowsUncompressed) return true;
  const qint64 rowBytes = (std::abs(width) * bitsPerPixel + 31) / 32 * 4;
  return dataOffset + rowBytes * std::abs(height) <= bytes.size();
}

bool readByOurReaders(const QByteArray& readerName) {
  for (const Format& format : formats())
    if (format.readerNames.contains(readerName)) return true;
  return false;
}

Picture readWithQt(const QByteArray& bytes, QString* reason) {
  static std::once_flag limitSet;
  std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kReaderAllocationLimitMiB); });
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (!readByOurReaders(format)) {
    *reason = QStringLiteral("The file is not a picture of a type the program opens.");
    return {};
  }
  const QSize size = reader.size();
  if (!size.isValid()) {
    *reason = QStringLiteral("The picture's size cannot be read.");
    return {};
  }
  if (!sizeCanBeOpened(size.width(), size.height())) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.")
                  .arg(size.width())
                  .arg(size.height());
    return {};
  }
  if (format == "bmp" && !bmpRowsArePresent(bytes)) {
    *reason = QStringLiteral("The picture file is truncated.");
    return {};
  }
  // Decoded straight into memory of our own: Qt's readers fill an image of
  // the size and format they decode to instead of allocating one. Rows a
  // broken file leaves undecoded stay black, never what the memory held
  // before.
  QImage image = PixelMemory::newImage(size, reader.imageFormat());
  if (!image.isNull()) image.fill(0);
  if (!reader.read(&image) || image.isNull()) {
    *reason = reader.errorString();
    return {};
  }
  if (!sizeCanBeOpened(image.width(), image.height())) {
    *reason = QStringLiteral("The picture's size is more than the program opens.");
    return {};
  }
  Picture picture = DecodedImage::toPicture(image);
  if (picture.isNull()) *reason = QStringLiteral("There is not enough memory for the picture.");
  return picture;
}

// Every format but PICT: by content, our own readers first, then Qt's for
// the rest; then the shared steps, colour to sRGB, then orientation.
Picture readPicture(const QByteArray& bytes, QString* reason) {
  PictureFormats::Decoded decoded;
  if (const PictureFormats::Reader* reader = PictureFormats::readerFor(bytes))
    decoded = reader->read(bytes, reason);
  else
    decoded.picture = readWithQt(bytes, reason);
  if (decoded.picture.isNull()) {
    if (reason->isEmpty()) *reason = QStringLiteral("The picture file is broken.");
    return {};
  }
  ColourToSrgb::convert(decoded.picture, decoded.colour);
  const Picture upright = Orientation::apply(decoded.picture, decoded.orientation);
  if (upright.isNull()) *reason = QStringLiteral("There is not enough memory for the picture.");
  return upright;
}

Picture readPict(const QByteArray& bytes, QString* reason) { return PictCodec::decode(bytes, reason, kMaxOpenPixels); }

// The file reader says why as the part of a message; a picture's reason is
// a sentence of its own, as an iPhoto row shows it.
QString asSentence(QString reason) {
  if (reason.isEmpty()) return reason;
  reason[0] = reason[0].toUpper();
  if (!reason.endsWith(u'.')) reason += u'.';
  return reason;
}

}  // namespace

bool sizeCanBeOpened(qint64 width, qint64 height) {
  return Picture::sizeIsAcceptable(width, height) && width * height <= kMaxOpenPixels;
}

Picture open(const QString& path, QString* error, QString* reason) {
  QString why;
  PixelMemory::Buffer buffer;  // holds what bytes views until the picture is decoded
  QByteArray bytes;
  if (!readRegularFile(path, kMaxFileSize, buffer, bytes, &why)) {
    if (error) *error = unableToOpen(QStringLiteral("picture: ") + QFileInfo(path).fileName(), why);
    if (reason) *reason = asSentence(why);
    return {};
  }
  return fromBytes(bytes, path, error, reason);
}

void openInBackground(const QString& path, QObject* context,
                      std::function<void(const Picture& picture, const QString& error)> done) {
  // The global pool, because the application waits for it when it quits: a
  // picture still decoding then never outlives what it uses.
  const QPointer<QObject> receiver(context);
  QThreadPool::globalInstance()->start([path, receiver, done = std::move(done)] {
    if (backgroundOpenStarts) backgroundOpenStarts(path);
    QString error;
    const Picture picture = open(path, &error);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, done, picture, error] {
          if (receiver) done(picture, error);
        },
        Qt::QueuedConnection);
  });
}

Picture fromBytes(const QByteArray& bytes, const QString& path, QString* error, QString* reason) {
  QString why;
  auto failed = [&](const QString& because) {
    if (error) *error = unableToOpen(QStringLiteral("picture: ") + QFileInfo(path).fileName(), because);
    if (reason) *reason = because;
    return Picture();
  };
  if (bytes.isEmpty()) return failed(QStringLiteral("The file is empty."));
  Picture picture;
  if (PictCodec::pictureOffset(bytes.left(PictCodec::kHeaderSize + 64)) >= 0) {
    picture = readPict(bytes, &why);
  } else if (hasPictExtension(path)) {
    // Named like a PICT but not one by content: perhaps another picture type
    // under the wrong name; otherwise report why it is no PICT.
    QString otherWhy;
    picture = readPicture(bytes, &otherWhy);
    if (picture.isNull()) picture = readPict(bytes, &why);
  } else {
    picture = readPicture(bytes, &why);
  }
  if (picture.isNull()) return failed(why);
  if (error) error->clear();
  if (reason) reason->clear();
  return picture;
}

bool savePict(const Picture& picture, const QString& path, QString* error) {
  QString why = QStringLiteral("there is no picture");
  if (!picture.isNull() &&
      saveFile(path, [&](QIODevice& out) { return PictCodec::encode(picture, &out); }, &why)) {
    if (error) error->clear();
    return true;
  }
  if (error)
    *error = QStringLiteral("Unable to save picture: ") + QFileInfo(path).fileName() + QStringLiteral(" (") + why +
             QStringLiteral(")");
  return false;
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

const QList<Format>& formats() {
  static const QList<Format> all{
      {QStringLiteral("PICT"), {QStringLiteral("pic"), QStringLiteral("pict"), QStringLiteral("pct")}, {}},
      {QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}, {}},
      {QStringLiteral("GIF"), {QStringLiteral("gif")}, {"gif"}},
      {QStringLiteral("BMP"), {QStringLiteral("bmp")}, {"bmp"}},
      {QStringLiteral("PNG"), {QStringLiteral("png")}, {}},
      {QStringLiteral("TIFF"), {QStringLiteral("tif"), QStringLiteral("tiff")}, {}},
      {QStringLiteral("WebP"), {QStringLiteral("webp")}, {}},
      // Read by our own readers on their formats' libraries, never by Qt's.
      {QStringLiteral("HEIC"), {QStringLiteral("heic")}, {}},
      {QStringLiteral("HEIF"), {QStringLiteral("heif")}, {}},
      {QStringLiteral("AVIF"), {QStringLiteral("avif")}, {}},
      {QStringLiteral("JPEG XL"), {QStringLiteral("jxl")}, {}},
      // What else Export offers (Qt's writers), so that it all opens back.
      {QStringLiteral("PPM"), {QStringLiteral("ppm")}, {"ppm"}},
      {QStringLiteral("PGM"), {QStringLiteral("pgm")}, {"pgm"}},
      {QStringLiteral("PBM"), {QStringLiteral("pbm")}, {"pbm"}},
      {QStringLiteral("XPM"), {QStringLiteral("xpm")}, {"xpm"}},
      {QStringLiteral("XBM"), {QStringLiteral("xbm")}, {"xbm"}},
      {QStringLiteral("WBMP"), {QStringLiteral("wbmp")}, {"wbmp"}},
  };
  return all;
}

namespace {

QStringList patternsOf(const Format& format) {
  QStringList patterns;
  for (const QString& extension : format.extensions) patterns << QStringLiteral("*.") + extension;
  return patterns;
}

}  // namespace

QStringList nameFilters() {
  QStringList filters;
  for (const Format& format : formats())
    filters << QStringLiteral("%1 (%2)").arg(format.name, patternsOf(format).join(QLatin1Char(' ')));
  return filters;
}

QString openDialogFilter() {
  QStringList patterns;
  for (const Format& format : formats()) patterns += patternsOf(format);
  QStringList filters{QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')))};
  filters += nameFilters();
  filters << QStringLiteral("All Files (*)");
  return filters.join(QStringLiteral(";;"));
}

QString pictDialogFilter() { return nameFilters().first(); }

QString pictExtension() { return QStringLiteral(".pic"); }

bool hasPictureExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  for (const Format& format : formats())
    if (format.extensions.contains(suffix)) return true;
  return false;
}

}  // namespace PictureFiles
