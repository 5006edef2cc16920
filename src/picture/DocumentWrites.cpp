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
  bool ok = false;
  QString error;
};

// Waiting writes, oldest first. One pool thread at a time drains them, so
// writes keep their order and a long queue holds no more than one thread
// (the pool's others stay free for reading pictures).
std::mutex queueLock;
std::condition_variable queueChanged;
std::deque<Job> waiting;
// Writes that ended and whose done has not run yet, oldest first.
std::deque<Job> ended;
bool draining = false;
int unfinished = 0;  // started and not yet done, on the event-loop thread only

// Runs the done of every ended write, in the order the writes were asked
// for. Called from the event loop after each write, and by waitForWrites.
void deliverEnded() {
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> lock(queueLock);
      if (ended.empty()) return;
      job = std::move(ended.front());
      ended.pop_front();
    }
    --unfinished;
    if (job.receiver) job.done(job.ok, job.error);
  }
}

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
    job.ok = job.write(&job.error);
    job.write = nullptr;  // the picture it held goes now, not when done runs
    {
      std::lock_guard<std::mutex> lock(queueLock);
      ended.push_back(std::move(job));
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), deliverEnded, Qt::QueuedConnection);
  }
}

}  // namespace

void start(QObject* context, std::function<bool(QString* error)> write,
           std::function<void(bool ok, const QString& error)> done) {
  ++unfinished;
  bool startDrain = false;
  {
    std::lock_guard<std::mutex> lock(queueLock);
    waiting.push_back({QPointer<QObject>(context), std::move(write), std::move(done), false, QString()});
    startDrain = !draining;
    draining = true;
  }
  // The global pool, because the application waits for it when it quits: a
  // write in progress always ends with its file complete or untouched.
  if (startDrain) QThreadPool::globalInstance()->start(drain);
}

bool busy() { return unfinished > 0; }

void waitForWrites() {
  {
    std::unique_lock<std::mutex> lock(queueLock);
    queueChanged.wait(lock, [] { return !draining; });
  }
  deliverEnded();
}

}  // namespace DocumentWrites
