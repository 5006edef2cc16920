// The window system the program asks Qt for, from the session's environment.
#include <gtest/gtest.h>

#include "platform/DisplayPlatform.h"

namespace {

struct Case {
  const char* what;
  DisplayPlatform::Environment environment;
  QByteArray platform;
};

}  // namespace

TEST(DisplayPlatform, RunsOnXWhereverAnXServerIsReachable) {
  const Case cases[] = {
      {"Wayland session with Xwayland", {"", ":1", "wayland-0", "wayland"}, "xcb"},
      {"Wayland socket and Xwayland, no session type", {"", ":1", "wayland-0", ""}, "xcb"},
      {"X session", {"", ":0", "", "x11"}, "xcb"},
      {"Wayland without an X server", {"", "", "wayland-0", "wayland"}, "wayland"},
      {"Wayland socket alone", {"", "", "wayland-1", ""}, "wayland"},
      {"Wayland session type alone", {"", "", "", "wayland"}, "wayland"},
      {"the user's choice wins over X", {"wayland", ":1", "wayland-0", "wayland"}, ""},
      {"the user's choice wins over Wayland", {"offscreen", "", "wayland-0", "wayland"}, ""},
      {"no window system: Qt's own message", {"", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayPlatform::choose(c.environment), c.platform) << c.what;
    // What the application object will then run on: the user's choice, or ours.
    EXPECT_EQ(DisplayPlatform::expected(c.environment),
              c.environment.qpaPlatform.isEmpty() ? c.platform : c.environment.qpaPlatform)
        << c.what;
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
