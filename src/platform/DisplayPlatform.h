#pragma once
// The window system the program runs on. Wayland gives a client no say over
// where its windows go, and the program places its windows (the palette at
// the left, the picture window beside it, the 3D windows over the picture
// window). So where an X server can be reached (DISPLAY set: Xwayland on a
// Wayland session) the program runs on X; a QT_QPA_PLATFORM the user set
// still wins. With no X server at all it runs on Wayland, and says once on
// standard error that the desktop places its windows there.

#include <QByteArray>

namespace DisplayPlatform {

// What the environment holds.
struct Environment {
  QByteArray qpaPlatform;     // QT_QPA_PLATFORM
  QByteArray display;         // DISPLAY
  QByteArray waylandDisplay;  // WAYLAND_DISPLAY
  QByteArray sessionType;     // XDG_SESSION_TYPE
};

// This process's environment.
Environment current();

// The Qt platform to run on ("xcb" or "wayland"), or empty to leave it to
// the user's setting or to Qt.
QByteArray choose(const Environment& environment);

// The platform Qt's application object will take, before it is built: the
// user's QT_QPA_PLATFORM, else choose()'s (empty: Qt's default). Qt's
// -platform option, where given, comes before either.
QByteArray expected(const Environment& environment);

// Says where the program runs when the desktop places its windows.
inline constexpr const char* kWaylandNotice =
    "Voxtrope runs on Wayland (no X server is reachable): the desktop places its windows.";

// Call before the QApplication is built: makes it run on the platform
// choose() gives for this process's environment, with the notice on
// standard error for Wayland.
void chooseBeforeApplication();

// Call once the QApplication is built: programs the application starts
// (the browser for the help, a PDF reader) choose their own platform again.
void forgetChoice();

}  // namespace DisplayPlatform
