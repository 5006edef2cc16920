#include "platform/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace WindowPlacement {

namespace {

// The window manager frames a new window within a few event-loop turns;
// a desktop without one never does, and then the content's place stands.
constexpr int kFramePollMs = 10;
constexpr int kFramePolls = 100;

QRect availableArea(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void settleWhenFramed(QPointer<QWidget> window, int contentLeft, int pollsLeft) {
  if (!window || !window->isVisible()) return;
  QWindow* handle = window->windowHandle();
  const QMargins margins = handle ? handle->frameMargins() : QMargins();
  if (margins.isNull() && pollsLeft > 0) {
    QTimer::singleShot(kFramePollMs, window, [window, contentLeft, pollsLeft] {
      settleWhenFramed(window, contentLeft, pollsLeft - 1);
    });
    return;
  }
  const QRect available = availableArea(window);
  if (available.isEmpty()) return;
  const QPoint target = frameTopLeft(contentLeft, window->frameGeometry(), margins, available);
  if (target != window->frameGeometry().topLeft()) window->move(target);
}

}  // namespace

QPoint frameTopLeft(int contentLeft, const QRect& frame, const QMargins& margins, const QRect& available) {
  int left = contentLeft - margins.left();
  left = std::min(left, available.right() + 1 - frame.width());
  left = std::max(left, available.left());
  int top = std::min(frame.top(), available.bottom() + 1 - frame.height());
  top = std::max(top, available.top());
  return QPoint(left, top);
}

void placeByContentLeft(QWidget* window, int contentLeft) {
  // A size just given to a window with a fixed-size layout (a palette
  // narrowed as it opens) reaches the window only when the layout runs,
  // later in the event loop; the frame must be kept on the screen at the
  // size it is about to have. A desktop that reports the frame at once
  // (no window manager) would otherwise push a window still at its old,
  // wider size against the screen's left edge.
  if (QLayout* layout = window->layout()) layout->activate();
  const QRect content = window->geometry();
  // Before the frame is known Qt places the content itself.
  window->setGeometry(QRect(QPoint(contentLeft, content.top()), content.size()));
  settleWhenFramed(window, contentLeft, kFramePolls);
}

}  // namespace WindowPlacement
