#pragma once
// Mouse events of the framework's controls that take a handler with a result.
// A mouse-down handler answers whether the control takes the mouse; only then
// does the matching mouse-up reach its handler. Positions are in the
// control's own coordinates.
#include <QEnterEvent>
#include <QMouseEvent>
#include <functional>

namespace Widgets {

struct MouseHooks {
  std::function<bool(int x, int y)> onMouseDown;
  std::function<void(int x, int y)> onMouseUp;
  std::function<void()> onMouseEnter;

  // Each returns whether a hook took the event.
  bool pressed(QMouseEvent* event) {
    tookMouse_ = false;
    if (!onMouseDown || event->button() != Qt::LeftButton) return false;
    const QPoint at = event->position().toPoint();
    tookMouse_ = onMouseDown(at.x(), at.y());
    return true;
  }
  bool released(QMouseEvent* event) {
    if (!tookMouse_ || event->button() != Qt::LeftButton) return false;
    tookMouse_ = false;
    const QPoint at = event->position().toPoint();
    if (onMouseUp) onMouseUp(at.x(), at.y());
    return true;
  }
  void entered() {
    if (onMouseEnter) onMouseEnter();
  }

private:
  bool tookMouse_ = false;
};

}  // namespace Widgets
