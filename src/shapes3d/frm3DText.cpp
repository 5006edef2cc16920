#include "shapes3d/frm3DText.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "app/Module1.h"
#include "app/Resources.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"

namespace {

frm3DText* theTextWindow = nullptr;
constexpr double kMoveStep = 1.0;
constexpr double kTurnStep = 0.075;

}  // namespace

frm3DText* frm3DText::instance() {
  if (!theTextWindow) {
    theTextWindow = new frm3DText();
    theTextWindow->Event_Open();
  }
  return theTextWindow;
}

frm3DText* frm3DText::existing() { return theTextWindow; }

frm3DText::frm3DText() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QStringLiteral("3D Text"));
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  resize(400, 400);
  view = new Ozi3DSpace(this);
  view->setObjectName(QStringLiteral("view"));
  view->setGeometry(0, 0, 400, 400);
  view->setFocusPolicy(Qt::NoFocus);
  view->setFieldOfView(TextLetters::kFieldOfView);
  view->setHither(0);
  view->setYon(5000);
  view->setSkyColor(0xffffff);
  view->setAmbientLight(80);
  view->setFloodLight(90);
  connect(view, &Ozi3DSpace::MouseDown, this, [this](int x, int y) { dragging_ = view_MouseDown(x, y); });
  connect(view, &Ozi3DSpace::MouseDrag, this, [this](int x, int y) {
    if (dragging_) view_MouseDrag(x, y);
  });
  connect(view, &Ozi3DSpace::MouseUp, this, [this](int, int) { dragging_ = false; });
}

frm3DText::~frm3DText() {
  if (theTextWindow == this) theTextWindow = nullptr;
}

