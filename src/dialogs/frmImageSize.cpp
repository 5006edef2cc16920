/*
 * Scales the palette's OPict to a typed size. The constructor builds the controls and then copies
 * the picture's size and ratio into the members, so the controls must exist first. An edit in
 * either field may rewrite the other one and then refreshes the memory caption. OK checks the
 * text, scales, stores the undo copy and only then replaces the picture; a failure before that
 * leaves the dialog open. Closing runs through done(), which clears theDialog so that the next
 * instance() builds a new dialog.
 */
#include "dialogs/frmImageSize.h"

#include "app/Module1.h"
#include "dialogs/ImageSize.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/widgets/Fonts.h"

namespace {

frmImageSize* theDialog = nullptr;
const QString kNoMemory = QStringLiteral("Unable to allocate the required memory.");

}  // namespace

frmImageSize* frmImageSize::instance() {
  if (!theDialog) theDialog = new frmImageSize();
  return theDialog;
}

frmImageSize* frmImageSize::existing() { return theDialog; }

frmImageSize::frmImageSize() : QDialog(Window1::existing()) {
  setObjectName("frmImageSize");
  setWindowTitle("Image Size");
  setFixedSize(180, 148);
  setModal(true);
  createControls();
  Event_Open();
}

frmImageSize::~frmImageSize() {
  if (theDialog == this) theDialog = nullptr;
}

void frmImageSize::createControls() {
  const QFont small = Widgets::systemFont(11);
  // Places a control in window coordinates less its container's corner.
  auto place = [&small](QWidget* control, QPoint corner, int left, int top, int width, int height) {
    // A child's geometry is relative to its parent: EditField1, given as (82, 24) with the group's
    // corner (8, 4), lands at (74, 20) inside GroupBox1.
    control->setGeometry(left - corner.x(), top - corner.y(), width, height);
    control->setFont(small);
  };
  const QPoint window(0, 0), group(8, 4);
  GroupBox1 = new QGroupBox(this);
  place(GroupBox1, window, 8, 4, 165, 84);
  // Must follow place(), which has just set the small font; the same holds for the two fields
  // below.
  GroupBox1->setFont(Widgets::systemFont(12));
  StaticText1 = new QLabel("Width", GroupBox1);
  place(StaticText1, group, 20, 24, 57, 20);
  EditField1 = new QLineEdit(GroupBox1);
  place(EditField1, group, 82, 24, 80, 22);
  StaticText2 = new QLabel("Height", GroupBox1);
  place(StaticText2, group, 20, 54, 57, 20);
  EditField2 = new QLineEdit(GroupBox1);
  place(EditField2, group, 82, 54, 80, 22);
  for (QLineEdit* field : {EditField1, EditField2}) {
    field->setFont(Widgets::systemFont(0));
    field->setValidator(new ImageSize::SizeFieldValidator(field));
  }
  CheckBox1 = new QCheckBox("Constrain Proportions", this);
  place(CheckBox1, window, 8, 94, 165, 20);
  Widgets::fitCaptionToWidth(CheckBox1);
  PushButton1 = new QPushButton("Close", this);
  place(PushButton1, window, 8, 121, 69, 20);
  PushButton2 = new QPushButton("OK", this);
  place(PushButton2, window, 104, 121, 69, 20);
  PushButton2->setDefault(true);

  connect(EditField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });
  connect(EditField2, &QLineEdit::textChanged, this, [this] { EditField2_TextChange(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1_Action(); });
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void frmImageSize::Event_Open() {
  const Window1* palette = Window1::existing();
  const QSize size = palette ? palette->OPict.size() : QSize();
  myWidth = size.width();
  myHeight = size.height();
  // A 640 by 480 picture gives 1.333. With no palette the size is -1 by -1, and the ratio falls
  // back to 1.0 instead of dividing by a height of 0 or less.
  myRatio = myHeight > 0 ? double(myWidth) / myHeight : 1.0;
  myMemory = ImageSize::memoryOf(myWidth, myHeight);
  EditField1->setText(QString::number(myWidth));
  EditField2->setText(QString::number(myHeight));
  DisplayMemory();
}

void frmImageSize::EditField1_TextChange() {
  if (!isMine && CheckBox1->isChecked()) {
    // setText() emits textChanged at once, so the other field's handler runs inside this call. The
    // flag stops it from computing a value back into the field being typed in; it still refreshes
    // the caption.
    isMine = true;
    EditField2->setText(ImageSize::proportional(EditField1->text(), 1.0 / myRatio));
    isMine = false;
  }
  DisplayMemory();
}

void frmImageSize::EditField2_TextChange() {
  if (!isMine && CheckBox1->isChecked()) {
    isMine = true;
    EditField1->setText(ImageSize::proportional(EditField2->text(), myRatio));
    isMine = false;
  }
  DisplayMemory();
}

void frmImageSize::CheckBox1_Action() {
  // Ticking the box starts again from the picture's own size, so that the pair is in proportion;
  // unticking leaves the typed values alone.
  if (!CheckBox1->isChecked()) return;
  EditField1->setText(QString::number(myWidth));
  EditField2->setText(QString::number(myHeight));
}

void frmImageSize::DisplayMemory() {
  GroupBox1->setTitle(ImageSize::memoryCaption(EditField1->text(), EditField2->text(), myWidth, myHeight));
}

void frmImageSize::PushButton1_Action() { reject(); }

void frmImageSize::PushButton2_Action() {
  const QString refused = ImageSize::checkSize(EditField1->text(), EditField2->text());
  if (!refused.isEmpty()) {
    Module1::ShowMessageBox(refused, 0);
    return;
  }
  Window1* palette = Window1::instance();
  const QSize size = ImageSize::newSize(EditField1->text(), EditField2->text());
  const Picture result = ImageSize::scaled(palette->OPict, size);
  if (result.isNull()) {
    Module1::ShowMessageBox(kNoMemory, 2);
    return;
  }
  // Nothing has changed yet when the undo copy cannot be stored.
  if (!Module1::SetKeepPicture(palette->OPict)) return;
  // From here on nothing can refuse: the old picture is already kept for undo and the result is
  // known to be non-null.
  palette->OPict = result;
  palette->didDrag = false;
  palette->CanApply = false;
  palette->CanSave = true;
  palette->Slider25->setMaximum(size.width());
  palette->Slider26->setMaximum(size.height());

  if (Dialog1* view = Dialog1::existing()) {
    view->setModified(true);
    view->SizeToPicture();
  }
  accept();
}

void frmImageSize::ShowModal() {
  if (modalHook) {
    modalHook(this);
    if (!closed_) reject();
    return;
  }
  exec();
}

void frmImageSize::done(int result) {
  // Runs once per dialog, however many times it is asked to close.
  if (closed_) return;
  closed_ = true;
  QDialog::done(result);
  if (theDialog == this) theDialog = nullptr;
  // Deletion waits for the event loop because done() can be running inside a click handler of one
  // of this dialog's own buttons.
  deleteLater();
}
