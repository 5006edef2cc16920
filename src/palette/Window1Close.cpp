// Closing the palette ends the program: the picture window closes first (its
// save prompt can call the quit off), then the settings are written and the
// application quits.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

#include "app/App.h"
#include "convert/ConvertThread.h"
#include "palette/Window1.h"

namespace {

void raiseExitNow(ConvertThread* thread) {
  if (thread) thread->ExitNow = true;
}

}  // namespace

void Window1::closeEvent(QCloseEvent* event) {
  // The close waits for a running conversion on a nested event loop; a
  // second close request meanwhile is the same request.
  if (closing_) {
    event->ignore();
    return;
  }
  closing_ = true;
  const bool keepOpen = Event_CancelClose(false);
  if (!keepOpen) Event_Close();
  closing_ = false;
  if (keepOpen)
    event->ignore();
  else
    event->accept();
}

bool Window1::Event_CancelClose(bool) {
  HitCancel = false;
  // The conversion is stopped, and has put its undo copy back, before the
  // picture window is asked to close: a window closed under a running
  // thread would leave the thread writing into a dropped picture.
  if (ThreadIsRunning) {
    raiseExitNow(myThread);
    QEventLoop waiting;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &waiting, [this, &waiting] {
      if (!ThreadIsRunning) waiting.quit();
    });
    poll.start(5);
    if (ThreadIsRunning) waiting.exec();
  }
  // A Save that was cancelled or failed leaves the picture window open
  // with its changes: quitting now would lose them.
  const bool pictureStillOpen = !CloseDocument();
  return HitCancel || pictureStillOpen;
}

void Window1::Event_Close() {
  try {
    if (ThreadIsRunning) raiseExitNow(myThread);
    WriteSettings();
    if (App* application = App::instance())
      if (QWidget* hidden3D = application->hidden3DWindow()) hidden3D->close();
  } catch (...) {
    // Whatever failed, the program still ends.
  }
  QCoreApplication::quit();
}

void Window1::EndWithoutQuestions() {
  endingWithoutQuestions = true;
  close();
}
