// The palette's side of the deform editor: opening it at Convert, the 3D
// Deform page's handlers, Apply and Cancel.
#include "app/Module1.h"
#include "deform/Deform3D.h"
#include "deform/TDDeform.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/Return3DApply.h"
#include "picture/Window1Hooks.h"
#include "shapes3d/Module1Shapes.h"
#include "shapes3d/Shapes3D.h"

namespace {

// The page's controls that work only while the editor is open. The DXF
// button is among them: without an editor there is no grid to export.
std::vector<QWidget*> editorControls(Window1& w) {
  return {w.PushButton22, w.PushButton24, w.PushButton25, w.PushBtnDoIt, w.PushBtnApply,
          w.Slider1z,     w.Slider10,     w.Slider11,     w.CheckBox4,   w.PushBtnApply1};
}

void setControlsEnabled(Window1& w, bool enabled) {
  for (QWidget* control : editorControls(w)) control->setEnabled(enabled);
}

// The value label of an offset slider: the value, red below zero.
void showOffset(Widgets::StaticText* label, const QSlider* slider) {
  const int value = slider->value();
  label->setText(QString::number(value));
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, value < 0 ? QColor(250, 0, 0) : QColor(0, 0, 0));
  label->setPalette(colours);
}

// Leaves the palette's 3D mode as Window1::Clear3D does, and also takes the
// DXF button away, which Clear3D leaves alone.
void leavePalette3DMode(Window1& w) {
  w.Clear3D();
  w.PushBtnApply1->setEnabled(false);
}

}  // namespace

namespace Deform {

bool ApplyEditor() {
  Window1* w = Window1::instance();
  TDDeform* window = TDDeform::existing();
  if (!window) return false;
  DeformEditor& editor = window->editor();
  Ozi3DSpace* view = window->view;
  const bool wireframe = view->Wireframe();
  std::vector<bool> shown(kSlots);
  for (int i = 1; i <= kPoints; ++i) shown[size_t(i)] = editor.objj(i)->Visible;
  auto restoreView = [&] {
    view->setWireframe(wireframe);
    for (int i = 1; i <= kPoints; ++i) editor.objj(i)->Visible = shown[size_t(i)];
    view->Update();
  };

  view->setWireframe(false);
  for (int i = 1; i <= kPoints; ++i) editor.objj(i)->Visible = false;
  view->Update();
  const Picture snapshot = view->GetPicture();
  if (snapshot.isNull() || snapshot.Width() < 1 || snapshot.Height() < 1) {
    restoreView();
    Module1::ShowMessageBox("The 3D view could not be turned into a picture. Make the window smaller and try again.",
                            2);
    return false;
  }
  if (!Module1::SetKeepPicture(w->OPict)) {
    restoreView();
    return false;
  }

  leavePalette3DMode(*w);
  w->OPict = snapshot;
  const QPoint place = window->pos();
  window->Close();
  showPictureAfter3DApply(*w, place);
  return true;
}

}  // namespace Deform

void Window1::bindDeformHandlers() {
  connect(PushButton22, &QPushButton::clicked, this, &Window1::PushButton22_Action);
  connect(PushButton24, &QPushButton::clicked, this, &Window1::PushButton24_Action);
  connect(PushButton25, &QPushButton::clicked, this, &Window1::PushButton25_Action);
  connect(Slider1z, &QSlider::valueChanged, this, &Window1::Slider1z_ValueChanged);
  connect(Slider10, &QSlider::valueChanged, this, &Window1::Slider10_ValueChanged);
  connect(Slider11, &QSlider::valueChanged, this, &Window1::Slider11_ValueChanged);
  connect(PushBtnDoIt, &QPushButton::clicked, this, &Window1::PushBtnDoIt_Action);
  connect(PushBtnApply, &QPushButton::clicked, this, &Window1::PushBtnApply_Action);
  connect(PushBtnApply1, &QPushButton::clicked, this, &Window1::PushBtnApply1_Action);
  Rectangle9->onMouseDown = [this](int x, int y) { return Rectangle9_MouseDown(x, y); };
  PushBtnApply1->setEnabled(false);

  PictureHooks::selectAllDeformTiles = [](bool selected) {
    if (TDDeform* window = TDDeform::existing()) window->selectAllTiles(selected);
  };
  PictureHooks::deformUndo = [] {
    if (TDDeform* window = TDDeform::existing()) window->undo();
  };
  PictureHooks::deformRevert = [] {
    // The editor is built again from the unchanged picture: every deform,
    // move and turn goes.
    if (TDDeform* window = TDDeform::existing()) window->Close();
    if (Window1* palette = Window1::existing()) palette->doDeform3D();
  };
  Module1::deformMovement = [](const QString& key) {
    if (TDDeform* window = TDDeform::existing()) window->DeformMovement(key);
  };
  Shapes3D::deformModelText = [] {
    TDDeform* window = TDDeform::existing();
    return window ? QString::fromLatin1(window->sss()) : QString();
  };
}

void Window1::doDeform3D() {
  PushButton1->setEnabled(false);
  Dialog1* picture = Dialog1::existing();
  const QRect box = picture ? picture->coveredArea() : QRect();
  if (OPict.isNull() || box.isEmpty()) {
    // Nothing to deform: hand the palette back as Convert found it.
    Module1::ShowMessageBox("Select the part of the picture to deform first.", 0);
    PushButton1->setText("Convert");
    PushButton1->setEnabled(true);
    leavePalette3DMode(*this);
    return;
  }
  TDDeform* window = TDDeform::instance();
  window->p = OPict.copy(box);
  window->change3dpic();
  window->show();
  window->activateWindow();
  if (picture) picture->hide();
  setControlsEnabled(*this, true);
  BevelButton1->setEnabled(false);
  // "Cancel" must be at hand whether or not the palette's timer runs.
  PushButton1->setEnabled(true);
}

void Window1::PushButton22_Action() {
  if (TDDeform* window = TDDeform::existing()) window->setFullScreen(true);
}

void Window1::PushButton24_Action() {
  TDDeform* window = TDDeform::existing();
  if (!window) return;
  window->view->setWireframe(!window->view->Wireframe());
  window->view->Update();
}

void Window1::PushButton25_Action() {
  if (TDDeform* window = TDDeform::existing()) window->togglelayout();
}

void Window1::Slider1z_ValueChanged() { showOffset(st2, Slider1z); }
void Window1::Slider10_ValueChanged() { showOffset(StaticText33, Slider10); }
void Window1::Slider11_ValueChanged() { showOffset(StaticText35, Slider11); }

void Window1::PushBtnDoIt_Action() {
  if (TDDeform* window = TDDeform::existing()) window->deform(true);
}

void Window1::PushBtnApply_Action() { Deform::ApplyEditor(); }

void Window1::PushBtnApply1_Action() {
  if (TDDeform* window = TDDeform::existing()) window->DXFExport();
}

bool Window1::Rectangle9_MouseDown(int, int) {
  if (panelbug) return false;
  panelbug = true;
  const std::optional<QColor> chosen =
      Shapes3D::ChooseColor(this, Rectangle9->FillColor(), "Select Background Color");
  if (chosen) {
    Rectangle9->setFillColor(*chosen);
    TDDeform* window = TDDeform::existing();
    if (Module1::IsIn3DMode && window) {
      window->view->setSkyColor(chosen->rgb());
      window->view->Update();
    }
  }
  Timer2->setSingleShot(true);
  Timer2->start();
  return false;
}
