// The palette's side of the 3D Shapes and six-sided cube previews: the
// set-up at Convert, the 3D Shapes page's handlers, Apply and the way back
// out of 3D mode.

#include "app/Module1.h"
#include "app/Resources.h"
#include "model3d/Movement3D.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/FileDialogs.h"
#include "picture/Return3DApply.h"
#include "picture/DocumentPlace.h"
#include "picture/Window1Hooks.h"
#include "platform/SaveFile.h"
#include "platform/widgets/ColorRectangle.h"
#include "platform/widgets/TextFields.h"
#include "shapes3d/Module1Shapes.h"
#include "shapes3d/ShapeModel.h"
#include "shapes3d/Shapes3D.h"
#include "shapes3d/frm3DShape.h"

namespace {


enum class Nudge { Pitch, Roll, Yaw, Scale, X, Y };

// The 3D Shapes page's controls that live only while a preview is shown.
std::vector<QWidget*> shapePageControls(Window1& w) {
  return {w.PushButton4,  w.PushButton7,  w.PushButton8,  w.PushButton9,  w.PushButton10, w.PushButton11,
          w.PushButton12, w.PushButton13, w.PushButton15, w.PushButton16, w.PushButton17, w.PushButton18,
          w.PushButton14, w.PushButton27, w.StaticText14, w.StaticText15, w.StaticText16, w.StaticText17,
          w.StaticText18, w.StaticText20, w.StaticText21, w.Slider3,      w.CheckBox2,    w.CheckBox3};
}

void setAllEnabled(const std::vector<QWidget*>& controls, bool enabled) {
  for (QWidget* control : controls) control->setEnabled(enabled);
}

// One press of a nudge button: the row's operation by plus or minus the
// step, large while "Use Large Increments" is checked; no floor on the scale.
void nudge(Window1& w, Nudge row, int sign) {
  frm3DShape* window = frm3DShape::existing();
  if (!window || !window->Obj3D) return;
  const bool large = w.CheckBox2->isChecked();
  Element3D& shape = *window->Obj3D;
  switch (row) {
    case Nudge::Pitch: shape.Pitch(sign * (large ? 0.25 : 0.025)); break;
    case Nudge::Roll: shape.Roll(sign * (large ? 0.25 : 0.025)); break;
    case Nudge::Yaw: shape.Yaw(sign * (large ? 0.25 : 0.025)); break;
    // Like the keys, shrinking stops at a small positive size: never
    // nothing, never turned inside out.
    case Nudge::Scale:
      shape.setScale(std::max(Movement3D::kMinimumScale, shape.Scale() + sign * (large ? 0.075 : 0.0075)));
      break;
    case Nudge::X: shape.Position.X = float(shape.Position.X + sign * (large ? 1.0 : 0.1)); break;
    case Nudge::Y: shape.Position.Y = float(shape.Position.Y + sign * (large ? 1.0 : 0.1)); break;
  }
  window->Ozi3DSpace1->Update();
}

}  // namespace

namespace Shapes3D {

QString ShapeTemplate(int shapeIndex) {
  switch (shapeIndex) {
    case 0: return Resources::cube();
    case 1: return Resources::ball();
    case 2: return Resources::conemesh();
    case 3: return Resources::tube();
    case 4: return Resources::ball2();
    default: return QString();
  }
}

std::optional<QColor> ChooseColor(QWidget* parent, const QColor& start, const QString& prompt) {
  return Widgets::askForColour(parent, start, prompt, Window1::colorDialogHook);
}

QRect PreviewBox() {
  Window1* w = Window1::instance();
  Dialog1* picture = Dialog1::existing();
  if (!picture || w->OPict.isNull()) return QRect();
  // A click without a drag leaves a box of no area; its one row or column
  // of pixels is no picture to show in 3D.
  if (picture->xwidth < 1 || picture->yheight < 1) {
    Module1::ShowMessageBox(
        "The selection has no width or no height. Draw a box around the part of the picture to show in 3D.", 0);
    return QRect();
  }
  const QRect box = picture->coveredArea();
  if (box.isEmpty()) Module1::ShowMessageBox("Select the part of the picture to show in 3D first.", 0);
  return box;
}

// The snapshot is taken and checked, and the undo copy stored, before
// anything changes: a view that cannot be rendered leaves the preview
// open and the document as it was.
bool ApplyPreview() {
  Window1* w = Window1::instance();
  frm3DShape* window = frm3DShape::existing();
  if (!window) return false;
  Ozi3DSpace* view = window->Ozi3DSpace1;
  view->Update();
  window->update();
  const Picture snapshot = view->GetPicture();
  if (snapshot.isNull() || snapshot.Width() < 1 || snapshot.Height() < 1) {
    Module1::ShowMessageBox(
        "The 3D view could not be turned into a picture. Make the window smaller and try again.", 2);
    return false;
  }
  if (!Module1::SetKeepPicture(w->OPict)) return false;

  w->Clear3D();
  w->OPict = snapshot.copy();
  const QPoint place = window->pos();
  window->Close();
  showPictureAfter3DApply(*w, place);
  return true;
}

}  // namespace Shapes3D

