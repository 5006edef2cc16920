#include "picture/Return3DApply.h"

#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/PictureWindowLayout.h"

void showPictureAfter3DApply(Window1& palette, QPoint place, QSize viewSize) {
  const QSize size = viewSize + QSize(kScrollBand, kScrollBand);
  palette.didDrag = false;
  Dialog1* picture = Dialog1::instance();
  picture->move(place);
  picture->setMaximumSize(size);
  picture->placeWithinScreen(QRect(picture->geometry().topLeft(), size));
  picture->FitToPicture();
  picture->showAfter3DPreview();
  palette.setConvertCaption("Convert");
  picture->setModified(true);
  palette.CanSave = true;
  palette.CanApply = false;
}
