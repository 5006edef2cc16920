// The File menu's "Import from iPhoto": the import window, shown modally;
// it opens the chosen picture itself.

#include "iphoto/frmiPhoto.h"
#include "palette/Window1.h"

void Window1::_mnuiPhoto_Action() { frmiPhoto::instance()->ShowModal(); }
