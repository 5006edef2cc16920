#pragma once
// A tiny file system of our own that fills up after `bytes`: a tmpfs mounted
// on a temporary folder for the life of the object. Mounting needs root (CI
// and the development machines run as root); elsewhere the test says why it
// cannot run instead of passing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace TestSupport {

class FullDisk {
public:
  explicit FullDisk(qint64 bytes = 64 * 1024) {
    if (!folder_.isValid()) return;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options.constData()) == 0)
      mounted_ = true;
    else
      why_ = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~FullDisk() {
    if (mounted_) ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  QString why() const { return why_; }
  QString path(const QString& name) const { return folder_.filePath(name); }
  // Fills the rest of the file system so that the next write fails.
  void fill() {
    QFile filler(path(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
  }

private:
  QTemporaryDir folder_;
  bool mounted_ = false;
  QString why_;
};

}  // namespace TestSupport

// Mounts a FullDisk named `disk`, or ends the test: skipped (and said so)
// where mounting is not allowed, failed where it should have been.
#define VOX_FULL_DISK(disk, bytes)                                                   \
  TestSupport::FullDisk disk(bytes);                                                 \
  if (!disk.mounted()) {                                                             \
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root: " << disk.why().toStdString(); \
    FAIL() << "could not mount a tmpfs: " << disk.why().toStdString();               \
  }
