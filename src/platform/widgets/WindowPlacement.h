#pragma once
// Placing a top-level window by its content: the program's windows read
// their places from the content (geometry()), while a window manager puts a
// frame with a title bar around it. The frame is known only once the window
// manager has framed the window, after it is shown; until then Qt places the
// content itself, so a window put at the screen's top edge would have its
// title bar above the screen, out of reach of the mouse.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace WindowPlacement {

// Where the frame's top-left corner goes so that the content's left edge
// stands at contentLeft and the whole frame lies on the available screen
// area: the frame moves right or down as far as it must (the content's left
// edge follows only when the frame would otherwise leave the screen).
// frame is the frame's rectangle now, margins the frame's thickness around
// the content.
QPoint frameTopLeft(int contentLeft, const QRect& frame, const QMargins& margins, const QRect& available);

// Puts window's content left edge at contentLeft at once, and once the
// window manager has framed the window moves the frame wholly onto the
// screen (frameTopLeft). Call it while the window is shown or being shown.
void placeByContentLeft(QWidget* window, int contentLeft);

}  // namespace WindowPlacement
