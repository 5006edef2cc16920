#pragma once
// frmNewPict: the modal New Picture dialog. Its "Picture" tab makes a blank
// picture of a typed size in the swatch's colour or copies the clipboard's
// picture; its "Text Picture" tab makes one line of white bold text on
// black. A New hands the picture over in Window1::pNewTemp with
// Window1::newCreateNew true; every other close leaves newCreateNew false.
// What the user typed and chose is kept in the preferences section
// "NewPicture". One instance; closing it destroys it.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>
#include <functional>

#include "platform/Picture.h"
#include "platform/widgets/ColorRectangle.h"

class frmNewPict : public QDialog {
  Q_OBJECT
public:
  static frmNewPict* instance();
  static frmNewPict* existing();
  ~frmNewPict() override;

  // Shows the dialog and returns once it has closed.
  void ShowModal();

  QTabWidget* TabPanel1;
  QGroupBox* GroupBox1;
  QPushButton* PushButton1;  // "Close" (Picture)
  QPushButton* PushButton2;  // "New" (Picture)
  std::array<QRadioButton*, 2> RadioButton1;  // 0 from clipboard, 1 blank
  QLabel *StaticText1, *StaticText2, *StaticText3;
  QLineEdit *EditField1, *EditField2;         // blank width, height
  Widgets::ColorRectangle* Rectangle1;        // background colour
  QGroupBox* GroupBox2;
  QLabel *StaticText4, *StaticText5, *StaticText6, *StaticText7;
  QLineEdit *EditField3, *EditField4;         // text picture width, height
  QLineEdit* EditField5;                      // the text
  QPushButton* PushButton3;  // "Close" (Text Picture)
  QPushButton* PushButton4;  // "New" (Text Picture)
  QComboBox* PopupMenu1;     // fonts

  void Event_Open();
  void RadioButton1_Action();
  bool Rectangle1_MouseDown(int x, int y);
  void PushButton2_Action();
  void PushButton4_Action();
  void PushButton1_Action();
  void PushButton3_Action();
  void Event_Close();

  // Tests: when set, ShowModal calls this with the open dialog instead of
  // running it modally; a dialog still open afterwards is closed.
  static inline std::function<void(frmNewPict*)> modalHook;

protected:
  frmNewPict();
  void done(int result) override;

private:
  void createControls();
  void finishWith(const Picture& picture);
  bool closed_ = false;
};
