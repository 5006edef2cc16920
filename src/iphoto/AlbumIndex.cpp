#include "iphoto/AlbumIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>

namespace AlbumIndex {

namespace {

// Raised inside the walk to end it with a message; caught in load().
struct Refused {
  QString reason;
};

class Walk {
public:
  Walk(QIODevice& device, qint64 size, iPhotoClass& model, const Options& options)
      : reader_(&device), device_(device), size_(size), model_(model), options_(options) {
    // Qt never fetches external entities; internal ones are refused in
    // prolog(), so nothing is expanded either.
    reader_.setNamespaceProcessing(false);
  }

  // False when the load was stopped.
  bool run() {
    prolog();
    expectStart(u"dict", "The album index holds no top dictionary.");
    topDictionary();
    return !stopped_;
  }

private:
  // Reads to the next element start or end of the current element; returns
  // false at the end of the current element.
  bool nextChild() {
    while (!stopped_) {
      advance();
      if (reader_.isStartElement()) return true;
      if (reader_.isEndElement()) return false;
      if (reader_.atEnd()) fail();
    }
    return false;
  }

  void advance() {
    reader_.readNext();
    if (reader_.hasError()) fail();
    if (++elements_ % 1024 == 0) poll();
  }

  void poll() {
    if (options_.stop && options_.stop->load(std::memory_order_relaxed)) stopped_ = true;
    if (options_.progress && size_ > 0) {
      const int percent = int(std::clamp<qint64>(device_.pos() * 100 / size_, 0, 100));
      if (percent != percent_) options_.progress(percent_ = percent);
    }
  }

  [[noreturn]] void fail() {
    if (reader_.hasError())
      throw Refused{QStringLiteral("The album index is not well-formed XML (line %1, column %2: %3).")
                        .arg(reader_.lineNumber())
                        .arg(reader_.columnNumber())
                        .arg(reader_.errorString())};
    throw Refused{QStringLiteral("The album index ends too early.")};
  }

  void prolog() {
    while (!reader_.isStartElement()) {
      reader_.readNext();
      if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError || reader_.atEnd())
        throw Refused{QStringLiteral("The file holds no album index.")};
      if (reader_.hasError()) fail();
      if (reader_.isDTD() && (!reader_.entityDeclarations().isEmpty() || reader_.text().contains(u"<!ENTITY")))
        throw Refused{QStringLiteral("The album index declares entities, which a property list never needs; "
                                     "it is not read.")};
      if (reader_.isEntityReference())
        throw Refused{QStringLiteral("The album index uses an unknown entity.")};
    }
    if (reader_.name() != u"plist") throw Refused{QStringLiteral("The file is not a property list.")};
  }

  void expectStart(QStringView name, const char* reason) {
    if (!nextChild() || reader_.name() != name) {
      if (stopped_) return;
      throw Refused{QString::fromLatin1(reason)};
    }
  }

  // The text of the current element, read to its end. The one buffer is
  // reused for every element, so the keys and numbers that are only
  // compared or converted cost no allocation; callers copy what they keep.
  const QString& text() {
    buffer_.resize(0);
    for (;;) {
      advance();
      if (reader_.isCharacters() || reader_.isEntityReference())
        buffer_.append(reader_.text());
      else if (reader_.isEndElement())
        return buffer_;
      else if (reader_.isStartElement())
        skip();
      else if (reader_.atEnd())
        fail();
    }
  }

  // A copy of its own (the buffer keeps its room for the next element).
  QString keptText() {
    const QString& value = text();
    return QString(value.constData(), value.size());
  }

  void skip() {
    reader_.skipCurrentElement();
    if (reader_.hasError()) fail();
  }

  // Walks a dict's entries: for each key, handle(name) is called with the
  // reader on the value's start (the value may be missing: the dict ends
  // after its key, and handle is not called). handle reads or skips the
  // value itself.
  template <typename Handler>
  void entries(Handler&& handle) {
    while (nextChild()) {
      if (reader_.name() != u"key") {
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
      if (name == u"List of Albums" && reader_.name() == u"array")
        albums();
      else if (name == u"Master Image List" && reader_.name() == u"dict")
        pictures();
      else
        skip();
    });
  }

  void albums() {
    while (nextChild()) {
      if (reader_.name() != u"dict") {
        skip();
        continue;
      }
      AlbumClass album;
      entries([&](const QString& name) {
        if (name == u"AlbumName" && reader_.name() == u"string") {
          album.Name = keptText();
        } else if (name == u"KeyList" && reader_.name() == u"array") {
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
      if (!ok || reader_.name() != u"dict") {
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

  QXmlStreamReader reader_;
  QIODevice& device_;
  qint64 size_;
  iPhotoClass& model_;
  const Options& options_;
  qint64 elements_ = 0;
  int percent_ = -1;
  bool stopped_ = false;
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
  }
  if (options.progress) options.progress(100);
  return QString();
}

}  // namespace AlbumIndex
