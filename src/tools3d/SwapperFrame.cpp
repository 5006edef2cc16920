/*
 * Runs the life of a swapper window: building its controls, opening a file, changing it, saving
 * and closing. The text and the model built from it are replaced together in show3DMF, after
 * BuildModel has accepted the text, so the two stay in step. Initialize starts a new document and
 * has the derived window refill its list, while ApplyChange alters the current one and marks it as
 * changed. That mark decides whether closing asks about saving. buildFrame has to run before
 * anything that uses the controls.
 */
#include "picture/FileDialogs.h"
#include "tools3d/SwapperFrame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

#include "app/FileTypes.h"
#include "app/Module1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentPlace.h"
#include "platform/SaveFile.h"
#include "tools3d/EdgeLocks.h"

SwapperFrame::SwapperFrame() : QMainWindow(nullptr) {
  // An accepted close deletes the window, so these objects belong on the heap and pointers to them
  // go stale after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
}

SwapperFrame::~SwapperFrame() = default;

void SwapperFrame::buildFrame(const QSize& size, const QRect& listBox, const QRect& nameLabel) {
  content = new LockedArea(this);
  content->resize(size);
  setCentralWidget(content);
  menu = new TSwapMenu(this);
  setMenuBar(menu);
  // The menu bar takes its height from the window, so it is added here to leave the content area
  // the size the controls were laid out for.
  resize(size.width(), size.height() + menu->sizeHint().height());

  view = new Ozi3DSpace(content);
  view->setObjectName("view");
  view->setGeometry(8, 8, 256, 256);
  view->setFocusPolicy(Qt::NoFocus);
  view->setSkyColor(0x000000);
  view->setAmbientLight(80);
  view->setFloodLight(50);
  view->setHither(5);
  view->setYon(5000);
  view->setFieldOfView(50);

  ListBox1 = new QListWidget(content);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setGeometry(listBox);
  // The preview takes the keys; rows are chosen with the mouse.
  ListBox1->setFocusPolicy(Qt::NoFocus);

  StaticText1 = new Widgets::StaticText(content);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setGeometry(nameLabel);
  StaticText1->setText("No Model");
  StaticText1->hide();
  // Locking records each control's geometry at that moment, so it has to follow the setGeometry
  // calls. When the content grows by 100 in width, the preview becomes 100 wider and the list
  // moves 100 to the right at its old width.
  content->locks.setBaseSize(size);
  content->locks.lock(view, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
  content->locks.lock(ListBox1, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

  connect(menu->item("mnuOpen"), &QAction::triggered, this, &SwapperFrame::_mnuOpen_Action);
  connect(menu->item("mnuSave"), &QAction::triggered, this, [this] { _mnuSave_Action(); });
  connect(menu->item("mnuClose"), &QAction::triggered, this, &SwapperFrame::_mnuClose_Action);
  // The states are refreshed each time a menu is about to open, so code that changes them in
  // between need not do it.
  for (QAction* title : menu->actions())
    if (QMenu* sub = title->menu()) connect(sub, &QMenu::aboutToShow, this, &SwapperFrame::Event_EnableMenuItems);
  Event_Open();
}

void SwapperFrame::Event_Open() {
  // Back from the start's half turn, so the camera looks along +Z at the
  // model from 750 units away (3.14, as always, not quite pi).
  Vector3D& eye = view->Camera()->Position;
  eye.Z = -750;
  view->Camera()->Yaw(3.14);
  Event_EnableMenuItems();
}

void SwapperFrame::_mnuOpen_Action() {
  const QString path =
      DocumentDialogs::askForFileToOpen(this, "Open 3DMF", FileTypes::dialogFilter("3DMF;3DM"), chooseOpenFile);
  if (path.isEmpty()) return;
  Initialize(path);
}

bool SwapperFrame::Initialize(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  QByteArray text;
  QString why;
  Object3DRef model;
  // A failed read leaves model null just as a failed build does, so one test below covers both,
  // with why holding the reason of whichever step failed.
  if (SwapModel::ReadWholeFile(path, &text, &why)) model = SwapModel::BuildModel(text, &why);
  if (!model) {
    Module1::ShowMessageBox(SwapModel::OpenFailureMessage(name, why), 2);
    return false;
  }
  show3DMF(text, model);
  StaticText1->setText(name);
  modelFolder = QFileInfo(path).absolutePath();
  setWindowTitle(baseTitle() + " - " + name);
  didOpen = true;
  changed = false;
  // FindItems reads m3DMF, so it must come after show3DMF, and the old rows and items are emptied
  // before it fills in the new ones.
  ListBox1->clear();
  ClearItems();
  FindItems();
  // Shortcuts work without a menu being opened, so Save, Copy and Paste must be enabled right
  // here.
  Event_EnableMenuItems();
  return true;
}

// Unlike ApplyChange, this neither carries the old placement over nor marks the text as changed,
// and the list is left as it is.
bool SwapperFrame::Use3DMF(const QByteArray& text) {
  Object3DRef model = SwapModel::BuildModel(text, nullptr);
  if (!model) return false;
  show3DMF(text, model);
  return true;
}

void SwapperFrame::show3DMF(const QByteArray& text, const Object3DRef& model) {
  // The old model has to leave the scene before mObj is overwritten, because mObj is the handle
  // used to remove it.
  if (mObj) view->Objects()->Remove(mObj);
  m3DMF = text;
  mObj = model;
  view->Objects()->Append(mObj);
  view->Update();
  view->update();
}

bool SwapperFrame::ApplyChange(const QByteArray& text) {
  Object3DRef model = SwapModel::BuildModel(text, nullptr);
  if (!model) {
    Module1::ShowMessageBox("The changed model could not be read, so the change was not made.", 2);
    return false;
  }
  // The user's view of the model survives the reload.
  if (mObj) SwapModel::Placement3D::of(*mObj).applyTo(*model);
  show3DMF(text, model);
  changed = true;
  return true;
}

// False covers nothing opened, a cancelled dialog and a failed write alike; closeEvent relies on
// this to keep the window open in all three cases.
bool SwapperFrame::_mnuSave_Action() {
  if (!didOpen) return false;
  const QString proposed = DocumentPlace::proposedPath(modelFolder, StaticText1->Text());
  const QString path =
      DocumentDialogs::askForFileToSave(this, "Save 3DMF", proposed, FileTypes::dialogFilter("3DMF"), chooseSaveFile);
  if (path.isEmpty()) return false;
  return SaveTo(path);
}

bool SwapperFrame::SaveTo(const QString& path) {
  QString error;
  if (!saveFile(path, m3DMF, &error)) {
    Module1::ShowMessageBox("Unable to save " + QFileInfo(path).fileName() + " (" + error + ")", 2);
    return false;
  }
  // Cleared after a successful write, so a failed save still leads to the prompt on closing.
  changed = false;
  return true;
}

void SwapperFrame::_mnuClose_Action() { close(); }

void SwapperFrame::Event_EnableMenuItems() {
  // There is no menu bar until buildFrame has made one.
  if (!menu) return;
  menu->item("mnuSave")->setEnabled(didOpen);
  menu->item("EditCopy")->setEnabled(editEnabled() && didOpen);
  menu->item("EditPaste")->setEnabled(editEnabled() && didOpen);
}

bool SwapperFrame::Event_KeyDown(const QString& key) {
  // Keys move the model object and leave m3DMF alone, so they do not set changed and the placement
  // is not saved.
  if (mObj && SwapModel::ApplySwapperKey(*mObj, key)) {
    view->Update();
    view->update();
  }
  return true;
}

SwapperFrame::SaveAnswer SwapperFrame::askToSave() {
  if (savePromptHook) return savePromptHook();
  return Widgets::askToSave(this, baseTitle(), "Save changes to " + StaticText1->Text() + " ?");
}

void SwapperFrame::closeEvent(QCloseEvent* event) {
  if (changed) {
    switch (askToSave()) {
      case SaveAnswer::Save:
        // The user chose to save but nothing was written, so closing would lose the changes; the
        // window stays open instead.
        if (!_mnuSave_Action()) {
          event->ignore();
          return;
        }
        break;
      case SaveAnswer::DontSave: break;
      case SaveAnswer::Cancel:
        event->ignore();
        return;
    }
  }
  event->accept();
  // Runs once the close is certain; the paths that ignore the event return before it.
  Event_Close();
}

void SwapperFrame::keyPressEvent(QKeyEvent* event) {
  Event_KeyDown(keyString(event));
  // Accepted whether or not the key meant something, so it does not travel on to a parent widget.
  event->accept();
}
