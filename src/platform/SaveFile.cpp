#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The process's umask, read without changing it (umask() would, for every
// thread at once).
mode_t currentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) return static_cast<mode_t>(mask);
      }
    }
  }
  return 022;
}

// Where path's chain of symbolic links ends (path itself when it is no
// link), followed by hand because QFileInfo gives nothing for a dangling
// link. Empty, with a reason, when the chain loops or ends in a folder that
// does not exist.
QString linkTarget(const QString& path, QString* reason) {
  QString current = QFileInfo(path).absoluteFilePath();
  // As many links as the kernel follows before it gives up (ELOOP).
  constexpr int kMaxLinks = 40;
  for (int followed = 0;; ++followed) {
    const QFileInfo info(current);
    if (!info.isSymLink()) {
      if (followed == 0) return current;
      if (info.exists()) return info.canonicalFilePath();
      // Link targets may hold ".." after a folder that is itself a link:
      // only the kernel (realpath) resolves those right, so nothing here
      // cleans the path by its text.
      const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
      const QString folder = slash > 0 ? current.left(slash) : QStringLiteral("/");
      const QString realFolder = QFileInfo(folder).canonicalFilePath();
      if (realFolder.isEmpty() || !QFileInfo(realFolder).isDir()) {
        *reason = QStringLiteral("the folder of the link's target \"%1\" does not exist")
                      .arg(QDir::toNativeSeparators(folder));
        return {};
      }
      return QDir(realFolder).filePath(current.mid(slash + 1));
    }
    if (followed == kMaxLinks) {
      *reason = systemReason(ELOOP);
      return {};
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(current).constData(), target, sizeof target);
    if (length < 0) {
      *reason = systemReason(errno);
      return {};
    }
    const QString next = QFile::decodeName(QByteArray(target, length));
    if (QDir::isAbsolutePath(next)) {
      current = next;
    } else {
      current = current.left(current.lastIndexOf(QLatin1Char('/')) + 1) + next;
    }
  }
}

bool writeAll(int descriptor, const char* data, qint64 size, int* error) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

// Collects writes in a buffer of its own so that small writes (a PICT row, a
// line of 3DMF text) cost no system call each, and keeps the first failure.
class SaveFile::Device : public QIODevice {
public:
  explicit Device(int descriptor) : descriptor_(descriptor) { buffer_.reserve(kBufferSize); }

  bool flushBuffer() {
    if (failed()) return false;
    if (!buffer_.isEmpty() && !writeAll(descriptor_, buffer_.constData(), buffer_.size(), &error_)) {
      setErrorString(systemReason(error_));
      return false;
    }
    buffer_.clear();
    return true;
  }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

  bool isSequential() const override { return false; }
  // Buffered bytes end at pos(), which already counts them. Writers that
  // seek to the end (TIFF) leave a gap of zeros when this is too large.
  qint64 size() const override {
    struct stat info {};
    const qint64 onDisk = ::fstat(descriptor_, &info) == 0 ? qint64(info.st_size) : 0;
    return buffer_.isEmpty() ? onDisk : std::max(onDisk, pos());
  }
  // Some image writers (TIFF) go back to patch their headers.
  bool seek(qint64 position) override {
    if (!flushBuffer()) return false;
    if (::lseek(descriptor_, position, SEEK_SET) < 0) {
      error_ = errno;
      setErrorString(systemReason(error_));
      return false;
    }
    return QIODevice::seek(position);
  }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failed()) return -1;
    if (buffer_.size() + size > kBufferSize && !flushBuffer()) return -1;
    if (size >= kBufferSize) {
      if (!writeAll(descriptor_, data, size, &error_)) {
        setErrorString(systemReason(error_));
        return -1;
      }
      return size;
    }
    buffer_.append(data, size);
    return size;
  }

private:
  static constexpr qint64 kBufferSize = 256 * 1024;
  int descriptor_;
  QByteArray buffer_;
  int error_ = 0;
};

SaveFile::SaveFile(const QString& path) : path_(path) {}

SaveFile::~SaveFile() {
  if (!committed_) cancel();
}

bool SaveFile::fail(int error) { return fail(systemReason(error)); }

bool SaveFile::fail(const QString& reason) {
  error_ = reason;
  cancel();
  return false;
}

bool SaveFile::open() {
  committed_ = false;
  error_.clear();
  if (path_.isEmpty()) return fail(QStringLiteral("no file name was given"));

  // Write beside what the name really refers to, so a symbolic link keeps
  // pointing at the new content instead of being replaced by a plain file;
  // a dangling link gets its target made.
  QString reason;
  target_ = linkTarget(path_, &reason);
  if (target_.isEmpty()) return fail(reason);

  mode_t mode = 0666 & ~currentUmask();
  struct stat existing {};
  const QByteArray targetName = QFile::encodeName(target_);
  if (::stat(targetName.constData(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return fail(QStringLiteral("it is not a regular file"));
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return fail(errno);
  }

  const QFileInfo targetInfo(target_);
  QByteArray pattern =
      QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()) + ".XXXXXX";
  descriptor_ = ::mkstemp(pattern.data());
  if (descriptor_ < 0) return fail(errno);
  temporary_ = QFile::decodeName(pattern);
  ::fchmod(descriptor_, mode);  // mkstemp makes 0600; the file keeps the mode it had

  device_ = std::make_unique<Device>(descriptor_);
  device_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  return true;
}

QIODevice* SaveFile::device() { return device_.get(); }

QString SaveFile::temporaryPath() const { return temporary_; }

QString SaveFile::targetPath() const { return target_; }

bool SaveFile::commit() {
  if (descriptor_ < 0) return fail(error_.isEmpty() ? QStringLiteral("the file was not opened") : error_);
  if (!device_->flushBuffer()) return fail(device_->error());
  // Data that reached the page cache can still fail to reach the disk
  // (a full or failing file system); fsync and close tell.
  if (syncToDisk_ && ::fsync(descriptor_) != 0) return fail(errno);
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0) {
    const int error = errno;
    ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
    return fail(error);
  }
  if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0) {
    const int error = errno;
    ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
    return fail(error);
  }
  temporary_.clear();
  committed_ = true;
  device_->close();
  // The rename itself lasts only once the folder is synced; a failure here
  // leaves a complete file under one of the two names, so it is not reported.
  if (!syncToDisk_) return true;
  const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void SaveFile::cancel() {
  if (device_) device_->close();
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporary_.isEmpty()) {
    ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
  }
}

QString SaveFile::errorString() const {
  if (!error_.isEmpty()) return error_;
  if (device_ && device_->failed()) return device_->errorString();
  return {};
}

bool saveFile(const QString& path, const QByteArray& bytes, QString* error) {
  return saveFile(
      path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); }, error);
}

bool saveFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error) {
  SaveFile file(path);
  bool saved = file.open();
  if (saved && !write(*file.device())) {
    QString reason = file.errorString();
    if (reason.isEmpty()) reason = file.device()->errorString();
    if (reason.isEmpty() || reason == QLatin1String("Unknown error")) reason = QStringLiteral("the data could not be written");
    file.cancel();
    if (error) *error = reason;
    return false;
  }
  saved = saved && file.commit();
  if (error) *error = saved ? QString() : file.errorString();
  return saved;
}
