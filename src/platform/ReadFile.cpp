#include "platform/ReadFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool failed(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* reason) {
  bytes.clear();
  // Non-blocking, so that opening a FIFO returns at once; fstat then tells.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(reason, systemReason(errno));
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(reason, file.errorString());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(reason, systemReason(errno));
  if (S_ISDIR(info.st_mode)) return failed(reason, QStringLiteral("It is a folder."));
  if (!S_ISREG(info.st_mode)) return failed(reason, QStringLiteral("It is not a regular file."));
  if (info.st_size == 0) return failed(reason, QStringLiteral("The file is empty."));
  if (info.st_size > maxSize) return failed(reason, QStringLiteral("The file is too large."));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  try {
    bytes = file.read(info.st_size);
  } catch (const std::bad_alloc&) {
    return failed(reason, QStringLiteral("There is not enough memory to read the file."));
  }
  if (file.error() != QFileDevice::NoError) return failed(reason, file.errorString());
  if (bytes.isEmpty()) return failed(reason, QStringLiteral("The file is empty."));
  return true;
}
