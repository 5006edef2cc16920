// The selection tools on the picture canvas: "Rectangular" and "Lasso"
// (drag gestures) and "Line Lasso" (a click polygon finished from the
// keyboard). The tool in force is read from the palette's sticky buttons at
// each event: "Line Lasso" wins over "Rectangular", which wins over "Lasso".
// Held keys (Shift, Control, L) are read from KeyState at the mouse-down.

#include "app/Module1.h"
#include "app/Resources.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/KeyState.h"

namespace {

Window1* paletteWindow() { return Window1::instance(); }

void setLineToolIcon(bool drawing) {
  paletteWindow()->BevelButton4->setIconPicture(drawing ? Resources::LineToolDownPict() : Resources::LineToolPict());
}

}  // namespace

bool Dialog1::lineToolChosen() const { return paletteWindow()->BevelButton4->Value(); }

bool Dialog1::rectangleChosen() const { return paletteWindow()->BevelButton2->Value(); }

bool Dialog1::Canvas1_MouseDown(int x, int y) {
  Window1* w = paletteWindow();
  if (w->RadioIndex == 8 || w->RadioIndex == 13) return false;
  if (w->ThreadIsRunning) return false;
  myRadioIndex = w->RadioIndex;
  const bool lineTool = lineToolChosen();

  if (lineTool && Module1::LineToolMode > 0) {
    if (SelectionCount >= 0 && SelectionCount < selections.size()) {
      selections[SelectionCount].PolyPoints.append(QPoint(x, y));
      DrawMyRect();
    }
    w->GroupBox2->setEnabled(false);
    return false;
  }

  // Start rule: Shift or Control with a live selection adds a polygon
  // (adding with Shift, cutting out with Control alone); otherwise a new
  // selection starts, and Control alone then starts nothing.
  const bool shift = KeyState::shift();
  const bool control = KeyState::control();
  if ((shift || control) && w->didDrag) {
    selections.append(SelectionClass(shift, QPolygon()));
    SelectionCount = selections.size() - 1;
  } else {
    selections = Selection{SelectionClass(true, QPolygon())};
    SelectionCount = 0;
    if (!lineTool) startPict = w->OPict;
    w->didDrag = false;
    if (control) return false;
  }

  selections[SelectionCount].PolyPoints.append(QPoint(x, y));
  DrawPict();
  if (lineTool) startPict = w->OPict;
  if (!lineTool && SelectionCount == 0) DrawMask();
  oldx = StartX = x;
  oldy = StartY = y;
  MinX = MinY = 32000;
  MaxX = MaxY = 0;
  if (!lineTool) return true;

  if (SelectionCount == 0) DrawMask();
  if (KeyState::isHeld(Qt::Key_L)) {
    Module1::LineToolMode = 1;
  } else {
    Module1::LineToolMode = 2;
    selections[SelectionCount].PolyPoints.append(QPoint(x, y));  // the rubber-band point
  }
  setLineToolIcon(true);
  if (SelectionCount > 0) DrawMyRect();
  w->GroupBox2->setEnabled(false);
  return false;
}

void Dialog1::Canvas1_MouseDrag(int x, int y) {
  Window1* w = paletteWindow();
  if (w->ThreadIsRunning) return;
  // The reported position is compared before clamping, so while the
  // pointer stays off the canvas every event records the edge point again.
  if (x == oldx && y == oldy) return;
  if (SelectionCount < 0 || SelectionCount >= selections.size()) return;
  w->didDrag = true;
  x = std::clamp(x, 0, Canvas1->width());
  y = std::clamp(y, 0, Canvas1->height());

  QPolygon& points = selections[SelectionCount].PolyPoints;
  if (rectangleChosen()) {
    if (points.size() > 1) points.remove(points.size() - 3, 3);
    const QPoint start = points.first();
    points << QPoint(start.x(), y) << QPoint(x, y) << QPoint(x, start.y());
  } else {
    points.append(QPoint(x, y));
  }
  oldx = x;
  oldy = y;
  DrawMyRect();
}

void Dialog1::Canvas1_MouseUp(int, int) {
  Window1* w = paletteWindow();
  if (w->ThreadIsRunning) return;
  w->CanApply = w->didDrag;
  setMaxMin();
  if (w->didDrag) {
    CreateLassoPict();
  } else {
    LassoPict = QImage();
    pictureMask = Picture();
  }
}

void Dialog1::Canvas1_MouseMove(int x, int y) {
  if (Module1::LineToolMode != 2) return;
  if (SelectionCount < 0 || SelectionCount >= selections.size()) return;
  QPolygon& points = selections[SelectionCount].PolyPoints;
  if (points.isEmpty() || points.last() == QPoint(x, y)) return;
  points.last() = QPoint(x, y);
  DrawMyRect();
}

void Dialog1::FinalizeLineTool() {
  Window1* w = paletteWindow();
  Module1::LineToolMode = 0;
  setLineToolIcon(false);
  if (SelectionCount >= 0 && SelectionCount < selections.size() &&
      selections[SelectionCount].PolyPoints.size() >= 2) {
    w->didDrag = true;
    w->CanApply = true;
    setMaxMin();
    CreateLassoPict();
  }
  w->GroupBox2->setEnabled(true);
}
