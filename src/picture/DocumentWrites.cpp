#include "picture/DocumentWrites.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace DocumentWrites {

namespace {

// Tickets served in order: a worker writes when its ticket comes up.
std::mutex turnLock;
std::condition_variable turnChanged;
quint64 nextTicket = 0;
quint64 serving = 0;
int unfinished = 0;  // started and not yet done, on the event-loop thread only

}  // namespace

void start(QObject* context, std::function<bool(QString* error)> write,
           std::function<void(bool ok, const QString& error)> done) {
  quint64 ticket;
  {
    std::lock_guard<std::mutex> lock(turnLock);
    ticket = nextTicket++;
  }
  ++unfinished;
  const QPointer<QObject> receiver(context);
  // The global pool, because the application waits for it when it quits: a
  // write in progress always ends with its file complete or untouched.
  QThreadPool::globalInstance()->start([ticket, receiver, write = std::move(write), done = std::move(done)] {
    {
      std::unique_lock<std::mutex> lock(turnLock);
      turnChanged.wait(lock, [ticket] { return serving == ticket; });
    }
    QString error;
    const bool ok = write(&error);
    {
      std::lock_guard<std::mutex> lock(turnLock);
      ++serving;
    }
    turnChanged.notify_all();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, done, ok, error] {
          --unfinished;
          if (receiver) done(ok, error);
        },
        Qt::QueuedConnection);
  });
}

bool busy() { return unfinished > 0; }

void waitForWrites() {
  std::unique_lock<std::mutex> lock(turnLock);
  turnChanged.wait(lock, [] { return serving == nextTicket; });
}

}  // namespace DocumentWrites
