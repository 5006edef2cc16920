#pragma once
// A call made once, at the next pass of the event loop, however often it was
// asked for before then. State that follows other state (a button's enabled
// state, a cursor) is recomputed this way when what it reads changes, so
// that nothing runs while nothing changes, where a repeating timer would
// wake the program every few milliseconds to ask again.
//
// The call is a posted event: it runs within the pass that handles the
// events posted before it (QCoreApplication::sendPostedEvents), not after
// the window system's events or timers of a busy pass. Deleting the object
// drops a call not made yet.

#include <QObject>
#include <functional>

class NextPassCall : public QObject {
public:
  NextPassCall(QObject* parent, std::function<void()> action);

  // Posts the call unless one is waiting already.
  void request();
  // A call is waiting.
  bool pending() const { return pending_; }

private:
  std::function<void()> action_;
  bool pending_ = false;
};
