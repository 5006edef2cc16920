#pragma once
// The X server's own view of the keyboard, for the program's windows on
// Qt's xcb platform. Elsewhere (offscreen, Wayland) there is none.

#include <optional>
#include <xcb/xcb.h>

namespace XKeyboard {

// Whether the X server has the key (a Qt::Key value) down now: any key code
// that carries one of its key symbols on the keyboard's map. Asks the
// server (QueryKeymap) once per pass of the event loop. Nothing when there
// is no X server or the map names no key code for the key.
std::optional<bool> isDown(int key);

}  // namespace XKeyboard
