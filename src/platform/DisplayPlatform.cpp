#include "platform/DisplayPlatform.h"

#include <cstdio>

#include <QtGlobal>

namespace DisplayPlatform {

namespace {
bool chosen = false;
}

Environment current() {
  return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE")};
}

QByteArray choose(const Environment& environment) {
  if (!environment.qpaPlatform.isEmpty()) return {};
  if (!environment.display.isEmpty()) return "xcb";
  // Qt, left to itself, would try X without DISPLAY and give up.
  if (!environment.waylandDisplay.isEmpty() || environment.sessionType == "wayland") return "wayland";
  return {};
}

QByteArray expected(const Environment& environment) {
  return environment.qpaPlatform.isEmpty() ? choose(environment) : environment.qpaPlatform;
}

void chooseBeforeApplication() {
  const QByteArray platform = choose(current());
  if (platform.isEmpty()) return;
  // Qt reads its platform from the environment while the application is
  // built; forgetChoice() takes it back out.
  qputenv("QT_QPA_PLATFORM", platform);
  chosen = true;
  if (platform == "wayland") std::fprintf(stderr, "%s\n", kWaylandNotice);
}

void forgetChoice() {
  if (!chosen) return;
  qunsetenv("QT_QPA_PLATFORM");
  chosen = false;
}

}  // namespace DisplayPlatform
