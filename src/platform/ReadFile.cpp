/*
 * Loads a file's bytes into memory and words the message for a file that would not open. Each
 * reader clears its outputs, has openRegular check the file and give its size, allocates room,
 * then hands the descriptor to readAndClose, which closes it whether or not the read succeeds.
 * Failure reasons travel back through the reason pointer, which may be null.
 */
#include "platform/ReadFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool failed(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens path for reading when it is a regular file of 1 .. maxSize bytes.
bool openRegular(const QString& path, qint64 maxSize, int* fd, qint64* size, QString* reason) {
  // Non-blocking, so that opening a FIFO returns at once; fstat then tells.
  *fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (*fd < 0) return failed(reason, systemReason(errno));
  struct stat info {};
  QString why;
  // The checks look at the open descriptor, not the path, so a file renamed or replaced meanwhile
  // cannot be tested in place of the one read.
  if (::fstat(*fd, &info) != 0)
    why = systemReason(errno);
  else if (S_ISDIR(info.st_mode))
    why = QStringLiteral("it is a folder");
  else if (!S_ISREG(info.st_mode))
    why = QStringLiteral("it is not a regular file");
  else if (info.st_size == 0)
    why = QStringLiteral("the file is empty");
  else if (info.st_size > maxSize)
    why = QString::fromLatin1(kFileTooLarge);
  if (!why.isEmpty()) {
    ::close(*fd);
    return failed(reason, why);
  }
  ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
  *size = info.st_size;
  // Only on true does the caller own fd; each failure above leaves nothing open.
  return true;
}

// Reads up to size bytes into to and closes fd. The count read (fewer when
// the file shrank meanwhile), or -1 with *reason set.
qint64 readAndClose(int fd, char* to, qint64 size, QString* reason) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, to + done, size_t(size - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The reason is taken before close, which may overwrite errno.
      failed(reason, systemReason(errno));
      ::close(fd);
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  ::close(fd);
  // A file emptied since fstat gives 0 with a reason set, so callers treat 0 like -1.
  if (done == 0) failed(reason, QStringLiteral("the file is empty"));
  return done;
}

const QString kNoMemory = QStringLiteral("there is not enough memory to read the file");

}  // namespace

bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* reason) {
  bytes.clear();
  int fd = -1;
  qint64 size = 0;
  if (!openRegular(path, maxSize, &fd, &size, reason)) return false;
  try {
    bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return failed(reason, kNoMemory);
  }
  const qint64 read = readAndClose(fd, bytes.data(), size, reason);
  if (read <= 0) {
    bytes.clear();
    return false;
  }
  bytes.truncate(qsizetype(read));
  return true;
}

bool readRegularFile(const QString& path, qint64 maxSize, PixelMemory::Buffer& buffer, QByteArray& bytes,
                     QString* reason) {
  // Cleared before buffer is replaced, since bytes may still view the old buffer's memory.
  bytes.clear();
  buffer = PixelMemory::Buffer();
  int fd = -1;
  qint64 size = 0;
  if (!openRegular(path, maxSize, &fd, &size, reason)) return false;
  buffer = PixelMemory::Buffer(std::size_t(size));
  if (buffer.isNull()) {
    ::close(fd);
    return failed(reason, kNoMemory);
  }
  const qint64 read = readAndClose(fd, buffer.data(), size, reason);
  if (read <= 0) {
    buffer = PixelMemory::Buffer();
    return false;
  }
  bytes = buffer.bytes(std::size_t(read));
  return true;
}

bool readRegularFileStart(const QString& path, qint64 count, QByteArray& bytes, QString* reason) {
  bytes.clear();
  int fd = -1;
  qint64 size = 0;
  if (!openRegular(path, std::numeric_limits<qint64>::max(), &fd, &size, reason)) return false;
  // The smaller of the two bounds the read: a 10-byte file with count 4 gives 4 bytes, with count
  // 50 gives 10.
  bytes = QByteArray(qsizetype(std::min(size, count)), Qt::Uninitialized);
  const qint64 read = readAndClose(fd, bytes.data(), bytes.size(), reason);
  if (read <= 0) {
    bytes.clear();
    return false;
  }
  bytes.truncate(qsizetype(read));
  return true;
}

QString unableToOpen(const QString& what, const QString& reason) {
  QString part = reason.trimmed();
  while (part.endsWith(u'.')) part.chop(1);
  const QString message = QStringLiteral("Unable to open ") + what;
  if (part.isEmpty()) return message;
  const qsizetype wordEnd = part.indexOf(u' ');
  const QStringView firstWord = QStringView(part).left(wordEnd < 0 ? part.size() : wordEnd);
  // The search starts at the second letter, as a capital first letter is ordinary: "The file"
  // becomes "the file", while "PICT data" stays because of its I. A one-letter word such as "A"
  // leaves nothing to search and is lower-cased. The word has at least one character, because part
  // is trimmed and not empty.
  const bool name = std::any_of(firstWord.begin() + 1, firstWord.end(), [](QChar c) { return c.isUpper(); });
  if (!name) part[0] = part[0].toLower();
  return message + QStringLiteral(" (") + part + u')';
}
