/*
 * Runs Qt's dialog from the folder DocumentPlace gives and reports the choice back to it; a Cancel
 * changes nothing there.
 */
#include "picture/OpenDialog.h"

#include <QFileDialog>

#include "picture/DocumentPlace.h"

namespace DocumentDialogs {

QString askForFileToOpen(QWidget* parent, const QString& title, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(parent, title, DocumentPlace::openFolder(), filter);
  DocumentPlace::rememberFolder(path);
  return path;
}

}  // namespace DocumentDialogs
