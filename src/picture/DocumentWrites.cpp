#include "picture/DocumentWrites.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace DocumentWrites {

namespace {

struct Job {
  QPointer<QObject> receiver;
  std::function<bool(QString* error)> write;
  std::function<void(bool ok, const QString& error)> done;
};

// Waiting writes, oldest first. One pool thread at a time drains them, so
// writes keep their order and a long queue holds no more than one thread
// (the pool's others stay free for reading pictures).
std::mutex queueLock;
std::condition_variable queueChanged;
std::deque<Job> waiting;
bool draining = false;
int unfinished = 0;  // started and not yet done, on the event-loop thread only

void drain() {
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> lock(queueLock);
      if (waiting.empty()) {
        draining = false;
        queueChanged.notify_all();
        return;
      }
      job = std::move(waiting.front());
      waiting.pop_front();
    }
    QString error;
    const bool ok = job.write(&error);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver = job.receiver, done = std::move(job.done), ok, error] {
          --unfinished;
          if (receiver) done(ok, error);
        },
        Qt::QueuedConnection);
  }
}

}  // namespace

void start(QObject* context, std::function<bool(QString* error)> write,
           std::function<void(bool ok, const QString& error)> done) {
  ++unfinished;
  bool startDrain = false;
  {
    std::lock_guard<std::mutex> lock(queueLock);
    waiting.push_back({QPointer<QObject>(context), std::move(write), std::move(done)});
    startDrain = !draining;
    draining = true;
  }
  // The global pool, because the application waits for it when it quits: a
  // write in progress always ends with its file complete or untouched.
  if (startDrain) QThreadPool::globalInstance()->start(drain);
}

bool busy() { return unfinished > 0; }

void waitForWrites() {
  std::unique_lock<std::mutex> lock(queueLock);
  queueChanged.wait(lock, [] { return !draining; });
}

}  // namespace DocumentWrites
