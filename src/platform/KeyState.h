#pragma once
// KeyState: which keys are held right now, whatever window is in front, for
// code that asks "is Shift down?" at the moment it handles a mouse press or
// a timer tick (Qt has no asynchronous key state query).
//
// On an X server the answer is the server's: its keymap, the physical state
// of every key (QueryKeymap), asked once per pass of the event loop, the
// first time a key is asked about; the rest of the pass reuses the answer.
// A Qt key is held when any key code that carries its key symbol on the
// keyboard's map is down. Nothing rebuilt from events can then go wrong: a
// release sent to no window of ours (the window was unmapped in between),
// a press made while another application had the focus, a focus change.
//
// Where there is no X server (offscreen, Wayland), and for a key the X
// keyboard map does not name, an application event filter follows the key
// presses and releases of every window; the modifiers carried by mouse and
// key events correct Shift and Control when a press was missed. Leaving
// the application releases everything. A release ends what the press of the
// same physical key began, whatever Shift or AltGr did in between: the
// press of "<" (Shift and ",") may come back as the release of "," once
// Shift is up. Presses and releases are paired by the key's native scan
// code (the X key code). An event without one (synthetic events, platforms
// that give none) can only be paired by its Qt key: the key a release names
// is let go of. Auto-repeat's presses and releases of a held key change
// nothing.

#include <QObject>
#include <Qt>
#include <QtGlobal>

namespace KeyState {

// Told each time the held keys may have changed: a key pressed or released
// in one of the program's windows (once for each widget the event reaches),
// the application or one of its windows taking or losing the keyboard, a
// key set by hand. Code that follows a key (a cursor) reads isHeld then, at
// the next pass of the event loop, rather than asking on a timer.
class Changes : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
signals:
  void mayHaveChanged();
};
// The one notifier (made on first use, with the application as its parent;
// install() makes it). Needs a QCoreApplication.
Changes* changes();

// Installs the event filter on the application (once; later calls do
// nothing). Needs a QCoreApplication.
void install();

// True while the key (a Qt::Key value) is held.
bool isHeld(int key);
inline bool shift() { return isHeld(Qt::Key_Shift); }
inline bool control() { return isHeld(Qt::Key_Control); }

// Sets a key's state by hand (tests, synthetic input) where events are
// followed. Letting go of a key ends every press that holds it.
void setHeld(int key, bool held);
void releaseAll();

// One key as a timer that polls it sees it: held at the tick, or pressed in
// one of the program's windows since the previous tick. A press and release
// typed between two ticks (a fast typist, a busy machine, a key sent by a
// tool) is seen all the same, once.
class Poll {
public:
  explicit Poll(int key);
  // Held now, or pressed since the last call (or since forget).
  bool heldOrPressed();
  // Presses seen so far no longer count.
  void forget();

private:
  int key_;
  quint64 pressesSeen_;
};

}  // namespace KeyState