void Window1::bindShapes3DHandlers() {
  const auto unique = Qt::UniqueConnection;
  // The viewer hand-off is offered only where a 3DMF viewer is built in.
  PushButton27->setVisible(static_cast<bool>(Shapes3D::showViewer));
  connect(PushButton14, &QPushButton::clicked, this, &Window1::PushButton14_Action, unique);
  connect(PushButton28, &QPushButton::clicked, this, &Window1::PushButton28_Action, unique);
  connect(PushButton4, &QPushButton::clicked, this, &Window1::PushButton4_Action, unique);
  connect(PushButton7, &QPushButton::clicked, this, &Window1::PushButton7_Action, unique);
  connect(PushButton8, &QPushButton::clicked, this, &Window1::PushButton8_Action, unique);
  connect(PushButton9, &QPushButton::clicked, this, &Window1::PushButton9_Action, unique);
  connect(PushButton10, &QPushButton::clicked, this, &Window1::PushButton10_Action, unique);
  connect(PushButton11, &QPushButton::clicked, this, &Window1::PushButton11_Action, unique);
  connect(PushButton12, &QPushButton::clicked, this, &Window1::PushButton12_Action, unique);
  connect(PushButton13, &QPushButton::clicked, this, &Window1::PushButton13_Action, unique);
  connect(PushButton15, &QPushButton::clicked, this, &Window1::PushButton15_Action, unique);
  connect(PushButton16, &QPushButton::clicked, this, &Window1::PushButton16_Action, unique);
  connect(PushButton17, &QPushButton::clicked, this, &Window1::PushButton17_Action, unique);
  connect(PushButton18, &QPushButton::clicked, this, &Window1::PushButton18_Action, unique);
  connect(PushButton27, &QPushButton::clicked, this, &Window1::PushButton27_Action, unique);
  connect(Slider3, &QSlider::valueChanged, this, &Window1::Slider3_ValueChanged, unique);
  connect(CheckBox3, &QCheckBox::toggled, this, &Window1::CheckBox3_Action, unique);
  connect(PopupMenu1, &QComboBox::currentIndexChanged, this, &Window1::PopupMenu1_Change, unique);
  Rectangle5->onMouseDown = [this](int x, int y) { return Rectangle5_MouseDown(x, y); };
  Rectangle15->onMouseDown = [this](int x, int y) { return Rectangle15_MouseDown(x, y); };
  StaticText65->onMouseDown = [this](int x, int y) { return StaticText65_MouseDown(x, y); };
  StaticText65->onMouseUp = [this](int x, int y) { StaticText65_MouseUp(x, y); };
  for (int face = 0; face < 6; ++face) {
    Canvas4[face]->onPaint = [this, face](QPainter& graphics) { Canvas4_Paint(face, graphics); };
    Canvas4[face]->onMouseDown = [this, face](int x, int y) { return Canvas4_MouseDown(face, x, y); };
  }
  if (ContextualMenu1->actions().isEmpty()) ContextualMenu1_Open();
  PictureHooks::movement3D = [](const QString& key) { Module1::Movement3D(key); };
  bindText3DHandlers();
  ShapeIndex = std::clamp(PopupMenu1->currentIndex(), 0, ShapeModel::kShapeCount - 1);
}

