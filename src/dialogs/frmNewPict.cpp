/*
 * Collects the settings for a new picture, makes it and passes it to the palette. The constructor
 * builds the controls, then Event_Open() fills them from the preferences and picks the starting
 * tab. Each tab's New button builds a Picture and ends in finishWith(), which sets the palette's
 * fields before accepting. A refused size, an empty clipboard or a null picture shows a message
 * and leaves the dialog open. Both kinds of close meet in done(), which saves the controls' values
 * while they still exist and then schedules deletion.
 */
#include "dialogs/frmNewPict.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDatabase>
#include <QImage>
#include <QMimeData>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "dialogs/NewPicture.h"
#include "palette/Window1.h"
#include "platform/widgets/Fonts.h"

namespace {

// Set by instance(); cleared by done() or by the destructor, whichever runs first. The destructor
// matters when the parent palette deletes the dialog without closing it.
frmNewPict* theDialog = nullptr;
const QString kSection = QStringLiteral("NewPicture");
const QString kNoMemory = QStringLiteral("Unable to allocate the required memory.");

// The stored value of key, or fallback when it is missing or empty.
QString preference(const QString& key, const QString& fallback) {
  QString value;
  // Without a preferences object the fallback is used, so the dialog also opens with its built-in
  // values.
  if (Module1::myINI && Module1::myINI->GetPreference(kSection, key, value) > 0) return value;
  return fallback;
}

}  // namespace

frmNewPict* frmNewPict::instance() {
  if (!theDialog) theDialog = new frmNewPict();
  return theDialog;
}

frmNewPict* frmNewPict::existing() { return theDialog; }

frmNewPict::frmNewPict() : QDialog(Window1::existing()) {
  setWindowTitle("New Picture");
  setFixedSize(254, 269);
  setModal(true);
  createControls();
  Event_Open();
}

frmNewPict::~frmNewPict() {
  if (theDialog == this) theDialog = nullptr;
}

