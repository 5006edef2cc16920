#pragma once
// Qt's connection to the X server, for what Qt does not tell of it (the
// keyboard's state, the window manager's hold on a window).

#include <xcb/xcb.h>

namespace XServer {

// Null where the program runs on no X server (offscreen, Wayland).
xcb_connection_t* connection();

}  // namespace XServer
