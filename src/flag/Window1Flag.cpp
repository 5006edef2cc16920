// The palette's side of the Animated Flag: Convert's step, the flag page's
// sliders, swatches and Apply buttons, and Cancel.
#include "app/Module1.h"
#include "flag/Flag.h"
#include "flag/FlagCapture.h"
#include "flag/FlagScene.h"
#include "flag/frmFlag.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/Return3DApply.h"
#include "shapes3d/Shapes3D.h"

namespace {

constexpr QRgb kSkyColor = 0xA8DAEA;
constexpr QRgb kPoleColor = 0xC0AD66;

void setSky(QRgb colour) {
  Window1::instance()->Rectangle13->setFillColor(QColor::fromRgb(colour));
  frmFlag* window = frmFlag::existing();
  if (Module1::IsIn3DMode && window) {
    window->view->setSkyColor(colour);
    window->view->Update();
  }
}

void setPole(QRgb colour) {
  Window1::instance()->Rectangle14->setFillColor(QColor::fromRgb(colour));
  frmFlag* window = frmFlag::existing();
  if (Module1::IsIn3DMode && window && window->mFlagObj && window->mFlagObj->MaterialCount() > 0) {
    window->mFlagObj->Material(0).DiffuseColor = colour & 0xffffff;
    window->view->Update();
  }
}

void chooseColour(Widgets::ColorRectangle* swatch, const QString& prompt, void (*apply)(QRgb)) {
  const std::optional<QColor> chosen = Shapes3D::ChooseColor(Window1::instance(), swatch->FillColor(), prompt);
  if (chosen) apply(chosen->rgb() & 0xffffff);
}

// The flag view, or null: the render of the camera's own place, and for the
// anaglyph its mix with the render from the right eye. The camera goes
// back to its place, so a failure leaves the flag as it was.
Picture renderView(frmFlag& window, bool anaglyph) {
  Ozi3DSpace* view = window.view;
  view->Update();
  window.update();
  const Picture left = view->GetPicture();
  if (left.isNull() || !anaglyph) return left;
  Element3D& camera = *view->Camera();
  const Vector3D place = camera.Position;
  const Quaternion turn = camera.Orientation;
  FlagScene::MoveToRightEye(camera);
  const Picture right = view->GetPicture();
  camera.Position = place;
  camera.Orientation = turn;
  return FlagScene::AnaglyphMix(left, right);
}

}  // namespace

namespace Flag {

bool StartFlag() {
  Window1* w = Window1::instance();
  Dialog1* picture = Dialog1::existing();
  const QRect box = picture ? picture->coveredArea() : QRect();
  if (w->OPict.isNull() || box.isEmpty()) {
    Module1::ShowMessageBox("Select the part of the picture to show on the flag first.", 0);
    w->PushButton1->setText("Convert");
    w->Clear3D();
    return false;
  }
  frmFlag* window = frmFlag::instance();
  window->show();
  window->activateWindow();
  // "Cancel" must be at hand whether or not the palette's timer runs.
  w->PushButton1->setEnabled(true);
  return true;
}

bool ApplyFlag(bool anaglyph) {
  Window1* w = Window1::instance();
  frmFlag* window = frmFlag::existing();
  if (!window) return false;
  // No tick may move the cloth between the two renders or while the
  // document changes.
  window->Timer1->stop();
  const Picture snapshot = renderView(*window, anaglyph);
  if (snapshot.isNull()) {
    Module1::ShowMessageBox(
        "The flag view could not be turned into a picture. Make the window smaller and try again.", 2);
    window->Timer1->start();
    return false;
  }
  if (!Module1::SetKeepPicture(w->OPict)) {
    window->Timer1->start();
    return false;
  }

  w->Clear3D();
  w->OPict = snapshot;
  const QPoint place = window->pos();
  showPictureAfter3DApply(*w, place);
  window->Close();
  return true;
}

}  // namespace Flag

void Window1::bindFlagHandlers() {
  const auto unique = Qt::UniqueConnection;
  connect(Slider12, &QSlider::valueChanged, this, &Window1::Slider12_ValueChanged, unique);
  connect(Slider13, &QSlider::valueChanged, this, &Window1::Slider13_ValueChanged, unique);
  connect(PushButton20, &QPushButton::clicked, this, &Window1::PushButton20_Action, unique);
  connect(PushButton21, &QPushButton::clicked, this, &Window1::PushButton21_Action, unique);
  connect(PushButton26, &QPushButton::clicked, this, &Window1::PushButton26_Action, unique);
  frmFlag::captureFrame = FlagCapture::CaptureFrame;
  // Closing the flag window, whoever closes it, finishes a running movie.
  frmFlag::aboutToClose = [](frmFlag& window) {
    if (window.doSaveMovie) FlagCapture::StopCapture(window);
  };
  StaticText63->onMouseDown = [this](int x, int y) { return StaticText63_MouseDown(x, y); };
  StaticText63->onMouseUp = [this](int x, int y) { StaticText63_MouseUp(x, y); };
  StaticText64->onMouseDown = [this](int x, int y) { return StaticText64_MouseDown(x, y); };
  StaticText64->onMouseUp = [this](int x, int y) { StaticText64_MouseUp(x, y); };
  Rectangle13->onMouseDown = [this](int x, int y) { return Rectangle13_MouseDown(x, y); };
  Rectangle14->onMouseDown = [this](int x, int y) { return Rectangle14_MouseDown(x, y); };
}

void Window1::DoFlag() { Flag::StartFlag(); }

// Without a flag window the page keeps the value; the next flag starts
// from it.
void Window1::Slider12_ValueChanged() {
  if (frmFlag* window = frmFlag::existing()) window->cloth.params.gWindFactor = WindFromSlider(Slider12->value());
}

void Window1::Slider13_ValueChanged() {
  if (frmFlag* window = frmFlag::existing()) window->cloth.params.gGravity = GravityFromSlider(Slider13->value());
}

bool Window1::StaticText63_MouseDown(int, int) { return true; }
void Window1::StaticText63_MouseUp(int, int) { setSky(kSkyColor); }
bool Window1::Rectangle13_MouseDown(int, int) {
  chooseColour(Rectangle13, "Select Sky Color", setSky);
  return false;
}

bool Window1::StaticText64_MouseDown(int, int) { return true; }
void Window1::StaticText64_MouseUp(int, int) { setPole(kPoleColor); }
bool Window1::Rectangle14_MouseDown(int, int) {
  chooseColour(Rectangle14, "Select Pole Color", setPole);
  return false;
}

void Window1::PushButton20_Action() { Flag::ApplyFlag(false); }
void Window1::PushButton21_Action() { Flag::ApplyFlag(true); }
void Window1::PushButton26_Action() { FlagCapture::StartOrStop(); }
