// Convert and the Convert/Cancel button: the palette hands the chosen effect
// to the conversion thread (or to an effect's 3D window), takes the palette's
// settings away from the user while the thread runs and gives them back.
#include <array>

#include "app/App.h"
#include "app/Module1.h"
#include "convert/ConvertThread.h"
#include "deform/TDDeform.h"
#include "effects/GelButton.h"
#include "effects/TypedNumber.h"
#include "flag/frmFlag.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/SelectionGeometry.h"
#include "picture/Window1Hooks.h"
#include "shapes3d/Shapes3D.h"
#include "shapes3d/frm3DShape.h"
#include "shapes3d/frm3DText.h"

namespace {

QRgb colourOf(const Widgets::ColorRectangle* swatch) { return swatch->FillColor().rgb() & 0x00ffffffu; }

// Every palette value a branch reads, taken while the palette is still
// enabled: the run then computes from this copy alone.
ConvertSettings settingsSnapshot(const Window1& palette, const Dialog1& view) {
  ConvertSettings settings;
  settings.box = view.clippedBox(QPoint(0, 0));
  if (view.xwidth >= 0 && view.yheight >= 0)
    settings.selectionBox = QRect(QPoint(view.StartX, view.StartY), QPoint(view.oldx, view.oldy));
  settings.selectionMask = view.LassoPict;
  settings.selectsWholePicture = SelectionGeometry::coversPicture(view.selections, palette.OPict.size());
  settings.selection = view.selections;

  settings.xOffset = palette.Slider1->value();
  settings.yOffset = palette.Slider2->value();
  settings.glassesYellowBlue = palette.CheckBox9->isChecked();
  settings.twoFrameYellowBlue = palette.CheckBox8->isChecked();
  settings.depthMapYellowBlue = palette.CheckBox10->isChecked();
  settings.depth = palette.Slider29->value();
  settings.secondFrame = Module1::g2Full;
  settings.depthMap = Module1::g15Full;

  settings.dropShadow.opacity = TypedNumber::leadingInteger(palette.EditField1->text());
  settings.dropShadow.angle = TypedNumber::leadingNumber(palette.EditField2->text());
  settings.dropShadow.distance = TypedNumber::leadingInteger(palette.EditField3->text());
  settings.dropShadow.blur = TypedNumber::leadingInteger(palette.EditField4->text());
  settings.dropShadow.border = palette.CheckBox1->isChecked();

  settings.filterIndex = palette.PopupMenu2->currentIndex();
  settings.mosaic.blockWidth = palette.Slider7->value();
  settings.mosaic.blockHeight = palette.Slider6->value();
  settings.diffuse.spreadX = palette.Slider9->value();
  settings.diffuse.spreadY = palette.Slider8->value();
  settings.fill.colour = colourOf(palette.Rectangle6);
  settings.fill.opacity = palette.Slider4->value();
  settings.gradient.startColour = colourOf(palette.Rectangle7);
  settings.gradient.endColour = colourOf(palette.Rectangle8);
  settings.gradient.opacity = palette.Slider5->value();
  settings.gradient.vertical = palette.RadioButton1[0]->isChecked();

  settings.turnRow = palette.PopupMenu3->currentIndex();
  return settings;
}

// What a thread run takes away from the user, in the order it is taken:
// every settings group and the chooser. GroupBox1 (progress bar, the
// Convert/Cancel button, help) stays usable.
std::array<QWidget*, 10> interfaceControls(const Window1& palette) {
  return {palette.GroupBox2, palette.GroupBox3, palette.GroupBox4, palette.GroupBox5,
          palette.GroupBox6, palette.GroupBox7, palette.GroupBox8, palette.GroupBox9,
          palette.GroupBox10, palette.BevelButton1};
}

constexpr int kDropShadow = 4;
constexpr int kRotateCanvas = 8;
constexpr int kBlackAndWhiteCutout = 12;
constexpr int kGelButton = 13;

// Whether a run of effect code reads the selection mask. A turn and the gel
// button are written back whole; a selection over the whole picture is
// taken whole too, unless the effect itself reads the mask (the drop
// shadow's shape, the cutout).
bool runNeedsMask(int effectCode, bool selectsWholePicture) {
  if (effectCode == kDropShadow || effectCode == kBlackAndWhiteCutout) return true;
  if (effectCode == kRotateCanvas || effectCode == kGelButton) return false;
  return !selectsWholePicture;
}

void stopConversion() {
  if (Window1* palette = Window1::existing())
    if (palette->myThread) palette->myThread->ExitNow = true;
}

}  // namespace

void Window1::bindConvertHandlers() {
  connect(PushButton1, &QPushButton::clicked, this, &Window1::PushButton1_Action);
  PictureHooks::stopConversion = stopConversion;
}

void Window1::PushButton1_Action() {
  if (PushButton1->text() == "Convert") {
    Convert();
    return;
  }
  if (myThread) myThread->ExitNow = true;
  setConvertCaption("Convert");
  CanApply = false;
  didDrag = false;
  // The 3D previews end here; a thread run finishes its cancel when it
  // stops (document back, palette reset), whatever effect is chosen now.
  const bool threeDEffect =
      RadioIndex == 6 || RadioIndex == 9 || RadioIndex == 10 || RadioIndex == 11 || RadioIndex == 14;
  if (!ThreadIsRunning && threeDEffect) Cancel3D();
}

