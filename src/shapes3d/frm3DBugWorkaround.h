#pragma once
// frm3DBugWorkaround: a window that is never shown. It holds one 3D view
// from start-up until the palette closes it before quitting, so that at
// least one 3D view exists while the 3D windows open and close. It has no
// behaviour of its own; closing it releases it and its view.

#include <QWidget>

#include "platform/3d/Ozi3DSpace.h"

class frm3DBugWorkaround : public QWidget {
  Q_OBJECT
public:
  // The window, created (invisible) on first use.
  static frm3DBugWorkaround* instance();
  // Null while none exists.
  static frm3DBugWorkaround* existing();

  ~frm3DBugWorkaround() override;

  Ozi3DSpace* Ozi3DSpace1 = nullptr;

private:
  frm3DBugWorkaround();
};