void Window1::Do3DCube() {
  PushButton1->setEnabled(false);
  Dialog1* picture = Dialog1::existing();
  const QRect box = Shapes3D::PreviewBox();
  if (box.isEmpty()) {
    // Nothing to wrap: hand the palette back as Convert found it.
    PushButton1->setText("Convert");
    PushButton1->setEnabled(true);
    Clear3D();
    return;
  }
  const Picture texture = OPict.copy(box);

  if (RadioIndex == 14) {
    for (int face = 0; face < 6; ++face) {
      p6SideCube[size_t(face)] = texture.copy();
      Canvas4[face]->update();
    }
    frm3DShape* window = frm3DShape::instance();
    window->Obj3D = std::make_shared<Object3D>();
    Object3D& cube = *window->Obj3D;
    cube.AddShapeFromString(Resources::side6square(), -1);
    cube.RenderBackFaces = true;
    cube.Visible = true;
    ShapeModel::PlaceShape(cube, 0);
    for (int face = 0; face < 6; ++face) cube.Material(face).Texture = texture;
    Ozi3DSpace* view = window->Ozi3DSpace1;
    view->Objects()->Append(window->Obj3D);
    ShapeModel::PlaceCamera(*view->Camera());
    view->setAmbientLight(100);
    view->setFloodLight(80);
    view->Update();
  } else {
    Module1::ConvertTo3DMF(texture);
  }

  didPixMap = true;
  if (picture) picture->hide();
  frm3DShape* window = frm3DShape::instance();
  window->show();
  window->activateWindow();

  if (RadioIndex == 14) {
    for (QWidget* control : {static_cast<QWidget*>(StaticText65), static_cast<QWidget*>(Rectangle15),
                             static_cast<QWidget*>(StaticText59), static_cast<QWidget*>(PushButton28)})
      control->setEnabled(true);
    for (Widgets::Canvas* well : Canvas4) well->setEnabled(true);
  } else {
    setAllEnabled(shapePageControls(*this), true);
    BevelButton1->setEnabled(false);
  }
  // "Cancel" must be at hand whether or not the palette's timer runs.
  PushButton1->setEnabled(true);
}

void Window1::Clear3D() {
  // The document has the keys again: a palette field left with the focus
  // (the 3D Text caption) would take Ctrl+Z and the other Edit shortcuts
  // for its own text whenever the palette is the active window.
  if (Widgets::takesText(focusWidget())) PushButton1->setFocus();
  BevelButton1->setEnabled(true);
  GroupBox2->setEnabled(true);
  setAllEnabled(shapePageControls(*this), false);
  didPixMap = false;
  for (QWidget* control : {static_cast<QWidget*>(PushButton22), static_cast<QWidget*>(PushButton24),
                           static_cast<QWidget*>(PushButton25), static_cast<QWidget*>(PushBtnDoIt),
                           static_cast<QWidget*>(PushBtnApply), static_cast<QWidget*>(Slider1z),
                           static_cast<QWidget*>(Slider10), static_cast<QWidget*>(Slider11),
                           static_cast<QWidget*>(CheckBox4), static_cast<QWidget*>(PushButton23)})
    control->setEnabled(false);
  for (int face = 0; face < 6; ++face) {
    p6SideCube[size_t(face)] = Picture();
    Canvas4[face]->setEnabled(false);
    Canvas4[face]->update();
  }
  StaticText65->setEnabled(false);
  Rectangle15->setEnabled(false);
  StaticText59->setEnabled(true);
  PushButton28->setEnabled(false);
}

void Window1::PushButton14_Action() { Shapes3D::ApplyPreview(); }
void Window1::PushButton28_Action() { Shapes3D::ApplyPreview(); }

