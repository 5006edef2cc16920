/*
 * Brings the picture window back resized before the preview is shown, then leaves the document as
 * changed: savable, with nothing left to apply.
 */
#include "picture/Return3DApply.h"

#include "palette/Window1.h"
#include "picture/Dialog1.h"

void showPictureAfter3DApply(Window1& palette, QPoint place) {
  palette.didDrag = false;
  Dialog1* picture = Dialog1::instance();
  picture->move(place);
  picture->SizeToPicture();
  picture->showAfter3DPreview();
  palette.PushButton1->setText("Convert");
  picture->setModified(true);
  palette.CanSave = true;
  palette.CanApply = false;
}
