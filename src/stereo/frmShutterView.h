#pragma once
// frmShutterView ("Shutter Glasses Viewer"): a stereo pair row-interlaced
// into one picture `p` (even rows from the right picture, odd rows from the
// left) and shown full screen by frmShuttleDisplay for shutter glasses. The
// program does no timing: presenting the rows to each eye is the display's
// and the glasses' business.

#include "stereo/StereoPairViewer.h"

class frmShuttleDisplay : public FullScreenPicture {
  Q_OBJECT
public:
  static frmShuttleDisplay* instance();
  static frmShuttleDisplay* existing();
  ~frmShuttleDisplay() override;

private:
  frmShuttleDisplay();
};

class frmShutterView : public StereoPairViewer {
  Q_OBJECT
public:
  static frmShutterView* instance();
  static frmShutterView* existing();
  ~frmShutterView() override;

  Picture p;  // the interlaced picture, made by Display

  void PushButton4_Action() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  frmShutterView();
};
