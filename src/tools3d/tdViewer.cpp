/*
 * Shows a 3D model in a scene with a sky and, until a model is loaded, a spinning box, and lets
 * the user move, light, load and photograph it. The constructor builds the controls and Event_Open
 * fills the scene with clouds2 (sky), ob (model) and ob2 (box). Three timers then drive it: Timer1
 * applies held keys and draws when doupdate is set, Timer2 sways the model and Timer3 turns the
 * box. Loading goes through showModel, which swaps ob. Closing stops the timers and releases the
 * shared pointer, so the next Show starts afresh.
 */
#include "picture/FileDialogs.h"
#include "tools3d/tdViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>

#include "app/Module1.h"
#include "app/Resources.h"
#include "palette/Window1.h"
#include "picture/DocumentPlace.h"
#include "platform/3d/Reader3DMF.h"
#include "platform/KeyState.h"
#include "platform/formats/PictCodec.h"
#include "platform/PictureFiles.h"
#include "platform/SaveFile.h"
#include "platform/widgets/ColorRectangle.h"
#include "shapes3d/frm3DShape.h"
#include "tools3d/EdgeLocks.h"
#include "tools3d/SwapModel.h"
#include "tools3d/ViewerKeys.h"

namespace {

tdViewer* theViewer = nullptr;

Widgets::StaticText* whiteLabel(QWidget* parent, const char* name, const QRect& box, const QString& text) {
  auto* label = new Widgets::StaticText(parent);
  label->setObjectName(name);
  label->setGeometry(box);
  label->setText(text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(colours);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

// Event_Open has to follow the constructor at once: the timers are already started and their
// handlers use ob and ob2 without a null test. They cannot fire before control is back in the
// event loop, and by then the scene exists.
tdViewer* tdViewer::instance() {
  if (!theViewer) {
    theViewer = new tdViewer();
    theViewer->Event_Open();
  }
  return theViewer;
}

tdViewer* tdViewer::existing() { return theViewer; }

void tdViewer::Show() {
  tdViewer* viewer = instance();
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

tdViewer::tdViewer() : QMainWindow(nullptr) {
  setObjectName("tdViewer");
  // Qt deletes the window after it closes, so no pointer to it may be kept beyond that; closeEvent
  // clears theViewer for this reason.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("3DMF Viewer");
  KeyState::install();
  menu = new MenuBar2(this);
  setMenuBar(menu);
  auto* content = new LockedArea(this);
  content->resize(600, 500);
  content->setAutoFillBackground(true);
  QPalette back = content->palette();
  back.setColor(QPalette::Window, QColor(0x40, 0x00, 0x40));
  content->setPalette(back);
  setCentralWidget(content);
  // The window's size includes the menu bar, so its height is added to keep the content area
  // itself at least 340 high, and 500 at the start.
  setMinimumSize(410, 340 + menu->sizeHint().height());
  setMaximumSize(32000, 32000);
  resize(600, 500 + menu->sizeHint().height());

  view = new Ozi3DSpace(content);
  view->setObjectName("view");
  view->setGeometry(5, 40, 590, 452);
  view->setFocusPolicy(Qt::NoFocus);
  view->setHither(5);
  view->setYon(5000);
  view->setFieldOfView(50);
  view->setSkyColor(0xC8C8FF);
  // Only a first value: Event_Open sets 80 before the window is shown.
  view->setAmbientLight(30);
  view->setAmbientColor(0xFFFFFF);
  view->setFloodLight(90);
  view->setFloodColor(0xFFFFFF);
  view->setWireframe(false);

  StaticText1 = whiteLabel(content, "StaticText1", {5, 5, 309, 32},
                           "Use the arrow keys, < and >, Q, W, A, S, Z and X to move the object.");
  StaticText1->setWordWrap(true);
  Timer1 = new QTimer(this);
  Timer1->setInterval(33);
  StaticText2 = whiteLabel(content, "StaticText2", {472, 8, 59, 20}, "Ambient");
  LittleArrows1 = new Widgets::LittleArrows(content);
  LittleArrows1->setObjectName("LittleArrows1");
  LittleArrows1->setGeometry(535, 8, 13, 23);
  st3 = whiteLabel(content, "st3", {554, 8, 34, 20}, "0");
  Timer2 = new QTimer(this);
  Timer2->setInterval(50);
  Timer3 = new QTimer(this);
  Timer3->setInterval(33);
  StaticText3 = whiteLabel(content, "StaticText3", {356, 8, 39, 20}, "Flood");
  LittleArrows2 = new Widgets::LittleArrows(content);
  LittleArrows2->setObjectName("LittleArrows2");
  LittleArrows2->setGeometry(407, 8, 13, 23);
  StaticText4 = whiteLabel(content, "StaticText4", {426, 8, 34, 20}, "0");

  // The boxes above are laid out for 600 x 500. The view, for example, spans 5 to 595 across and
  // 40 to 492 down, leaving 5 pixels at the right and 8 below, and is locked to all four edges.
  content->locks.setBaseSize({600, 500});
  content->locks.lock(view, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
  for (QWidget* control : std::initializer_list<QWidget*>{StaticText2, LittleArrows1, st3, StaticText3, LittleArrows2, StaticText4})
    content->locks.lock(control, Qt::RightEdge);

  connect(Timer1, &QTimer::timeout, this, &tdViewer::Timer1_Action);
  connect(Timer2, &QTimer::timeout, this, &tdViewer::Timer2_Action);
  connect(Timer3, &QTimer::timeout, this, &tdViewer::Timer3_Action);
  connect(LittleArrows1, &Widgets::LittleArrows::Up, this, &tdViewer::LittleArrows1_Up);
  connect(LittleArrows1, &Widgets::LittleArrows::Down, this, &tdViewer::LittleArrows1_Down);
  connect(LittleArrows2, &Widgets::LittleArrows::Up, this, &tdViewer::LittleArrows2_Up);
  connect(LittleArrows2, &Widgets::LittleArrows::Down, this, &tdViewer::LittleArrows2_Down);

  // The lambda drops the checked flag that triggered carries, since the handlers take no
  // arguments.
  const auto bind = [this](const char* name, void (tdViewer::*handler)()) {
    connect(menu->item(name), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind("FileLoad3DMF", &tdViewer::_FileLoad3DMF_Action);
  bind("OptionsToggleAutoRotate", &tdViewer::_OptionsToggleAutoRotate_Action);
  bind("OptionsToggleWireframe", &tdViewer::_OptionsToggleWireframe_Action);
  bind("mnuCloseViewer", &tdViewer::_mnuCloseViewer_Action);
  bind("mnuSavePict", &tdViewer::_mnuSavePict_Action);
  bind("mnuToggleBackground", &tdViewer::_mnuToggleBackground_Action);
  bind("mnuSetBackgroundColor", &tdViewer::_mnuSetBackgroundColor_Action);
  bind("mnuIncSize", &tdViewer::_mnuIncSize_Action);
  bind("mnuCreateNew", &tdViewer::_mnuCreateNew_Action);
  // Refreshes the enabled states each time a menu opens, because the palette's picture can come or
  // go without the viewer being told.
  for (QAction* title : menu->actions())
    if (QMenu* sub = title->menu()) connect(sub, &QMenu::aboutToShow, this, &tdViewer::Event_EnableMenuItems);

  Timer1->start();
  Timer2->start();
  Timer3->start();
}

tdViewer::~tdViewer() {
  if (theViewer == this) theViewer = nullptr;
}

void tdViewer::Event_Open() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().left() + 100, y());
  // An object at the origin is 600 units away, well within the 5 to 5000 drawing range set in the
  // constructor.
  view->Camera()->Position.Z = 600.0f;

  clouds2 = std::make_shared<Object3D>();
  clouds2->AddShapeFromString(Resources::sky(), -1);
  clouds2->RenderBackFaces = true;
  clouds2->setScale(30.0);
  // About pi/2 radians, a quarter turn.
  clouds2->Pitch(1.570795);
  clouds2->MoveForward(750.0);
  view->Objects()->Append(clouds2);

  view->setAmbientLight(80);
  st3->setText("80");
  StaticText4->setText(QString::number(view->FloodLight()));

  ob = std::make_shared<Object3D>();
  ob->RenderBackFaces = true;
  view->Objects()->Append(ob);

  // Created even when a stored model is shown, because Timer3 turns it regardless. In that case it
  // has no shapes and is not in the scene, so the ShapeCount test keeps Timer3 from drawing.
  ob2 = std::make_shared<Object3D>();
  if (Module1::UseStored3DMF) {
    ob->AddShapeFromString(Module1::Stored3DMF, -1);
    ob->setShape(1);
  } else {
    ob2->RenderBackFaces = true;
    ob2->AddShapeFromString(Resources::ruvbox(), -1);
    ob2->setScale(2.0);
    view->Objects()->Append(ob2);
  }
  menu->item("OptionsToggleAutoRotate")->setChecked(true);
  // The field and the menu mark must agree: _mnuIncSize_Action flips the field, while Timer1 reads
  // the mark.
  largeSteps_ = true;
  menu->item("mnuIncSize")->setChecked(true);
  Event_EnableMenuItems();
  redraw();
}

void tdViewer::Event_Close() {
  if (Module1::UseStored3DMF) {
    // The shape preview may have ended (Apply, Cancel) while the viewer was open.
    if (frm3DShape* shapeWindow = frm3DShape::existing()) shapeWindow->setVisible(true);
  }
  // Cleared on every close, so a later viewer opens with the box unless the flag is set again.
  Module1::UseStored3DMF = false;
}

// Stops the timers before anything else so that no tick works on a closing window. The pointer is
// released here, not only in the destructor, because deletion comes later: a Show in between then
// builds a new viewer, and the destructor's comparison leaves that one alone.
void tdViewer::closeEvent(QCloseEvent* event) {
  Timer1->stop();
  Timer2->stop();
  Timer3->stop();
  Event_Close();
  event->accept();
  if (theViewer == this) theViewer = nullptr;
}

// Keys count only while the viewer is the active window, so typing elsewhere does not move the
// model.
bool tdViewer::keysReachViewer() const { return activeHook ? activeHook() : isActiveWindow(); }

void tdViewer::redraw() {
  view->Update();
  // Qt's own update, which schedules a repaint instead of painting at once.
  view->update();
}

void tdViewer::Timer1_Action() {
  if (keysReachViewer() && ob && ViewerKeys::ApplyHeldKeys(*ob, menu->item("mnuIncSize")->isChecked()))
    doupdate = true;
  // The light arrows also set doupdate, so their changes are drawn here within a tick of about 33
  // ms, even when the viewer is not active. Several clicks between two ticks cost one drawing.
  if (doupdate) {
    redraw();
    doupdate = false;
  }
}

// The sign of count is the direction and its size the progress. From 1 it takes 49 ticks to reach
// 50, turning 49 x 0.02 = 0.98 radians in about 2.45 seconds; it then restarts at -1 and takes 49
// ticks back to -50. Equal swings keep the model from drifting away from its heading.
void tdViewer::Timer2_Action() {
  if (count > -1) {
    ++count;
    ob->Yaw(0.02);
  }
  if (count < 0) {
    --count;
    ob->Yaw(-0.02);
  }
  if (count == -50) count = 1;
  if (count == 50) count = -1;
  redraw();
}

void tdViewer::Timer3_Action() {
  ob2->Yaw(0.01);
  ob2->Pitch(0.051);
  ob2->Roll(0.03);
  // Once a model has replaced the logo box, the box turns unseen: drawing
  // the scene for it again would only double the sway's work.
  if (ob2->Visible && ob2->ShapeCount() > 0) redraw();
}

void tdViewer::LittleArrows1_Up() {
  view->setAmbientLight(view->AmbientLight() + 3);
  // Read back from the view, so the label shows the value the view really holds.
  st3->setText(QString::number(view->AmbientLight()));
  doupdate = true;
}

void tdViewer::LittleArrows1_Down() {
  view->setAmbientLight(view->AmbientLight() - 3);
  st3->setText(QString::number(view->AmbientLight()));
  doupdate = true;
}

void tdViewer::LittleArrows2_Up() {
  view->setFloodLight(view->FloodLight() + 3);
  StaticText4->setText(QString::number(view->FloodLight()));
  doupdate = true;
}

void tdViewer::LittleArrows2_Down() {
  view->setFloodLight(view->FloodLight() - 3);
  StaticText4->setText(QString::number(view->FloodLight()));
  doupdate = true;
}

void tdViewer::Event_EnableMenuItems() {
  // The sky hides the background colour, so choosing one is offered only when the sky is hidden or
  // wireframe is on. The null test covers a call before Event_Open has made the sky.
  menu->item("mnuSetBackgroundColor")->setEnabled(!clouds2 || !clouds2->Visible || view->Wireframe());
  Window1* palette = Window1::existing();
  menu->item("mnuCreateNew")->setEnabled(!(palette && palette->OpenedPict));
}

void tdViewer::_FileLoad3DMF_Action() {
  const QString path = DocumentDialogs::askForFileToOpen(this, "Open 3DMF", QString(), chooseOpenFile);
  if (path.isEmpty()) return;
  LoadModel(path);
}

void tdViewer::showModel(const Object3DRef& model) {
  // The new model takes the old one's place, turn and size; the old one
  // leaves the scene.
  model->Position = ob->Position;
  model->Orientation = ob->Orientation;
  model->setScale(ob->signedScale());
  model->RenderBackFaces = true;
  // The old model must leave the scene while ob still refers to it; after the assignment the
  // viewer has no other handle to remove it by.
  view->Objects()->Remove(ob);
  ob = model;
  view->Objects()->Append(ob);
  ob2->Visible = false;
  redraw();
}

// Tries the content as a 3DMF model first and as a picture second; the scene and modelFolder
// change only when one of them succeeds. modelReason picks the failure message: it stays true if
// the content could not be read, and after a failed build it is true only if the text looks like
// 3DMF.
bool tdViewer::LoadModel(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  QByteArray text;
  QString modelError;
  // A file that cannot be read, or that begins as a 3DMF file, fails for
  // the reason the reader gives; any other file was perhaps meant as a
  // picture.
  bool modelReason = true;
  if (SwapModel::ReadWholeFile(path, &text, &modelError)) {
    if (Object3DRef model = SwapModel::BuildModel(text, &modelError)) {
      showModel(model);
      modelFolder = QFileInfo(path).absolutePath();
      return true;
    }
    modelReason = looksLike3DMF(text.constData(), size_t(text.size()));
  }
  QString pictureError;
  const Picture picture = PictureFiles::open(path, &pictureError);
  if (!picture.isNull()) {
    auto model = std::make_shared<Object3D>();
    model->AddShapePicture(picture, 1.0, -1);
    showModel(model);
    modelFolder = QFileInfo(path).absolutePath();
    return true;
  }
  Module1::ShowMessageBox(modelReason ? SwapModel::OpenFailureMessage(name, modelError)
                                      : "Unable to open " + name + ": it is neither a 3DMF model nor a picture.",
                          2);
  return false;
}

void tdViewer::_mnuCreateNew_Action() {
  // The state may be stale when the command comes without its menu having been opened, so it is
  // worked out again before being trusted.
  Event_EnableMenuItems();
  if (!menu->item("mnuCreateNew")->isEnabled()) return;
  const Picture snapshot = view->GetPicture();
  if (snapshot.isNull()) {
    Module1::ShowMessageBox("Error creating picture.", 2);
    return;
  }
  Window1* palette = Window1::instance();
  palette->activateWindow();
  palette->CreateThisPicture(snapshot);
  // The palette was brought to the front for the hand-off; this returns the viewer to the top. The
  // states are refreshed afterwards because the palette may now hold a picture.
  if (isVisible()) {
    raise();
    activateWindow();
  }
  Event_EnableMenuItems();
}

void tdViewer::_mnuSavePict_Action() {
  const QString proposed =
      DocumentPlace::proposedPath(modelFolder, QStringLiteral("3DMF View Picture"), PictureFiles::pictExtension());
  QString path =
      DocumentDialogs::askForFileToSave(this, "Save Picture", proposed, PictureFiles::pictDialogFilter(), chooseSaveFile);
  if (path.isEmpty()) return;
  // Only a name without a suffix gets the extension: "view" is extended, while "view 1.2" counts
  // "2" as its suffix and stays as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += PictureFiles::pictExtension();
  SaveViewAs(path);
}

bool tdViewer::SaveViewAs(const QString& path) {
  const Picture snapshot = view->GetPicture();
  if (snapshot.isNull()) {
    Module1::ShowMessageBox("Error saving picture.", 1);
    return false;
  }
  QString error;
  // The encoder runs inside saveFile, which passes it the device to write to and gets its success
  // back as the result.
  if (!saveFile(path, [&snapshot](QIODevice& file) { return PictCodec::encode(snapshot, &file); }, &error)) {
    Module1::ShowMessageBox("Unable to save picture: " + QFileInfo(path).fileName() + " (" + error + ")", 2);
    return false;
  }
  return true;
}

void tdViewer::_mnuCloseViewer_Action() { close(); }

void tdViewer::_OptionsToggleAutoRotate_Action() {
  QAction* item = menu->item("OptionsToggleAutoRotate");
  // The timer's state decides, not the menu mark, which Qt may already have flipped. Timer1 keeps
  // running, so keys and light arrows still work while the rotation is off.
  if (Timer2->isActive()) {
    Timer2->stop();
    Timer3->stop();
    item->setChecked(false);
  } else {
    Timer2->start();
    Timer3->start();
    item->setChecked(true);
  }
}

// A click on a checkable item flips its mark before the handler runs; the
// handler sets it from the viewer's own state, so both ways agree.
void tdViewer::_mnuIncSize_Action() {
  largeSteps_ = !largeSteps_;
  menu->item("mnuIncSize")->setChecked(largeSteps_);
}

void tdViewer::_OptionsToggleWireframe_Action() {
  view->setWireframe(!view->Wireframe());
  redraw();
  // Wireframe is one of the conditions for choosing a background colour, so the menu is brought up
  // to date at once.
  Event_EnableMenuItems();
}

void tdViewer::_mnuToggleBackground_Action() {
  clouds2->Visible = !clouds2->Visible;
  redraw();
  Event_EnableMenuItems();
}

void tdViewer::_mnuSetBackgroundColor_Action() {
  // Same precaution as in _mnuCreateNew_Action: the colour is asked for only if the current sky
  // and wireframe state allow it.
  Event_EnableMenuItems();
  if (!menu->item("mnuSetBackgroundColor")->isEnabled()) return;
  const QColor start(view->SkyColor());
  const std::optional<QColor> chosen = Widgets::askForColour(this, start, "Select a Background Color", chooseColorHook);
  if (!chosen) return;
  view->setSkyColor(chosen->rgb());
  redraw();
}
