#include "app/RawPictureFile.h"

#include <QFile>
#include <cstring>

#include "platform/SaveFile.h"

namespace RawPictureFile {

namespace {

constexpr char kMagic[8] = {'V', 'O', 'X', 'R', 'A', 'W', '1', '\n'};
constexpr qint64 kHeaderSize = sizeof(kMagic) + 2 * sizeof(quint32);

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool write(const QString& path, const Picture& picture, QString* error) {
  if (picture.isNull()) return fail(error, QStringLiteral("There is no picture to write."));
  if (path.isEmpty()) return fail(error, QStringLiteral("No file is set."));
  // Written beside the file and renamed over it, so the old copy stays whole
  // until the new one is complete. It does not wait for the disk: a scratch
  // copy need not outlive a crash, and the wait costs more than the write.
  SaveFile file(path);
  file.setSyncToDisk(false);
  bool written = file.open();
  QIODevice* out = file.device();
  const quint32 size[2] = {quint32(picture.Width()), quint32(picture.Height())};
  written = written && out->write(kMagic, sizeof(kMagic)) == qint64(sizeof(kMagic)) &&
            out->write(reinterpret_cast<const char*>(size), sizeof(size)) == qint64(sizeof(size));
  const qint64 rowBytes = qint64(picture.Width()) * 4;
  for (int y = 0; written && y < picture.Height(); ++y)
    written = out->write(reinterpret_cast<const char*>(picture.row(y)), rowBytes) == rowBytes;
  if (!written || !file.commit()) return fail(error, file.errorString());
  return true;
}

Picture read(const QString& path, QString* error) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    fail(error, path.isEmpty() ? QStringLiteral("No file is set.") : file.errorString());
    return {};
  }
  char magic[sizeof(kMagic)];
  quint32 size[2];
  if (file.read(magic, sizeof(magic)) != qint64(sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0 ||
      file.read(reinterpret_cast<char*>(size), sizeof(size)) != qint64(sizeof(size))) {
    fail(error, QStringLiteral("The file holds no stored picture."));
    return {};
  }
  if (!Picture::sizeIsAcceptable(size[0], size[1]) ||
      file.size() != kHeaderSize + qint64(size[0]) * size[1] * 4) {
    fail(error, QStringLiteral("The stored picture is damaged."));
    return {};
  }
  Picture picture(static_cast<int>(size[0]), static_cast<int>(size[1]));
  if (picture.isNull()) {
    fail(error, QStringLiteral("There is not enough memory for the stored picture."));
    return {};
  }
  const qint64 rowBytes = qint64(size[0]) * 4;
  for (int y = 0; y < picture.Height(); ++y) {
    if (file.read(reinterpret_cast<char*>(picture.row(y)), rowBytes) != rowBytes) {
      fail(error, QStringLiteral("The stored picture is damaged."));
      return {};
    }
  }
  return picture;
}

}  // namespace RawPictureFile
