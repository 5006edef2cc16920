#pragma once
// frmPictDisplay ("Picture"): shows Module1::globalPicture at its full size
// in a window of exactly that size, 5 pixels right of the palette and 10
// below its top. The stereo settings show a loaded second frame or depth map
// here and close the window when they clear it. One instance, created by the
// first instance() call; closing it destroys it.

#include <QWidget>

#include "platform/Picture.h"

class frmPictDisplay : public QWidget {
  Q_OBJECT
public:
  static frmPictDisplay* instance();
  static frmPictDisplay* existing();
  ~frmPictDisplay() override;

  // Takes the picture now in Module1::globalPicture (the window keeps that
  // copy), sizes the window to it and places it beside the palette. Does
  // nothing while Module1::globalPicture is empty.
  void pictUpdate();
  void Event_Open();
  void Close();

  // The picture shown (null before the first picture).
  const Picture& Backdrop() const { return backdrop_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  frmPictDisplay();
  Picture backdrop_;
};
