/*
 * Gets a path from the command's hook, or from Qt's dialog when there is none, and hands it to
 * DocumentPlace for later dialogs; the empty path of a Cancel leaves the remembered folder alone.
 */
#include "picture/FileDialogs.h"

#include <QFileDialog>

#include "picture/DocumentPlace.h"

namespace DocumentDialogs {

QString askForFileToOpen(QWidget* parent, const QString& title, const QString& filter, const OpenHook& hook) {
  const QString path =
      hook ? hook() : QFileDialog::getOpenFileName(parent, title, DocumentPlace::openFolder(), filter);
  DocumentPlace::rememberFolder(path);
  return path;
}

QString askForFileToSave(QWidget* parent, const QString& title, const QString& proposedPath,
                         const QString& filter, const SaveHook& hook, QString* chosenFilter) {
  // A hook is not given chosenFilter, which then keeps the value the caller put in it.
  const QString path =
      hook ? hook(proposedPath) : QFileDialog::getSaveFileName(parent, title, proposedPath, filter, chosenFilter);
  DocumentPlace::rememberFolder(path);
  return path;
}

}  // namespace DocumentDialogs
