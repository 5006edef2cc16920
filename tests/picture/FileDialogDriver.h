#pragma once
// Answers the file dialog a command opens, as a user would. The dialog
// opens inside the command, so the driver looks for it from the event loop
// the dialog runs; should another modal window be there instead, or none
// stay long enough, it closes what it saw and tells what that was, so the
// command returns and the test fails rather than waits.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <string>

class FileDialogDriver {
public:
  explicit FileDialogDriver(std::function<void(QFileDialog*)> answer) : answer(std::move(answer)) {
    QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
    poll.start(10);
  }
  // Empty when the dialog was shown and answered; otherwise what went wrong.
  std::string failure() const {
    if (answered) return {};
    if (!sawInstead.isEmpty()) return sawInstead.toStdString();
    return "the command returned without showing a file dialog";
  }

  // Puts path in the dialog's name field. QFileDialog::selectFile leaves a
  // field that has the keyboard focus as it is (so as not to overwrite what
  // the user is typing), and the field gets the focus at some event-loop
  // turn after the dialog shows: without the focus taken away, the dialog
  // would sometimes be accepted with the name it proposed.
  static void typeName(QFileDialog* dialog, const QString& path) {
    if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
    dialog->selectFile(path);
  }

private:
  void look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      poll.stop();
      answered = true;
      answer(dialog);
      return;
    }
    if (!modal || !giveUp.hasExpired()) return;
    poll.stop();
    sawInstead = QString("no file dialog came up; the modal window was a %1 titled \"%2\"")
                     .arg(modal->metaObject()->className(), modal->windowTitle());
    modal->close();
  }

  std::function<void(QFileDialog*)> answer;
  QTimer poll;
  QDeadlineTimer giveUp{10000};
  bool answered = false;
  QString sawInstead;
};
