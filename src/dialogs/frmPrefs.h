#pragma once
// frmPrefs ("Preferences"): chooses where the undo and revert copies are
// kept (the slider, from "Speed", both in memory, to "Memory", both in
// temporary files) and switches the keeping of either off. "Save" moves the
// stored copies, writes the "Prefs" section and puts the choice into effect
// (StoredCopies); the dialog stays open. One instance, created on first use;
// closing it destroys it.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <functional>

#include "platform/widgets/ProgressBar.h"

class frmPrefs : public QDialog {
  Q_OBJECT
public:
  static frmPrefs* instance();
  static frmPrefs* existing();
  ~frmPrefs() override;

  // Shows the dialog and returns once it has closed.
  void ShowModal();

  QTabWidget* TabPanel1;
  QSlider* Slider1;          // the storage mode, 1..4
  QLabel *StaticText1, *StaticText2;
  QCheckBox* CheckBox1;      // "Disable Undo"
  QCheckBox* CheckBox2;      // "Disable Revert"
  Widgets::ProgressBar* ProgressBar1;
  QPushButton* PushButton1;  // "Save"
  QPushButton* PushButton2;  // "Close"

  void Event_Open();
  void PushButton1_Action();
  void PushButton2_Action();

  // Tests: when set, ShowModal calls this with the open dialog instead of
  // running it modally; a dialog still open afterwards is closed.
  static inline std::function<void(frmPrefs*)> modalHook;
  // Tests: every value the progress bar is given, in order.
  static inline std::function<void(int)> progressHook;

protected:
  frmPrefs();
  void done(int result) override;

private:
  void createControls();
  bool closed_ = false;
};