void Window1::PushButton4_Action() { nudge(*this, Nudge::Pitch, +1); }
void Window1::PushButton7_Action() { nudge(*this, Nudge::Pitch, -1); }
void Window1::PushButton8_Action() { nudge(*this, Nudge::Roll, +1); }
void Window1::PushButton9_Action() { nudge(*this, Nudge::Roll, -1); }
void Window1::PushButton10_Action() { nudge(*this, Nudge::Yaw, +1); }
void Window1::PushButton11_Action() { nudge(*this, Nudge::Yaw, -1); }
void Window1::PushButton12_Action() { nudge(*this, Nudge::Scale, +1); }
void Window1::PushButton13_Action() { nudge(*this, Nudge::Scale, -1); }
void Window1::PushButton15_Action() { nudge(*this, Nudge::X, +1); }
void Window1::PushButton16_Action() { nudge(*this, Nudge::X, -1); }
void Window1::PushButton17_Action() { nudge(*this, Nudge::Y, +1); }
void Window1::PushButton18_Action() { nudge(*this, Nudge::Y, -1); }

// Restoring the settings at open sets the slider too; only a preview's
// enabled page reaches the view.
void Window1::Slider3_ValueChanged() {
  frm3DShape* window = frm3DShape::existing();
  if (!PushButton14->isEnabled() || !window) return;
  window->Ozi3DSpace1->setAmbientLight(Slider3->value());
  window->Ozi3DSpace1->setFloodLight(Slider3->value());
  window->Ozi3DSpace1->Update();
}

bool Window1::Rectangle5_MouseDown(int, int) {
  const std::optional<QColor> chosen = Shapes3D::ChooseColor(this, Rectangle5->FillColor(), "Select Background Color");
  if (!chosen) return false;
  Rectangle5->setFillColor(*chosen);
  frm3DShape* window = frm3DShape::existing();
  if (Module1::IsIn3DMode && window) {
    window->Ozi3DSpace1->setSkyColor(chosen->rgb());
    window->Ozi3DSpace1->Update();
  }
  return false;
}

void Window1::CheckBox3_Action() {
  frm3DShape* window = frm3DShape::existing();
  // The backdrop comes a moment after the window opens (its set-up timer).
  if (!CheckBox3->isEnabled() || !window || !window->bkObj) return;
  window->bkObj->Visible = CheckBox3->isChecked();
  window->Ozi3DSpace1->Update();
}

void Window1::PopupMenu1_Change() {
  const int row = PopupMenu1->currentIndex();
  if (row < 0 || row >= ShapeModel::kShapeCount) return;
  frm3DShape* window = frm3DShape::existing();
  if (didPixMap && ShapeIndex != row && window && window->Obj3D) {
    Ozi3DSpace* view = window->Ozi3DSpace1;
    const Object3DRef old = window->Obj3D;
    view->Objects()->Remove(old);
    Module1::Stored3DMF = ShapeModel::FillTemplate(Shapes3D::ShapeTemplate(row), window->PixMap);
    window->Obj3D = ShapeModel::BuildShape(Module1::Stored3DMF);
    // Place and turn carry over; the size starts again at 1.
    window->Obj3D->Position = old->Position;
    window->Obj3D->Orientation = old->Orientation;
    view->Objects()->Append(window->Obj3D);
    view->Update();
  }
  ShapeIndex = row;
}

void Window1::PushButton27_Action() {
  if (!Shapes3D::showViewer) return;
  Module1::UseStored3DMF = true;
  Shapes3D::showViewer();
  if (frm3DShape* window = frm3DShape::existing()) window->hide();
}

void Window1::_mnuSave3DMF_Action() {
  const QString proposed = DocumentPlace::proposedPath(documentFolder, LastName + " 3DMF", ".3dmf");
  const QString path =
      DocumentDialogs::askForFileToSave(this, "Save 3DMF", proposed, "3DMF (*.3dmf)", Shapes3D::chooseSave3DMFFile);
  if (path.isEmpty()) return;
  const QString text = RadioIndex == 6 ? Module1::Stored3DMF
                       : Shapes3D::deformModelText ? Shapes3D::deformModelText()
                                                   : QString();
  QString error;
  if (!saveFile(path, text.toLatin1(), &error)) Module1::ShowMessageBox("Unable to save the 3DMF file: " + error, 2);
}
