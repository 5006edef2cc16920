#pragma once
// frmDualView ("Dual Monitor Viewer"): a stereo pair shown full screen on
// two displays, the left picture on the main display (Projector1) and the
// right one on the second display (Projector2). A click on either display
// ends the show; closing the viewer closes both displays.

#include "stereo/StereoPairViewer.h"

class Projector1 : public FullScreenPicture {
  Q_OBJECT
public:
  static Projector1* instance();
  static Projector1* existing();
  ~Projector1() override;

private:
  Projector1();
};

class Projector2 : public FullScreenPicture {
  Q_OBJECT
public:
  static Projector2* instance();
  static Projector2* existing();
  ~Projector2() override;

private:
  Projector2();
};

class frmDualView : public StereoPairViewer {
  Q_OBJECT
public:
  static frmDualView* instance();
  static frmDualView* existing();
  ~frmDualView() override;

  void PushButton4_Action() override;
  // Closes both display windows, the other one first.
  static void EndShow();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  frmDualView();
};
