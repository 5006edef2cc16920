/*
 * Keeps one Preferences dialog alive behind a file-level pointer and carries values between its
 * controls and Module1's settings. The constructor builds the controls and loads them, and
 * ShowModal loads them again before it blocks. Saving passes the control values to
 * StoredCopies::save, then reports the outcome without closing. Closing goes through done, which
 * clears the pointer at once but defers the deletion, so the next instance() call builds a fresh
 * dialog.
 */
#include "dialogs/frmPrefs.h"

#include <QTabBar>
#include <algorithm>

#include "app/Module1.h"
#include "dialogs/StoredCopies.h"
#include "palette/Window1.h"
#include "platform/widgets/Fonts.h"

namespace {
frmPrefs* theDialog = nullptr;
}  // namespace

frmPrefs* frmPrefs::instance() {
  if (!theDialog) theDialog = new frmPrefs();
  return theDialog;
}

frmPrefs* frmPrefs::existing() { return theDialog; }

frmPrefs::frmPrefs() : QDialog(Window1::existing()) {
  setObjectName("frmPrefs");
  setWindowTitle("Preferences");
  // A movable modal frame without a close box: Save and Close are the ways out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(326, 214);
  setModal(true);
  createControls();
  // Event_Open writes to the slider and check boxes, so it has to follow createControls.
  Event_Open();
}

frmPrefs::~frmPrefs() {
  // Deletion is deferred, so a new dialog may already be registered when this one dies; the
  // comparison keeps the newer pointer from being cleared.
  if (theDialog == this) theDialog = nullptr;
}

void frmPrefs::createControls() {
  const QFont small = Widgets::systemFont(11);
  TabPanel1 = new QTabWidget(this);
  TabPanel1->setGeometry(20, 10, 286, 152);
  TabPanel1->setFont(small);
  auto* page = new QWidget;
  TabPanel1->addTab(page, "Optimize");
  // Layout places are window coordinates; the page starts below the tab.
  const QPoint corner = TabPanel1->pos() + QPoint(1, TabPanel1->tabBar()->sizeHint().height());
  // Converts window coordinates to page coordinates: the corner's x is 20 + 1 = 21, so a control
  // placed at 28 lands at x = 7 on the page.
  auto place = [&small, corner](QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left - corner.x(), top - corner.y(), width, height);
    control->setFont(small);
  };
  Slider1 = new QSlider(Qt::Horizontal, page);
  place(Slider1, 28, 40, 265, 24);
  Slider1->setRange(1, 4);
  Slider1->setSingleStep(1);
  Slider1->setPageStep(1);
  Slider1->setTickPosition(QSlider::TicksBelow);
  StaticText1 = new QLabel("Speed", page);
  place(StaticText1, 28, 68, 123, 20);
  StaticText2 = new QLabel("Memory", page);
  place(StaticText2, 193, 68, 100, 20);
  StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  CheckBox1 = new QCheckBox("Disable Undo", page);
  place(CheckBox1, 28, 92, 107, 20);
  CheckBox2 = new QCheckBox("Disable Revert", page);
  place(CheckBox2, 28, 115, 129, 20);
  ProgressBar1 = new Widgets::ProgressBar(page);
  place(ProgressBar1, 28, 141, 270, 12);
  // The step numbers reported by StoredCopies::save go straight to this bar, so the maximum must
  // match their scale.
  ProgressBar1->setMaximum(4);
  ProgressBar1->setValue(0);
  for (QCheckBox* box : {CheckBox1, CheckBox2}) Widgets::fitCaptionToWidth(box);

  PushButton1 = new QPushButton("Save", this);
  PushButton1->setGeometry(20, 174, 69, 20);
  PushButton1->setFont(small);
  PushButton2 = new QPushButton("Close", this);
  PushButton2->setGeometry(237, 174, 69, 20);
  PushButton2->setFont(small);
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void frmPrefs::Event_Open() {
  // A setting outside the slider's range shows as the nearest end, 0 as 1 and 9 as 4, and a later
  // Save passes on that clamped value.
  Slider1->setValue(std::clamp(Module1::Optimize, 1, 4));
  CheckBox1->setChecked(Module1::disableUndo);
  CheckBox2->setChecked(Module1::disableRevert);
}

void frmPrefs::PushButton1_Action() {
  StoredCopies::Choice choice;
  choice.optimize = Slider1->value();
  choice.disableUndo = CheckBox1->isChecked();
  choice.disableRevert = CheckBox2->isChecked();
  const StoredCopies::Outcome outcome = StoredCopies::save(choice, Module1::myINI, [this](int step) {
    ProgressBar1->setValue(step);
    ProgressBar1->Refresh();
    if (progressHook) progressHook(step);
  });
  // A failed save skips the notices and the menu update below; the dialog stays open with the
  // user's choices still in it.
  if (!outcome.saved()) {
    Module1::ShowMessageBox(outcome.error, 2);
    return;
  }
  // Leftovers do not count as failure, so this message can be followed by the restart notice after
  // the same save.
  if (!outcome.leftBehind.isEmpty()) Module1::ShowMessageBox(outcome.leftBehind, 2);
  if (outcome.restartNeeded)
    Module1::ShowMessageBox("You must restart Voxtrope for these changes to take effect.", 1);
  // The Undo and Revert items follow the switches at once.
  if (Window1* palette = Window1::existing()) palette->Event_EnableMenuItems();
}

void frmPrefs::PushButton2_Action() { reject(); }

void frmPrefs::ShowModal() {
  Event_Open();
  if (modalHook) {
    modalHook(this);
    // The hook may have closed the dialog itself. The flag can still be read then, because done
    // uses deleteLater instead of deleting at once.
    if (!closed_) reject();
    return;
  }
  exec();
}

void frmPrefs::done(int result) {
  // Makes a second close harmless. The flag is never reset, so a closed dialog cannot be reused
  // and callers must go back to instance().
  if (closed_) return;
  closed_ = true;
  QDialog::done(result);
  if (theDialog == this) theDialog = nullptr;
  deleteLater();
}
