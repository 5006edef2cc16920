#include "app/Module1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QThread>

#include "app/RawPictureFile.h"
#include "palette/Window1.h"
#include "platform/ScratchFolder.h"

namespace Module1 {

void SetSelectionColors() {
  static constexpr QRgb kTints[16] = {
      0x00FF00, 0x0000FF, 0xC8C8C8, 0xFF0000, 0x000000, 0x00FF00, 0xFF9600, 0xFFFF00,
      0x000000, 0xFF9600, 0xEE00EE, 0x00EEAA, 0xFF0000, 0x000000, 0x00FFFF, 0x00FF00,
  };
  for (QRgb tint : kTints) mySelectionColors.append(0xff000000u | tint);
}

namespace {

QMessageBox::Icon iconOf(int icon) {
  switch (icon) {
    case 0: return QMessageBox::Information;
    case 1: return QMessageBox::Warning;
    case 2: return QMessageBox::Critical;
    case 3: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

void showNow(const QString& message, int icon) {
  if (messageBoxHook) {
    messageBoxHook(message, icon);
    return;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qWarning("%s", qPrintable(message));
    return;
  }
  QMessageBox box;
  box.setIcon(iconOf(icon));
  box.setText(message);
  QPushButton* close = box.addButton(QStringLiteral("Close Message"), QMessageBox::AcceptRole);
  box.setDefaultButton(close);
  box.setEscapeButton(close);
  box.exec();
}

bool onEventLoopThread() {
  return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void ShowMessageBox(const QString& message, int icon) {
  if (onEventLoopThread()) {
    showNow(message, icon);
    return;
  }
  // A dialog may only be made on the event-loop thread; waiting for it here
  // could block a thread the event loop itself waits for.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [message, icon] { showNow(message, icon); }, Qt::QueuedConnection);
}

// ---- Undo and revert store -------------------------------------------------

namespace {

enum class Place { Nothing, Memory, File };

Place undoPlace() {
  switch (Optimize) {
    case 1: case 2: return Place::Memory;
    case 3: case 4: return Place::File;
    default: return Place::Nothing;
  }
}

Place revertPlace() {
  switch (Optimize) {
    case 1: case 3: return Place::Memory;
    case 2: case 4: return Place::File;
    default: return Place::Nothing;
  }
}

// A picture with the pixels of source and nothing else (no mask, not
// transparent). It shares source's pixels: the copy costs nothing until
// either side writes, and the writer then gets pixels of its own.
Picture pixelsOf(const Picture& source) { return Picture(source.image()); }

bool failed(const QString& message) {
  ShowMessageBox(message, 2);
  return false;
}

bool storeCopy(const Picture& picture, Place place, Picture& memoryCopy, const QString& file, const QString& kind) {
  if (place == Place::Nothing) return true;
  const QString unable = QStringLiteral("Unable to store the %1 copy of the picture.").arg(kind);
  if (picture.isNull()) return failed(unable + QStringLiteral(" There is no picture."));
  if (place == Place::Memory) {
    memoryCopy = pixelsOf(picture);
    return true;
  }
  QString error;
  if (file.isEmpty()) return failed(unable + QStringLiteral(" Its temporary file was not made."));
  if (!RawPictureFile::write(file, picture, &error)) return failed(unable + QLatin1Char(' ') + error);
  return true;
}

bool restoreCopy(Place place, const Picture& memoryCopy, const QString& file, const QString& kind) {
  if (place == Place::Nothing) return false;
  const QString unable = QStringLiteral("Unable to restore the %1 copy of the picture.").arg(kind);
  Window1* palette = Window1::existing();
  if (!palette) return failed(unable);
  Picture restored;
  if (place == Place::Memory) {
    if (memoryCopy.isNull()) return failed(unable + QStringLiteral(" No copy is kept."));
    restored = pixelsOf(memoryCopy);
  } else {
    QString error;
    restored = RawPictureFile::read(file, &error);
    if (restored.isNull()) return failed(unable + QLatin1Char(' ') + error);
  }
  palette->OPict = restored;
  return true;
}

}  // namespace

bool SetKeepPicture(const Picture& picture) {
  if (disableUndo) return true;
  return storeCopy(picture, undoPlace(), KeepPict, fKeepPict, QStringLiteral("undo"));
}

bool SetOriginalPicture(const Picture& picture) {
  if (disableRevert) return true;
  return storeCopy(picture, revertPlace(), OriginalPicture, fOriginalPicture, QStringLiteral("revert"));
}

bool SetOpictAsKeepPicture() { return restoreCopy(undoPlace(), KeepPict, fKeepPict, QStringLiteral("undo")); }

bool SetOpictAsOriginalPicture() {
  return restoreCopy(revertPlace(), OriginalPicture, fOriginalPicture, QStringLiteral("revert"));
}

namespace {

// In the user's scratch folder, where a later start finds them when this
// program was killed before it could remove them.
QString newTemporaryFile(const QString& kind) {
  const QString scratch = ScratchFolder::path();
  const QDir folder(scratch.isEmpty() ? QDir::tempPath() : scratch);
  QTemporaryFile file(folder.filePath(QStringLiteral("voxtrope-%1-XXXXXX.raw").arg(kind)));
  file.setAutoRemove(false);
  return file.open() ? file.fileName() : QString();
}

}  // namespace

bool MakeTemporaryFiles() {
  DeleteTemporaryFiles();
  const QString undoFile = newTemporaryFile(QStringLiteral("undo"));
  const QString revertFile = newTemporaryFile(QStringLiteral("revert"));
  if (undoFile.isEmpty() || revertFile.isEmpty()) {
    if (!undoFile.isEmpty()) QFile::remove(undoFile);
    if (!revertFile.isEmpty()) QFile::remove(revertFile);
    return false;
  }
  fKeepPict = undoFile;
  fOriginalPicture = revertFile;
  return true;
}

void DeleteTemporaryFiles() {
  if (!fKeepPict.isEmpty()) QFile::remove(fKeepPict);
  if (!fOriginalPicture.isEmpty()) QFile::remove(fOriginalPicture);
  fKeepPict.clear();
  fOriginalPicture.clear();
}

}  // namespace Module1
