#pragma once

// The one way the program writes a file. The bytes go to a temporary file
// beside the target; commit() flushes and checks every write, syncs the data
// to disk and only then renames the temporary file over the target. Any
// failure removes the temporary file and leaves the old file as it was, and
// errorString() gives the system's own reason ("No space left on device").
//
// We do not use QSaveFile: with Qt 6.4 its commit() can report success after
// its final buffered flush failed, renaming an empty file over the old one.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class SaveFile {
public:
  explicit SaveFile(const QString& path);
  ~SaveFile();  // an uncommitted file is cancelled
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // Creates the temporary file. Refuses a target that exists but is not a
  // regular file (a FIFO or a device would be replaced by a plain file). A
  // symbolic link, live or dangling, is written through: the end of its
  // chain is replaced or made, and the link stays.
  bool open();
  // Write-only, buffered. A failed write is remembered: later writes fail too
  // and commit() refuses, with the system's reason.
  QIODevice* device();
  // For writers that must open a file by its name (movie muxers): they write
  // the temporary file themselves, then commit() checks, syncs and renames it.
  QString temporaryPath() const;
  bool commit();
  void cancel();
  // For scratch copies that need not outlive a crash (the undo and revert
  // files): commit() does not wait for the disk. Write errors still fail it.
  void setSyncToDisk(bool sync) { syncToDisk_ = sync; }

  QString errorString() const;
  // The file that is replaced (a symbolic link's target, not the link).
  QString targetPath() const;

private:
  class Device;
  bool fail(int error);
  bool fail(const QString& reason);

  QString path_;
  QString target_;
  QString temporary_;
  int descriptor_ = -1;
  std::unique_ptr<Device> device_;
  QString error_;
  bool committed_ = false;
  bool syncToDisk_ = true;
};

// Writes `bytes` as the whole new content of `path`.
bool saveFile(const QString& path, const QByteArray& bytes, QString* error);
// Lets `write` fill the file; it returns false to abandon the save (its own
// reason, if any, goes to the device's error string via setErrorString).
bool saveFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error);
