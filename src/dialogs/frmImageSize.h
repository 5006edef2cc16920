#pragma once
// frmImageSize ("Image Size"): the modal dialog that scales the document
// picture to a typed width and height. It can keep the two in proportion
// while the user types, shows the memory estimate of the typed size beside
// that of the picture, and on OK stores the old picture as the undo copy,
// scales the document and fits the picture window to it. One instance,
// created afresh for every showing; closing it destroys it.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

class frmImageSize : public QDialog {
  Q_OBJECT
public:
  static frmImageSize* instance();
  static frmImageSize* existing();
  ~frmImageSize() override;

  // Shows the dialog and returns once it has closed.
  void ShowModal();

  QGroupBox* GroupBox1;      // its caption is the memory estimate
  QLabel *StaticText1, *StaticText2;
  QLineEdit* EditField1;     // width
  QLineEdit* EditField2;     // height
  QCheckBox* CheckBox1;      // "Constrain Proportions"
  QPushButton* PushButton1;  // "Close"
  QPushButton* PushButton2;  // "OK"

  // The picture as it was when the dialog opened.
  double myRatio = 1;
  int myWidth = 0;
  int myHeight = 0;
  qint64 myMemory = 0;
  bool isMine = false;       // one field's handler is writing the other

  void Event_Open();
  void EditField1_TextChange();
  void EditField2_TextChange();
  void CheckBox1_Action();
  void PushButton1_Action();
  void PushButton2_Action();
  void DisplayMemory();

  // Tests: when set, ShowModal calls this with the open dialog instead of
  // running it modally; a dialog still open afterwards is closed.
  static inline std::function<void(frmImageSize*)> modalHook;

protected:
  frmImageSize();
  void done(int result) override;

private:
  void createControls();
  bool closed_ = false;
};