void frmNewPict::createControls() {
  const QFont small = Widgets::systemFont(11);
  TabPanel1 = new QTabWidget(this);
  TabPanel1->setGeometry(20, 14, 214, 235);
  auto* picturePage = new QWidget;
  auto* textPage = new QWidget;
  TabPanel1->addTab(picturePage, "Picture");
  TabPanel1->addTab(textPage, "Text Picture");
  // Layout positions are window coordinates; the pages start below the tabs.
  // Controls are placed in window coordinates less their container's corner.
  auto placeFrom = [&](QPoint corner) {
    // The corner is captured by value because this inner function outlives the placeFrom() call
    // that made it; the font can be a reference, as it lives until createControls() ends.
    return [&small, corner](QWidget* control, int left, int top, int width, int height) {
      control->setGeometry(left - corner.x(), top - corner.y(), width, height);
      control->setFont(small);
    };
  };
  // The page's corner in window coordinates: GroupBox1, given as (36, 97), lands at (15, 57) on
  // its page.
  const auto place = placeFrom(QPoint(21, 40));

  GroupBox1 = new QGroupBox("Image Size", picturePage);
  place(GroupBox1, 36, 97, 183, 107);
  PushButton1 = new QPushButton("Close", picturePage);
  place(PushButton1, 36, 216, 69, 20);
  PushButton2 = new QPushButton("New", picturePage);
  place(PushButton2, 150, 216, 69, 20);
  RadioButton1[0] = new QRadioButton("New Picture From Clipboard", picturePage);
  place(RadioButton1[0], 36, 51, 190, 20);
  RadioButton1[1] = new QRadioButton("New Picture", picturePage);
  place(RadioButton1[1], 36, 71, 190, 20);
  // Checked before the toggled signals are connected, so no handler runs here; GroupBox1 is
  // enabled from the start, which matches this choice.
  RadioButton1[1]->setChecked(true);
  // The corner is GroupBox1's own position, so EditField1, given as (169, 118), lands at (133, 21)
  // inside the box. Moving the box means changing both places.
  const auto placeIn = placeFrom(QPoint(36, 97));
  StaticText1 = new QLabel("Width", GroupBox1);
  placeIn(StaticText1, 50, 118, 107, 20);
  EditField1 = new QLineEdit("640", GroupBox1);
  placeIn(EditField1, 169, 118, 36, 20);
  EditField1->setFont(Widgets::systemFont(0));
  StaticText2 = new QLabel("Height", GroupBox1);
  placeIn(StaticText2, 50, 144, 109, 20);
  EditField2 = new QLineEdit("480", GroupBox1);
  placeIn(EditField2, 169, 144, 36, 20);
  EditField2->setFont(Widgets::systemFont(0));
  StaticText3 = new QLabel("Background Color", GroupBox1);
  placeIn(StaticText3, 50, 171, 109, 20);
  Rectangle1 = new Widgets::ColorRectangle(GroupBox1);
  placeIn(Rectangle1, 169, 177, 36, 10);
  Rectangle1->setFillColor(Qt::white);

  GroupBox2 = new QGroupBox("Image Size", textPage);
  place(GroupBox2, 36, 48, 183, 90);
  const auto placeIn2 = placeFrom(QPoint(36, 48));
  StaticText4 = new QLabel("Width", GroupBox2);
  placeIn2(StaticText4, 81, 74, 46, 20);
  EditField3 = new QLineEdit("640", GroupBox2);
  placeIn2(EditField3, 166, 72, 36, 20);
  StaticText5 = new QLabel("Height", GroupBox2);
  placeIn2(StaticText5, 81, 100, 46, 20);
  EditField4 = new QLineEdit("480", GroupBox2);
  placeIn2(EditField4, 166, 98, 36, 20);
  StaticText6 = new QLabel("Text:", textPage);
  place(StaticText6, 36, 152, 52, 20);
  EditField5 = new QLineEdit(textPage);
  place(EditField5, 87, 150, 132, 22);
  PushButton3 = new QPushButton("Close", textPage);
  place(PushButton3, 36, 216, 69, 20);
  PushButton4 = new QPushButton("New", textPage);
  place(PushButton4, 150, 216, 69, 20);
  PopupMenu1 = new QComboBox(textPage);
  place(PopupMenu1, 87, 177, 132, 20);
  StaticText7 = new QLabel("Font:", textPage);
  place(StaticText7, 36, 177, 52, 20);

  // The Picture tab is current at first, and currentChanged is not emitted while it stays so;
  // without this line New would not start as the default button there.
  PushButton2->setDefault(true);
  // Switching emits toggled from both buttons, so the handler runs twice; it only reads the state
  // of the first button, which makes the order harmless.
  for (QRadioButton* button : RadioButton1)
    connect(button, &QRadioButton::toggled, this, [this] { RadioButton1_Action(); });
  Rectangle1->onMouseDown = [this](int x, int y) { return Rectangle1_MouseDown(x, y); };
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
  connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
  connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
  // Each tab's New is the default button while its tab shows.
  connect(TabPanel1, &QTabWidget::currentChanged, this, [this](int tab) {
    PushButton2->setDefault(tab == 0);
    PushButton4->setDefault(tab == 1);
  });
}

void frmNewPict::Event_Open() {
  Rectangle1->setFillColor(NewPicture::decodeBackColor(preference("BackColor", "FFFFFF")));
  EditField1->setText(preference("Width", "640"));
  EditField2->setText(preference("Height", "480"));
  EditField3->setText(preference("tWidth", "640"));
  EditField4->setText(preference("tHeight", "480"));
  EditField5->setText(preference("tText", QString()));
  const QString wantedFont = preference("tFont", QString());

  QStringList families;
  for (const QString& family : QFontDatabase::families())
    if (!QFontDatabase::isPrivateFamily(family)) families << family;
  // The stored font name goes through the same function below, so both sides are compared in the
  // same form.
  const QStringList fonts = NewPicture::plainFontFamilies(families);
  PopupMenu1->clear();
  PopupMenu1->addItems(fonts);
  // The first font stays chosen when the stored one is not in the list, for example because it has
  // been uninstalled.
  PopupMenu1->setCurrentIndex(0);
  // A font kept by an older version may carry its maker's tag.
  const QStringList wanted = NewPicture::plainFontFamilies({wantedFont});
  if (!wanted.isEmpty())
    for (int row = 0; row < PopupMenu1->count(); ++row)
      if (PopupMenu1->itemText(row) == wanted.first()) PopupMenu1->setCurrentIndex(row);

  const Window1* palette = Window1::existing();
  // Switching to tab 1 here emits currentChanged, which also moves the default button to the text
  // tab's New.
  TabPanel1->setCurrentIndex(palette && palette->newPictureFlag ? 1 : 0);
}

void frmNewPict::ShowModal() {
  if (modalHook) {
    modalHook(this);
    if (!closed_) reject();
    return;
  }
  exec();
}

// The size and colour controls are disabled for a clipboard picture, which takes its size and
// content from the clipboard.
void frmNewPict::RadioButton1_Action() { GroupBox1->setEnabled(!RadioButton1[0]->isChecked()); }

