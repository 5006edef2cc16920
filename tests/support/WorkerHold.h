#pragma once
// Holds background work where a test wants it, in place of a clock: a
// worker that enters the hold (from a test hook) waits there until the test
// releases it (a new hold starts held), so the test can see the call that started the work return,
// the event loop turn and the state in between, on any machine.
//
// A hold never turns into a hang. Work that enters it on the interface
// thread (it was never sent to a worker) is counted and goes straight on,
// and the test fails on what it then sees. A worker still held after a
// generous limit (the interface thread waiting for it) goes on too, and
// says so. Leaving scope releases the hold and waits for the workers inside
// it and for the application's pool; a test unsets its hook after that (a
// scope guard declared before the hold), when no worker can be reading it.
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/TestSupport.h"

class WorkerHold {
public:
  WorkerHold() = default;
  WorkerHold(const WorkerHold&) = delete;
  WorkerHold& operator=(const WorkerHold&) = delete;
  ~WorkerHold() {
    release();
    // Work on the pool that has yet to reach its hook would find the hold
    // gone; the hooks are unset after this.
    QThreadPool::globalInstance()->waitForDone();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return inside_ == 0; });
  }

  // Called by the work (on whatever thread it runs).
  void enter() {
    std::unique_lock lock(mutex_);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
      ++enteredOnInterfaceThread_;
      return;
    }
    ++entered_;
    ++inside_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; })) ++heldTooLong_;
    --inside_;
    changed_.notify_all();
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  // Holds again, for the next work to enter, with the counts started anew.
  void hold() {
    std::lock_guard lock(mutex_);
    released_ = false;
    entered_ = enteredOnInterfaceThread_ = heldTooLong_ = 0;
  }

  // Turns the event loop (the work may start from it) until count workers
  // have entered; false after the usual generous limit, or at once when
  // the work entered on the interface thread instead.
  bool waitUntilEntered(int count) {
    TestSupport::waitUntil([this, count] { return entered() >= count || enteredOnInterfaceThread() > 0; });
    return entered() >= count;
  }

  int entered() const {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  int enteredOnInterfaceThread() const {
    std::lock_guard lock(mutex_);
    return enteredOnInterfaceThread_;
  }
  int heldTooLong() const {
    std::lock_guard lock(mutex_);
    return heldTooLong_;
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int entered_ = 0, inside_ = 0, enteredOnInterfaceThread_ = 0, heldTooLong_ = 0;
};
