#pragma once
// KeyState: which keys are held right now, for code that asks "is Shift
// down?" at the moment it handles a mouse press or a timer tick (Qt has no
// asynchronous key state query). An application event filter follows the
// key presses and releases of every window; the modifiers carried by mouse
// and key events correct Shift and Control when a press was missed (for
// example while another application had the focus). Leaving the
// application releases everything.
//
// A release ends what the press of the same physical key began, whatever
// Shift or AltGr did in between: the press of "<" (Shift and ",") may come
// back as the release of "," once Shift is up. Presses and releases are
// paired by the key's native scan code (the X key code). An event without
// one (synthetic events, platforms that give none) can only be paired by
// its Qt key: the key a release names is let go of.

#include <Qt>

namespace KeyState {

// Installs the event filter on the application (once; later calls do
// nothing). Needs a QCoreApplication.
void install();

// True while the key (a Qt::Key value) is held.
bool isHeld(int key);
inline bool shift() { return isHeld(Qt::Key_Shift); }
inline bool control() { return isHeld(Qt::Key_Control); }

// Sets a key's state by hand (tests, synthetic input). Letting go of a key
// ends every press that holds it.
void setHeld(int key, bool held);
void releaseAll();

}  // namespace KeyState
