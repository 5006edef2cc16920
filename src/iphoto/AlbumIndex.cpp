#include "iphoto/AlbumIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <utility>

#include "iphoto/PlistReader.h"

namespace AlbumIndex {

namespace {

// Raised inside the walk to end it with a message; caught in load().
struct Refused {
  QString reason;
};
// Raised by the poll once the stop flag is up.
struct Stopped {};

// Entry names and keys are short; a longer one is read but not kept, and
// matches nothing.
constexpr qsizetype kMaxKeyLength = 256;

class Walk {
public:
  Walk(QIODevice& device, qint64 size, iPhotoClass& model, const Options& options)
      : reader_(device, [this](qint64 bytesRead) { poll(bytesRead); }), size_(size), model_(model),
        options_(options) {}

  void run() {
    if (!reader_.readRoot()) throw Refused{QStringLiteral("The file holds no album index.")};
    if (reader_.name() != "plist") throw Refused{QStringLiteral("The file is not a property list.")};
    if (!reader_.nextChild() || reader_.name() != "dict")
      throw Refused{QStringLiteral("The album index holds no top dictionary.")};
    topDictionary();
  }

private:
  void poll(qint64 bytesRead) {
    if (options_.stop && options_.stop->load(std::memory_order_relaxed)) throw Stopped{};
    if (options_.progress && size_ > 0) {
      const int percent = int(std::clamp<qint64>(bytesRead * 100 / size_, 0, 100));
      if (percent != percent_) options_.progress(percent_ = percent);
    }
  }

  bool nextChild() { return reader_.nextChild(); }
  void skip() { reader_.skipElement(); }

  // The text of the current element, read to its end, in the one buffer
  // that serves every key and number (callers copy what they keep); empty
  // when it is longer than limit.
  const QString& text(qsizetype limit = kMaxKeyLength) {
    if (!reader_.readText(buffer_, limit)) buffer_.resize(0);
    return buffer_;
  }

  // The whole text, handed over rather than copied: a long string is held
  // once.
  QString keptText() {
    reader_.readText(buffer_);
    return std::exchange(buffer_, QString());
  }

  // Walks a dict's entries: for each key, handle(name) is called with the
  // reader on the value's start (the value may be missing: the dict ends
  // after its key, and handle is not called). handle reads or skips the
  // value itself.
  template <typename Handler>
  void entries(Handler&& handle) {
    while (nextChild()) {
      if (reader_.name() != "key") {
        skip();  // a value without its key: passed over
        continue;
      }
      // Valid until the handler reads on: it tests the name first.
      const QString& name = text();
      if (!nextChild()) return;
      handle(name);
    }
  }

  void topDictionary() {
    entries([this](const QString& name) {
      if (name == u"List of Albums" && reader_.name() == "array")
        albums();
      else if (name == u"Master Image List" && reader_.name() == "dict")
        pictures();
      else
        skip();
    });
  }

  void albums() {
    while (nextChild()) {
      if (reader_.name() != "dict") {
        skip();
        continue;
      }
      AlbumClass album;
      entries([&](const QString& name) {
        if (name == u"AlbumName" && reader_.name() == "string") {
          album.Name = keptText();
        } else if (name == u"KeyList" && reader_.name() == "array") {
          while (nextChild()) {
            bool ok = false;
            const qint32 key = QStringView(text()).trimmed().toInt(&ok);
            if (ok) album.PictureIndexes.append(key);
          }
        } else {
          skip();
        }
      });
      if (!album.Name.isEmpty()) model_.Albums.append(std::move(album));
    }
  }

  void pictures() {
    entries([this](const QString& keyText) {
      bool ok = false;
      const qint32 key = QStringView(keyText).trimmed().toInt(&ok);
      if (!ok || reader_.name() != "dict") {
        skip();
        return;
      }
      ImageClass picture;
      picture.Key = key;
      bool hasThumbnail = false;
      entries([&](const QString& name) {
        if (name == u"ImagePath") {
          picture.ImagePath = keptText();
        } else if (name == u"ThumbPath") {
          picture.ThumbPath = keptText();
          hasThumbnail = true;
        } else {
          skip();
        }
      });
      if (hasThumbnail) model_.addPicture(std::move(picture));
    });
  }

  PlistReader reader_;
  qint64 size_;
  iPhotoClass& model_;
  const Options& options_;
  int percent_ = -1;
  QString buffer_;
};

}  // namespace

QString defaultIndexPath() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (pictures.isEmpty()) return QString();
  return QDir(pictures).filePath(QStringLiteral("iPhoto Library/AlbumData.xml"));
}

QString load(const QString& path, iPhotoClass& model, const Options& options) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return QStringLiteral("The album index \"%1\" does not exist.").arg(path);
  if (!info.isFile()) return QStringLiteral("\"%1\" is not a file.").arg(path);
  if (info.size() > kMaxIndexSize)
    return QStringLiteral("The album index is too large (more than %1 MB).").arg(kMaxIndexSize >> 20);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  return load(file, info.size(), model, options);
}

QString load(QIODevice& device, qint64 size, iPhotoClass& model, const Options& options) {
  try {
    Walk(device, size, model, options).run();
  } catch (const Refused& refused) {
    return refused.reason;
  } catch (const PlistReader::Error& error) {
    return QStringLiteral("The album index is not well-formed XML (line %1, column %2: %3).")
        .arg(error.line)
        .arg(error.column)
        .arg(error.what);
  } catch (const PlistReader::DeclaresEntities&) {
    return QStringLiteral("The album index declares entities, which a property list never needs; it is not read.");
  } catch (const Stopped&) {
    return QString();
  }
  if (options.progress) options.progress(100);
  return QString();
}

}  // namespace AlbumIndex
