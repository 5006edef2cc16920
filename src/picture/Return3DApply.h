#pragma once
// The end of a 3D window's Apply, shared by the shape, deform and flag
// windows: the picture window comes back in the 3D window's place, at the
// view's size plus the scroll band (also its largest size), showing the new
// document as changed, and the palette's Convert button is back.
#include <QPoint>
#include <QSize>

class Window1;

void showPictureAfter3DApply(Window1& palette, QPoint place, QSize viewSize);
