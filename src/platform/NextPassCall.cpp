#include "platform/NextPassCall.h"

NextPassCall::NextPassCall(QObject* parent, std::function<void()> action)
    : QObject(parent), action_(std::move(action)) {}

void NextPassCall::request() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared first: what the action changes may ask for the next call.
        pending_ = false;
        action_();
      },
      Qt::QueuedConnection);
}
