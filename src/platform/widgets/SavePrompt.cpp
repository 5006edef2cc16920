#include "platform/widgets/SavePrompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace Widgets {

SaveAnswer askToSave(QWidget* parent, const QString& title, const QString& question) {
  QMessageBox prompt(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
  QPushButton* save = prompt.addButton("Save", QMessageBox::AcceptRole);
  QPushButton* dontSave = prompt.addButton("Don't Save", QMessageBox::DestructiveRole);
  QPushButton* cancel = prompt.addButton("Cancel", QMessageBox::RejectRole);
  prompt.setDefaultButton(save);
  prompt.setEscapeButton(cancel);
  prompt.exec();
  if (prompt.clickedButton() == save) return SaveAnswer::Save;
  if (prompt.clickedButton() == dontSave) return SaveAnswer::DontSave;
  return SaveAnswer::Cancel;
}

}  // namespace Widgets
