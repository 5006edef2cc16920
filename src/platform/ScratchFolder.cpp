#include "platform/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScratchFolder {

namespace {

std::mutex mutex;
int descriptor = -1;  // the folder, open for its lock as long as the process runs
QString folder;

bool ownAndPrivate(const struct stat& status) {
  return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// Opens the folder (made when missing) into descriptor, without a lock yet.
bool open() {
  if (descriptor >= 0) return true;
  const QString wanted = QDir(QDir::tempPath()).filePath(QStringLiteral("voxtrope-%1").arg(::getuid()));
  const QByteArray name = QFile::encodeName(wanted);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
  // Whatever sits at the name (another user's folder, a link) is checked on
  // what was opened, not on the name.
  const int opened = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return false;
  struct stat status {};
  if (::fstat(opened, &status) != 0 || !ownAndPrivate(status)) {
    ::close(opened);
    return false;
  }
  descriptor = opened;
  folder = wanted;
  return true;
}

int flockRetrying(int operation) {
  int result;
  do {
    result = ::flock(descriptor, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

QString path() {
  const std::lock_guard<std::mutex> guard(mutex);
  if (!open()) return QString();
  // Waits only while a start removes leftovers, which it does at once.
  if (flockRetrying(LOCK_SH) != 0) return QString();
  return folder;
}

int removeLeftovers() {
  const std::lock_guard<std::mutex> guard(mutex);
  if (!open()) return 0;
  int removed = 0;
  if (flockRetrying(LOCK_EX | LOCK_NB) == 0) {
    QDir leftovers(folder);
    const QFileInfoList entries =
        leftovers.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                             : QFile::remove(entry.filePath());
      if (gone) ++removed;
    }
  }
  flockRetrying(LOCK_SH);
  return removed;
}

}  // namespace ScratchFolder