void Window1::Cancel3D() {
  setConvertCaption("Convert");
  CanApply = false;
  didDrag = false;
  Clear3D();
  // The deform page's DXF button, which Clear3D leaves alone: without an
  // editor there is no grid to export.
  PushBtnApply1->setEnabled(false);
  // Their Close() is the program's own close, which cancels nothing again.
  if (frm3DShape* window = frm3DShape::existing()) window->Close();
  if (frm3DText* window = frm3DText::existing()) window->Close();
  if (TDDeform* window = TDDeform::existing()) window->Close();
  if (frmFlag* window = frmFlag::existing()) window->Close();
  if (Dialog1* picture = Dialog1::existing()) picture->showAfter3DPreview();
}

void Window1::_mnuApply_Action() { Convert(); }

void Window1::Convert() {
  if (!PushButton1->isEnabled()) return;
  // After a Cancel the caption reads "Convert" at once, but the cancelled
  // run may still be winding down; a second run must not start beside it.
  if (ThreadIsRunning) return;
  Dialog1* view = Dialog1::existing();
  if (!OpenedPict || OPict.isNull() || !view) return;
  if (RadioIndex == 5 && (OPict.Width() != Module1::g2Full.Width() || OPict.Height() != Module1::g2Full.Height())) {
    Module1::ShowMessageBox("The two frames must be the same size.", 0);
    return;
  }
  // A 3D window opens only over a box with an area on the picture.
  if ((RadioIndex == 6 || RadioIndex == 11 || RadioIndex == 14) && Shapes3D::PreviewBox().isEmpty()) return;
  setConvertCaption("Cancel");
  if (RadioIndex == 11) {
    // The letters go over the box; the undo copy is taken by Apply, so a
    // Cancel leaves the earlier undo copy in place.
    didDrag = false;
    Do3DText();
    return;
  }
  if (RadioIndex == 6 || RadioIndex == 14) {
    // The shape window takes the selection as drawn, in view coordinates.
    BevelButton1->setEnabled(false);
    GroupBox2->setEnabled(false);
    Do3DCube();
    return;
  }
  if (RadioIndex == 9) {
    GroupBox2->setEnabled(false);
    doDeform3D();
    return;
  }
  if (RadioIndex == 10) {
    BevelButton1->setEnabled(false);
    GroupBox2->setEnabled(false);
    DoFlag();
    return;
  }

  auto step = [this](int value) {
    PBar->setValue(value);
    PBar->Refresh();
  };
  // The preparation here and in the thread, then the effect's work, show
  // as one bar that only moves forward.
  PBar->beginRun();
  PBar->setMaximum(5);
  step(1);
  const QPoint scroll = view->scrollOffset();
  lastSelection = SelectionGeometry::shifted(view->selections, scroll.x(), scroll.y());
  HaveLastSelection = true;
  step(2);
  // The run works in picture coordinates; the polygons stay there (the
  // picture window leaves them alone while the thread runs).
  SelectionGeometry::move(view->selections, scroll.x(), scroll.y());
  step(3);
  view->setMaxMin();
  // The picture-sized mask is made only for a run that reads it.
  if (runNeedsMask(RadioIndex, SelectionGeometry::coversPicture(view->selections, OPict.size())))
    view->CreateBigLassoPict();
  else
    view->LassoPict = QImage();
  step(4);
  didDrag = false;
  Module1::SetKeepPicture(OPict);
  PBar->setMaximum(view->xwidth);
  step(5);
  // The tint goes from the view for the run (didDrag is off now), so the
  // user watches the picture itself change. The overlay's copy of the
  // document goes with it (a new selection takes a fresh one): kept, it
  // would hold the picture before the run once a save replaced the undo copy.
  view->startPict = Picture();
  view->Refresh();
  step(0);

  ConvertInputs inputs;
  inputs.effectCode = RadioIndex;
  inputs.document = OPict;
  inputs.documentWasModified = view->Modified();
  inputs.settings = settingsSnapshot(*this, *view);
  inputs.drawGelButton = [button = gelButtonSettings()](Picture& work) {
    const Picture rendered = GelButton::Render(button);
    if (rendered.isNull()) return false;
    GelButton::DrawOnto(work, rendered, button.offsetX, button.offsetY);
    return true;
  };
  inputs.drawStereogram = stereogramBranch();
  inputs.reportFailure = [](const std::exception_ptr& error) { App::UnhandledException(error); };

  // The previous run has ended (ThreadIsRunning is false), its end included.
  delete myThread;
  myThread = new ConvertThread(std::move(inputs), this);
  connect(myThread, &ConvertThread::progress, this, [this](int value, int maximum) {
    PBar->setMaximum(maximum);
    PBar->setValue(value);
  }, Qt::QueuedConnection);
  connect(myThread, &ConvertThread::working, PBar, &Widgets::ProgressBar::beginWork, Qt::QueuedConnection);
  connect(myThread, &QThread::finished, this, &Window1::ConvertThread_Ended, Qt::QueuedConnection);
  DisableInterface();
  ThreadIsRunning = true;
  myThread->ExitNow = false;
  myThread->start();
}

void Window1::DisableInterface() {
  for (QWidget* control : interfaceControls(*this)) control->setEnabled(false);
}

void Window1::EnableInterface() {
  for (QWidget* control : interfaceControls(*this)) control->setEnabled(true);
}
