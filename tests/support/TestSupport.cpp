/*
 * Gives tests pictures with known pixels, a wait that keeps the event loop turning, a list of
 * timers still active, and synthetic key events. The helpers keep no state of their own, but all
 * except the path and picture ones need a live application object.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QApplication>

namespace TestSupport {

QString sourceDir() {
  return QStringLiteral(VOX_SOURCE_DIR);
}

Picture makePicture(int width, int height, const std::function<QRgb(int, int)>& colourAt) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    // Alpha is forced to opaque, so colourAt may return plain 0x00ff0000 and the pixel becomes
    // 0xffff0000.
    for (int x = 0; x < width; ++x) line[x] = 0xff000000u | colourAt(x, y);
  }
  return picture;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    // The condition is asked before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

QStringList runningTimers() {
  QList<QObject*> owners{QCoreApplication::instance()};
  // findChildren searches the whole tree below an owner, so a window with a parent could be listed
  // twice.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (!window->parent()) owners << window;
  QStringList running;
  for (QObject* owner : owners) {
    QList<QTimer*> timers = owner->findChildren<QTimer*>();
    for (QTimer* timer : timers)
      if (timer->isActive())
        running << QStringLiteral("%1/%2, %3 ms")
                       .arg(QString::fromLatin1(timer->parent() ? timer->parent()->metaObject()->className() : "none"),
                            timer->objectName())
                       .arg(timer->interval());
  }
  return running;
}

void sendKey(QObject* target, QEvent::Type type, int key, quint32 scanCode, Qt::KeyboardModifiers modifiers,
             bool autoRepeat) {
  QKeyEvent event(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
  QCoreApplication::sendEvent(target, &event);
}

}  // namespace TestSupport
