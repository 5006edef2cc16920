#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QSet>

namespace {

QSet<int> heldKeys;

void followModifiers(Qt::KeyboardModifiers modifiers) {
  KeyState::setHeld(Qt::Key_Shift, modifiers & Qt::ShiftModifier);
  KeyState::setHeld(Qt::Key_Control, modifiers & Qt::ControlModifier);
}

class KeyStateFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
          const bool pressed = event->type() == QEvent::KeyPress;
          // A modifier's own event reports the modifier state before it.
          if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control) followModifiers(key->modifiers());
          KeyState::setHeld(key->key(), pressed);
        }
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        followModifiers(static_cast<QInputEvent*>(event)->modifiers());
        break;
      case QEvent::ApplicationDeactivate:
        KeyState::releaseAll();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

KeyStateFilter* theFilter = nullptr;

}  // namespace

namespace KeyState {

void install() {
  if (theFilter || !QCoreApplication::instance()) return;
  theFilter = new KeyStateFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(theFilter);
}

bool isHeld(int key) { return heldKeys.contains(key); }

void setHeld(int key, bool held) {
  if (held)
    heldKeys.insert(key);
  else
    heldKeys.remove(key);
}

void releaseAll() { heldKeys.clear(); }

}  // namespace KeyState
