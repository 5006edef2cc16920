/*
 * Checks the message boxes of Module1, both the real ones and those caught by messageBoxHook, and
 * the table of selection colors. A real box holds its caller until it is closed, so a timer
 * started beforehand reads and closes it from within the box's own event loop. The hook and the
 * color table are static and outlive a test, so the thread test clears the hook at its end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "app/Module1.h"
#include "support/TestSupport.h"

namespace {

struct SeenBox {
  bool shown = false;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Shows the real box and closes it with its one button, noting what it held.
// A timer watches for the box; if none comes up within a few seconds it
// closes whatever modal window holds the call, so a missing box fails the
// test instead of blocking it.
SeenBox showAndClose(const QString& message, int icon) {
  SeenBox seen;
  QDeadlineTimer deadline(3000);
  QTimer watcher;
  watcher.setInterval(10);
  // The lambda refers to the locals above. The watcher is declared after them and so destroyed
  // first, which ends the connection while they still exist.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.shown = true;
      seen.text = box->text();
      seen.icon = box->icon();
      for (QAbstractButton* button : box->buttons())
        if (button->isVisible()) seen.buttons << button->text();
      // Stopped before the click, so that no further tick can press the button again while the box
      // closes.
      watcher.stop();
      box->buttons().first()->click();
    } else if (deadline.hasExpired()) {
      watcher.stop();
      if (modal) modal->close();
      // The call may be held by a dialog other than the active modal window, so every visible
      // top-level dialog is rejected as well.
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
    }
  });
  watcher.start();
  Module1::ShowMessageBox(message, icon);
  return seen;
}

}  // namespace

TEST(MessageBox, ShowsTextIconAndOneCloseButton) {
  // The last row stands for a number outside 0 to 3, which shows the box without an icon.
  const struct {
    int number;
    QMessageBox::Icon icon;
  } icons[] = {{0, QMessageBox::Information},
               {1, QMessageBox::Warning},
               {2, QMessageBox::Critical},
               {3, QMessageBox::Question},
               {7, QMessageBox::NoIcon}};
  for (const auto& c : icons) {
    SCOPED_TRACE(c.number);
    const SeenBox seen = showAndClose("No picture found on clipboard.", c.number);
    ASSERT_TRUE(seen.shown) << "no message box came up";
    EXPECT_EQ(seen.text, "No picture found on clipboard.");
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, QStringList{"Close Message"});
  }
  EXPECT_EQ(showAndClose("", 0).buttons, QStringList{"Close Message"});
}

TEST(MessageBox, FromAnotherThreadIsShownByTheEventLoop) {
  QStringList shown;
  Qt::HANDLE shownOn = nullptr;
  Module1::messageBoxHook = [&](const QString& text, int icon) {
    shown << QStringLiteral("%1:%2").arg(icon).arg(text);
    shownOn = QThread::currentThreadId();
  };
  QThread* worker = QThread::create([] { Module1::ShowMessageBox("Error creating buffers!", 2); });
  worker->start();
  // This blocks the test's thread without running its event loop. ShowMessageBox therefore has to
  // return on the worker before the message is shown; if it waited for the box, neither thread
  // could go on.
  worker->wait();
  delete worker;
  EXPECT_TRUE(TestSupport::waitUntil([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QStringList{"2:Error creating buffers!"});
  EXPECT_EQ(shownOn, QThread::currentThreadId());
  Module1::messageBoxHook = nullptr;
}

TEST(SelectionColors, SixteenTintsInEffectCodeOrder) {
  Module1::mySelectionColors.clear();
  Module1::SetSelectionColors();
  const QRgb tints[16] = {0x00FF00, 0x0000FF, 0xC8C8C8, 0xFF0000, 0x000000, 0x00FF00, 0xFF9600, 0xFFFF00,
                     0x000000, 0xFF9600, 0xEE00EE, 0x00EEAA, 0xFF0000, 0x000000, 0x00FFFF, 0x00FF00};
  ASSERT_EQ(Module1::mySelectionColors.size(), 16);
  // The tints are written without alpha, but the table holds opaque colors: code 1, 0x0000FF, is
  // stored as 0xFF0000FF.
  for (int code = 0; code < 16; ++code) EXPECT_EQ(Module1::mySelectionColors[code], 0xff000000u | tints[code]) << code;
}