bool frmNewPict::Rectangle1_MouseDown(int, int) {
  const QColor chosen = QColorDialog::getColor(Rectangle1->FillColor(), this, "Select a Color");
  // Cancelling the colour dialog returns an invalid colour, and the swatch then keeps the one it
  // had.
  if (chosen.isValid()) Rectangle1->setFillColor(chosen);
  return false;
}

// The palette's fields are set before accept(), since accept() closes the dialog and lets
// ShowModal() return. done() leaves newCreateNew alone for an accepted result, so the true set
// here survives.
void frmNewPict::finishWith(const Picture& picture) {
  Window1* palette = Window1::instance();
  palette->pNewTemp = picture;
  palette->newCreateNew = true;
  accept();
}

void frmNewPict::PushButton2_Action() {
  if (RadioButton1[0]->isChecked()) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A clipboard without an image and an image that cannot be read both end as a null QImage and
    // share one message.
    const QImage clipboard = data && data->hasImage() ? QApplication::clipboard()->image() : QImage();
    if (clipboard.isNull()) {
      Module1::ShowMessageBox("No picture found on clipboard.", 0);
      return;
    }
    const Picture picture(clipboard);
    // The clipboard image was not null, so a null Picture here is reported as a lack of memory
    // instead of an empty clipboard.
    if (picture.isNull()) {
      Module1::ShowMessageBox(kNoMemory, 0);
      return;
    }
    finishWith(picture);
    return;
  }
  // The fields have no validator, so any text can arrive here; it is checked before wholeSize()
  // turns it into numbers.
  const QString refused = NewPicture::checkBlankSize(EditField1->text(), EditField2->text());
  if (!refused.isEmpty()) {
    Module1::ShowMessageBox(refused, 0);
    return;
  }
  const Picture picture = NewPicture::blank(NewPicture::wholeSize(EditField1->text(), EditField2->text()),
                                            Rectangle1->FillColor());
  if (picture.isNull()) {
    Module1::ShowMessageBox(kNoMemory, 0);
    return;
  }
  finishWith(picture);
}

void frmNewPict::PushButton4_Action() {
  // The text tab has its own size check, separate from the one for blank pictures; a change to one
  // does not reach the other.
  const QString refused = NewPicture::checkTextSize(EditField3->text(), EditField4->text());
  if (!refused.isEmpty()) {
    Module1::ShowMessageBox(refused, 0);
    return;
  }
  const Picture picture = NewPicture::text(NewPicture::wholeSize(EditField3->text(), EditField4->text()),
                                           EditField5->text(), PopupMenu1->currentText());
  if (picture.isNull()) {
    Module1::ShowMessageBox(kNoMemory, 0);
    return;
  }
  finishWith(picture);
}

void frmNewPict::PushButton1_Action() { reject(); }
void frmNewPict::PushButton3_Action() { reject(); }

void frmNewPict::done(int result) {
  if (closed_) return;
  closed_ = true;
  // Covers the Close buttons, Escape and the window's close box, which all arrive as a rejected
  // result. It also clears a true left over from an earlier showing.
  if (result != QDialog::Accepted) Window1::instance()->newCreateNew = false;
  Event_Close();
  QDialog::done(result);
  // Cleared before the deferred deletion, so an instance() call in between makes a new dialog
  // instead of returning this one.
  if (theDialog == this) theDialog = nullptr;
  deleteLater();
}

// Runs for a rejected dialog too, so typed values survive Close. Text is stored unchecked, even a
// size that New would refuse. A width field left empty comes back as 640 next time, because
// preference() treats an empty value as missing.
void frmNewPict::Event_Close() {
  if (!Module1::myINI) return;
  // Stored in the encoded form that Event_Open() passes to decodeBackColor(), so the two functions
  // must stay a matching pair.
  Module1::myINI->SetPreference(kSection, "BackColor", NewPicture::encodeBackColor(Rectangle1->FillColor()));
  Module1::myINI->SetPreference(kSection, "Width", EditField1->text());
  Module1::myINI->SetPreference(kSection, "Height", EditField2->text());
  Module1::myINI->SetPreference(kSection, "tWidth", EditField3->text());
  Module1::myINI->SetPreference(kSection, "tHeight", EditField4->text());
  Module1::myINI->SetPreference(kSection, "tText", EditField5->text());
  Module1::myINI->SetPreference(kSection, "tFont", PopupMenu1->currentText());
}
