#include "iphoto/Thumbnails.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThreadPool>
#include <atomic>
#include <deque>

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
    // The rule Open follows: a file Open refuses for its size costs no
    // time either (a progressive JPEG is held whole while it decodes, even
    // to a small size).
    const QSize size = reader.size();
    if (!size.isValid()) return failed(QStringLiteral("The picture's size cannot be read."));
    if (!PictureFiles::sizeCanBeOpened(size.width(), size.height()))
      return failed(QStringLiteral("The picture's size (%1 x %2) is more than the program opens.")
                        .arg(size.width())
                        .arg(size.height()));
    // JPEG decodes straight to a small size, which is far quicker than
    // decoding it whole; it stands as its EXIF orientation says, as the
    // picture opens.
    reader.setScaledSize(QSize(kSide, kSide));
    reader.setAutoTransform(true);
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

struct ThumbnailCache::Rows {
  QVector<Entry> entries;
  std::function<void(int row)> ready;
  std::deque<std::pair<int, QString>> waiting;  // rows and paths
  // Thumbnails on workers; changed on the application's thread only, and
  // shared so that a worker can report it as it begins.
  std::shared_ptr<std::atomic<int>> working = std::make_shared<std::atomic<int>>(0);
  // Raised when the rows asked for so far are no longer wanted; a worker
  // that has not begun then skips the decode.
  std::shared_ptr<std::atomic<bool>> dropped = std::make_shared<std::atomic<bool>>(false);

  static void startWaiting(const std::shared_ptr<Rows>& rows);
};

void ThumbnailCache::Rows::startWaiting(const std::shared_ptr<Rows>& rows) {
  while (*rows->working < kWorkers && !rows->waiting.empty()) {
    const int row = rows->waiting.front().first;
    const QString path = rows->waiting.front().second;
    rows->waiting.pop_front();
    ++*rows->working;
    const std::weak_ptr<Rows> home = rows;
    // The global pool, which the application waits for when it quits.
    QThreadPool::globalInstance()->start([home, dropped = rows->dropped, working = rows->working, row, path] {
      if (workerStarts) workerStarts(working->load());
      Picture thumbnail;
      QString why;
      if (!*dropped) thumbnail = Thumbnails::make(path, &why);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [home, dropped, row, thumbnail, why] {
            const std::shared_ptr<Rows> rows = home.lock();
            if (!rows) return;
            --*rows->working;
            if (!*dropped && row < rows->entries.size()) {
              Entry& entry = rows->entries[row];
              entry.thumbnail = thumbnail;
              entry.why = why;
              entry.state = thumbnail.isNull() ? State::Failed : State::Made;
              if (rows->ready) rows->ready(row);
            }
            startWaiting(rows);
          },
          Qt::QueuedConnection);
    });
  }
}

ThumbnailCache::ThumbnailCache(std::function<void(int row)> ready) : rows_(std::make_shared<Rows>()) {
  rows_->ready = std::move(ready);
}

ThumbnailCache::~ThumbnailCache() { *rows_->dropped = true; }

void ThumbnailCache::clear() {
  *rows_->dropped = true;
  rows_->dropped = std::make_shared<std::atomic<bool>>(false);
  rows_->entries.clear();
  rows_->waiting.clear();
}

void ThumbnailCache::append() { rows_->entries.append(Entry()); }

int ThumbnailCache::size() const { return int(rows_->entries.size()); }

int ThumbnailCache::making() const { return *rows_->working; }

const ThumbnailCache::Entry& ThumbnailCache::at(int row, const QString& path) {
  Entry& entry = rows_->entries[row];
  if (entry.state == State::NotTried) {
    ++decodes;
    entry.state = State::Pending;
    rows_->waiting.emplace_back(row, path);
    Rows::startWaiting(rows_);
  }
  return entry;
}

const ThumbnailCache::Entry* ThumbnailCache::peek(int row) const {
  return row >= 0 && row < rows_->entries.size() ? &rows_->entries[row] : nullptr;
}
