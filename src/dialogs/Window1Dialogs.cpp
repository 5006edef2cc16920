// The palette's commands that show the picture dialogs modally: Image Size
// and Preferences. Each dialog applies its own result.

#include "app/Module1.h"
#include "dialogs/frmImageSize.h"
#include "dialogs/frmPrefs.h"
#include "palette/Window1.h"

void Window1::_mnuImageSize_Action() {
  // The menu offers it only with a document, no run, no 3D window and not
  // zoomed in (the zoomed view is a doubled copy that Zoom Out would throw
  // away); a shortcut or a late click must not get past that either.
  if (!OpenedPict || OPict.isNull() || ThreadIsRunning || Module1::IsIn3DMode || ZoomedIn) return;
  frmImageSize::instance()->ShowModal();
}

void Window1::_mnuPrefs_Action() { frmPrefs::instance()->ShowModal(); }
