// The window system the program asks Qt for, from the session's environment.
#include <gtest/gtest.h>

#include "platform/DisplayPlatform.h"

namespace {

// The rule: a QT_QPA_PLATFORM the user set wins and the program asks for
// nothing; else an X server that can be reached (DISPLAY) gives X; else a
// Wayland socket, or a Wayland session, gives Wayland; else nothing is
// asked for and Qt's default stands (empty).
struct Case {
  const char* what;
  DisplayPlatform::Environment environment;  // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE
  QByteArray chosen;                         // what the program asks for
  QByteArray runsOn;                         // what the application object then takes
};

}  // namespace

TEST(DisplayPlatform, RunsOnXWhereverAnXServerIsReachable) {
  const Case cases[] = {
      {"Wayland session with Xwayland", {"", ":1", "wayland-0", "wayland"}, "xcb", "xcb"},
      {"Wayland socket and Xwayland, no session type", {"", ":1", "wayland-0", ""}, "xcb", "xcb"},
      {"X session", {"", ":0", "", "x11"}, "xcb", "xcb"},
      {"X server, no session type", {"", ":0", "", ""}, "xcb", "xcb"},
      {"X server in a session said to be Wayland", {"", ":0", "", "wayland"}, "xcb", "xcb"},
      {"Wayland without an X server", {"", "", "wayland-0", "wayland"}, "wayland", "wayland"},
      {"Wayland socket alone", {"", "", "wayland-1", ""}, "wayland", "wayland"},
      {"Wayland socket in a session said to be X", {"", "", "wayland-0", "x11"}, "wayland", "wayland"},
      {"Wayland session type alone", {"", "", "", "wayland"}, "wayland", "wayland"},
      {"X session type without DISPLAY", {"", "", "", "x11"}, "", ""},
      {"a text console", {"", "", "", "tty"}, "", ""},
      {"no window system: Qt's own message", {"", "", "", ""}, "", ""},
      {"the user's Wayland wins over X", {"wayland", ":1", "wayland-0", "wayland"}, "", "wayland"},
      {"the user's offscreen wins over Wayland", {"offscreen", "", "wayland-0", "wayland"}, "", "offscreen"},
      {"the user's X wins over Wayland", {"xcb", "", "wayland-0", "wayland"}, "", "xcb"},
      {"the user's choice with nothing else", {"vnc", "", "", ""}, "", "vnc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayPlatform::choose(c.environment), c.chosen) << c.what;
    EXPECT_EQ(DisplayPlatform::expected(c.environment), c.runsOn) << c.what;
  }
}

// The choice holds while the application is built, and is taken back after,
// so the programs it starts choose for themselves; the user's own setting
// stays.
TEST(DisplayPlatform, ChoiceLastsUntilTheApplicationIsBuilt) {
  const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY")};
  qunsetenv("QT_QPA_PLATFORM");
  qputenv("DISPLAY", ":7");
  DisplayPlatform::chooseBeforeApplication();
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
  DisplayPlatform::forgetChoice();
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

  qputenv("QT_QPA_PLATFORM", "offscreen");
  DisplayPlatform::chooseBeforeApplication();
  DisplayPlatform::forgetChoice();
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");

  const auto restore = [](const char* name, const QByteArray& value) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  };
  restore("QT_QPA_PLATFORM", saved[0]);
  restore("DISPLAY", saved[1]);
}
