#pragma once
// The end of a 3D window's Apply, shared by the shape, deform and flag
// windows: the picture window comes back in the 3D window's place, sized to
// the new document (Dialog1::SizeToPicture), showing it as changed, and the
// palette's Convert button is back.
#include <QPoint>

class Window1;

void showPictureAfter3DApply(Window1& palette, QPoint place);