void frm3DText::Event_Open() {
  LoadFonts();
  Window1* palette = Window1::instance();
  Module1::IsIn3DMode = true;
  palette->PushButton23->setEnabled(true);
  palette->GroupBox2->setEnabled(false);

  Dialog1* picture = Dialog1::existing();
  const QRect box = picture ? picture->coveredArea() : QRect();
  myPict = box.isEmpty() ? Picture() : palette->OPict.copy(box);
  const QSize fitted = TextLetters::FittedSize(myPict.size());
  Picture shown;
  if (!fitted.isEmpty())
    shown = Picture(myPict.image().scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

  const QSize viewSize = shown.isNull() ? QSize(TextLetters::kViewLongSide, TextLetters::kViewLongSide) : fitted;
  setFixedSize(viewSize.expandedTo(minimumSize()));
  view->setGeometry(QRect(QPoint(0, 0), viewSize));
  if (picture) {
    move(picture->pos());
    picture->hide();
  }

  const double distance = TextLetters::ViewDistance(view->width(), view->height(), view->FieldOfView());
  view->Camera()->Position.Z = float(TextLetters::kPlaneDistance * distance);
  pObj = TextLetters::PicturePlane(shown);
  view->Objects()->Append(pObj);
  view->Update();

  myScale = TextLetters::kOpeningScale;
  myScaleDelta = 1;
  ResetText();
  ChangeTextColor(palette->Rectangle10->FillColor().rgb());
}

void frm3DText::Event_Close() { Module1::IsIn3DMode = false; }

void frm3DText::LoadFonts() {
  Widgets::ProgressBar* bar = Window1::instance()->PBar;
  bar->setMaximum(TextLetters::kModelCount - 1);
  myFonts = TextLetters::CutModels(Resources::Font1().toLatin1(), [bar](int done) { bar->setValue(done); });
  bar->setValue(0);
  maker_.setModels(myFonts);
}

int frm3DText::GetAlphaIndex(const QString& character) const { return TextLetters::GetAlphaIndex(character); }

void frm3DText::ResetText() {
  Window1* palette = Window1::existing();
  if (!palette) return;
  Vector3D place;
  Quaternion turn;
  if (!mGroup) {
    const double distance = TextLetters::ViewDistance(view->width(), view->height(), view->FieldOfView());
    place = TextLetters::RowOrigin(*view->Camera(), view->width(), view->height(), distance);
  } else {
    // Moves and turns made with the keys or the pointer survive a rebuild.
    place = mGroup->Position;
    turn = mGroup->Orientation;
    view->Objects()->Remove(mGroup);
  }
  mGroup = std::make_shared<Group3D>();
  mGroup->Position = place;
  mGroup->Orientation = turn;
  mLetters = maker_.Letters(palette->EditField5->text(), palette->Slider14->value(), myScale, myScaleDelta);
  for (const Object3DRef& letter : mLetters) mGroup->Append(letter);
  mGroup->Update();
  view->Objects()->Append(mGroup);
  view->Update();
}

void frm3DText::ChangeTextColor(QRgb colour) {
  for (QByteArray& model : myFonts) model = TextLetters::Recolour(model, colour);
  maker_.setModels(myFonts);
  ResetText();
}

bool frm3DText::Event_KeyDown(const QString& key) {
  if (!mGroup || key.isEmpty()) return false;
  const char16_t code = key.at(0).unicode();
  switch (code) {
    case 28: mGroup->Position.X = float(mGroup->Position.X - kMoveStep); break;
    case 29: mGroup->Position.X = float(mGroup->Position.X + kMoveStep); break;
    case 30: mGroup->Position.Y = float(mGroup->Position.Y + kMoveStep); break;
    case 31: mGroup->Position.Y = float(mGroup->Position.Y - kMoveStep); break;
    default: {
      const QString letter = key.left(1).toUpper();
      if (letter == "Q") mGroup->Pitch(kTurnStep);
      else if (letter == "W") mGroup->Pitch(-kTurnStep);
      else if (letter == "A") mGroup->Roll(kTurnStep);
      else if (letter == "S") mGroup->Roll(-kTurnStep);
      else if (letter == "Z") mGroup->Yaw(kTurnStep);
      else if (letter == "X") mGroup->Yaw(-kTurnStep);
      else if (letter == "," || letter == "<") {
        // The letters stop at their smallest size instead of vanishing or
        // turning inside out.
        if (myScale - TextLetters::kScaleStep < TextLetters::kMinimumScale - 1e-9) return false;
        myScale -= TextLetters::kScaleStep;
        myScaleDelta -= 1;
        ResetText();
        return false;
      } else if (letter == "." || letter == ">") {
        myScale += TextLetters::kScaleStep;
        myScaleDelta += 1;
        ResetText();
        return false;
      } else {
        return false;
      }
    }
  }
  mGroup->Update();
  view->Update();
  return false;
}

Vector3D frm3DText::ScreenToWorld(Ozi3DSpace* space, int x, int y) const {
  const double distance = TextLetters::ViewDistance(space->width(), space->height(), space->FieldOfView());
  return TextLetters::ScreenToWorld(*space->Camera(), space->width(), space->height(), distance, x, y);
}

bool frm3DText::view_MouseDown(int x, int y) {
  const Element3DRef hit = view->FindObject(x, y);
  if (!hit || !mGroup) return false;
  for (const Object3DRef& letter : mLetters) {
    if (letter != hit) continue;
    oPos = mGroup->Position.Minus(ScreenToWorld(view, x, y));
    return true;
  }
  return false;
}

void frm3DText::view_MouseDrag(int x, int y) {
  if (!mGroup) return;
  mGroup->Position = ScreenToWorld(view, x, y).Plus(oPos);
  mGroup->Update();
  view->Update();
}

Picture frm3DText::RenderLetters() {
  const bool planeShown = pObj && pObj->Visible;
  if (pObj) pObj->Visible = false;
  Picture letters = view->GetPictureWithCoverage(myPict.Width(), myPict.Height());
  if (pObj) pObj->Visible = planeShown;
  return letters;
}

// The render and the undo copy come first: when either fails the preview
// stays open and the document as it was.
bool frm3DText::doRender() {
  Window1* palette = Window1::instance();
  const Picture letters = RenderLetters();
  Picture document = myPict.copy();
  if (letters.isNull() || !letters.hasMask() || document.isNull()) {
    Module1::ShowMessageBox("The 3D text could not be turned into a picture: there is not enough memory.", 2);
    return false;
  }
  if (!Module1::SetKeepPicture(palette->OPict)) return false;
  pObj->Visible = false;
  view->Update();

  palette->Clear3D();
  // Letters of any colour, white included, cover the box where they are drawn.
  document.drawPictureThroughMask(letters, letters.mask(), 0, 0);
  palette->OPict = document;

  Dialog1* picture = Dialog1::instance();
  picture->startPict = palette->OPict;
  picture->SizeToPicture();
  palette->didDrag = false;
  picture->showAfter3DPreview();
  palette->PushButton1->setText("Convert");
  picture->setModified(true);
  palette->CanSave = true;
  palette->CanApply = false;
  Close();
  return true;
}

void frm3DText::Close() {
  closingByProgram_ = true;
  close();
}

void frm3DText::closeEvent(QCloseEvent* event) {
  if (!closingByProgram_) {
    // The window has no close box; a close from the window manager (or the
    // system) is a Cancel, so the palette never stays in 3D mode without it.
    closingByProgram_ = true;
    if (Window1* palette = Window1::existing()) palette->Cancel3D();
  }
  Event_Close();
  event->accept();
  // The next use makes a fresh window at once, while this one is deleted
  // when control returns to the event loop.
  if (theTextWindow == this) theTextWindow = nullptr;
}

void frm3DText::keyPressEvent(QKeyEvent* event) {
  Event_KeyDown(keyString(event));
  event->ignore();
}
