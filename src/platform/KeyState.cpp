#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <utility>

#include "platform/XKeyboard.h"

namespace {

// Keys held by a physical key, by its native scan code: the Qt key its
// press gave.
QHash<quint32, int> pressedByCode;
// Keys held with no scan code to pair them by: by hand, from the modifiers
// of events, or pressed without one.
QSet<int> heldWithoutCode;
// Presses seen of each Qt key, for Poll.
QHash<int, quint64> pressCount;

KeyState::Changes* theChanges = nullptr;

void tellChanges() {
  if (theChanges) emit theChanges->mayHaveChanged();
}

void press(quint32 code, int key) {
  if (!code) {
    heldWithoutCode.insert(key);
    return;
  }
  // One physical key cannot be down twice: the press of a key whose release
  // never arrived ends what the last press began.
  pressedByCode.insert(code, key);
}

void release(quint32 code, int key) {
  if (!code) {
    KeyState::setHeld(key, false);
    return;
  }
  // The filter sees a key event once for each widget it propagates to, so
  // a release must do nothing more the second time: a release whose press
  // was not seen (it began while another application had the focus, or
  // came without a scan code) ends only what no physical key holds.
  if (!pressedByCode.remove(code)) heldWithoutCode.remove(key);
}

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
          // A modifier's own event reports the modifier state before it.
          if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control) followModifiers(key->modifiers());
          if (event->type() == QEvent::KeyPress) {
            press(key->nativeScanCode(), key->key());
            ++pressCount[key->key()];
          } else
            release(key->nativeScanCode(), key->key());
          tellChanges();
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
      // Keys pressed or let go of while another application had the
      // keyboard show now (on an X server, whose keymap isHeld reads).
      case QEvent::ApplicationActivate:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
        tellChanges();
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
  changes();
  if (theFilter || !QCoreApplication::instance()) return;
  theFilter = new KeyStateFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(theFilter);
}

Changes* changes() {
  if (!theChanges && QCoreApplication::instance()) {
    theChanges = new Changes(QCoreApplication::instance());
    QObject::connect(theChanges, &QObject::destroyed, [] { theChanges = nullptr; });
  }
  return theChanges;
}

bool isHeld(int key) {
  if (const std::optional<bool> down = XKeyboard::isDown(key)) return *down;
  if (heldWithoutCode.contains(key)) return true;
  for (const int held : std::as_const(pressedByCode))
    if (held == key) return true;
  return false;
}

void setHeld(int key, bool held) {
  if (held) {
    if (!isHeld(key)) {
      heldWithoutCode.insert(key);
      tellChanges();
    }
    return;
  }
  const bool wasHeld = heldWithoutCode.remove(key);
  if (pressedByCode.removeIf([key](QHash<quint32, int>::iterator entry) { return entry.value() == key; }) || wasHeld)
    tellChanges();
}

void releaseAll() {
  if (pressedByCode.isEmpty() && heldWithoutCode.isEmpty()) return;
  pressedByCode.clear();
  heldWithoutCode.clear();
  tellChanges();
}

Poll::Poll(int key) : key_(key), pressesSeen_(pressCount.value(key)) {}

bool Poll::heldOrPressed() {
  const quint64 presses = pressCount.value(key_);
  const bool pressed = presses != pressesSeen_;
  pressesSeen_ = presses;
  return isHeld(key_) || pressed;
}

void Poll::forget() { pressesSeen_ = pressCount.value(key_); }

}  // namespace KeyState
