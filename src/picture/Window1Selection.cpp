// The palette's selection commands: the tool buttons, Select All, Deselect,
// Save Selection, the two restores, and the palette's key handling. The
// kept selections (SavedSelection, lastSelection) hold picture coordinates
// and never share a polygon with the live one.

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "app/Module1.h"
#include "app/Resources.h"
#include "model3d/Movement3D.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/SelectionGeometry.h"
#include "picture/Window1Hooks.h"
#include "platform/widgets/TextFields.h"

namespace {

// A click polygon being drawn is given up: the tool is idle again and the
// tool group, which the polygon disabled, usable.
void endClickPolygon(Window1* palette) {
  if (Module1::LineToolMode == 0) return;
  Module1::LineToolMode = 0;
  palette->BevelButton4->setIconPicture(Resources::LineToolPict());
  palette->GroupBox2->setEnabled(true);
}

void chooseTool(Window1* palette, Widgets::BevelButton* chosen) {
  for (Widgets::BevelButton* button : {palette->BevelButton2, palette->BevelButton3, palette->BevelButton4})
    if (button != chosen) button->setValue(false);
  chosen->setValue(true);
  if (chosen != palette->BevelButton4) palette->BevelButton4->setIconPicture(Resources::LineToolPict());
  if (palette->CanApply)
    if (Dialog1* view = Dialog1::existing()) view->Refresh();
}

bool inDeformEditor(const Window1* palette) { return Module1::IsIn3DMode && palette->RadioIndex == 9; }

// Binds the tool buttons once the palette shows: an application event
// filter, installed when the application object is made, that waits for
// the palette's first show and then leaves.
class ToolButtonBinder : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == Window1::existing()) {
      Window1::existing()->bindSelectionTools();
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }
};

// While 3D mode is on, the movement keys typed anywhere in the palette go
// to the model: a focused pop-up, slider or button would otherwise take the
// arrows (and switch the shape from Cube to Sphere, say). Other keys reach
// their controls as usual, and a field that takes text (the 3D Text
// caption) keeps every key: its letters and its caret's arrows are typing.
class MovementKeyCatcher : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!Module1::IsIn3DMode) return false;
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::ShortcutOverride) return false;
    Window1* palette = Window1::existing();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!palette || !widget || widget == palette || widget->window() != palette) return false;
    if (Widgets::takesText(widget)) return false;
    const QString key = keyString(static_cast<QKeyEvent*>(event));
    if (!Movement3D::IsMovementKey(key)) return false;
    // A shortcut claimed here keeps the key from a menu shortcut; the
    // press that follows is the one that moves the model.
    if (press) palette->Event_KeyDown(key);
    event->accept();
    return true;
  }
};

void installToolButtonBinder() {
  QCoreApplication::instance()->installEventFilter(new ToolButtonBinder(QCoreApplication::instance()));
  QCoreApplication::instance()->installEventFilter(new MovementKeyCatcher(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(installToolButtonBinder)

}  // namespace

void Window1::bindSelectionTools() {
  // Unique: the picture window binds them too, for palettes never shown.
  connect(BevelButton2, &Widgets::BevelButton::Action, this, &Window1::BevelButton2_Action, Qt::UniqueConnection);
  connect(BevelButton3, &Widgets::BevelButton::Action, this, &Window1::BevelButton3_Action, Qt::UniqueConnection);
  connect(BevelButton4, &Widgets::BevelButton::Action, this, &Window1::BevelButton4_Action, Qt::UniqueConnection);
  connect(PushButton19, &QPushButton::clicked, this, &Window1::PushButton19_Action, Qt::UniqueConnection);
}

void Window1::BevelButton2_Action() { chooseTool(this, BevelButton2); }
void Window1::BevelButton3_Action() { chooseTool(this, BevelButton3); }
void Window1::BevelButton4_Action() { chooseTool(this, BevelButton4); }

void Window1::PushButton19_Action() { mSelectAll(); }
void Window1::_mnuSelectAll_Action() { mSelectAll(); }

void Window1::mSelectAll() {
  if (inDeformEditor(this)) {
    if (PictureHooks::selectAllDeformTiles) PictureHooks::selectAllDeformTiles(true);
    return;
  }
  Dialog1* view = Dialog1::existing();
  if (!view || OPict.isNull()) return;
  const int horizontal = view->ScrollBar1->value();
  const int vertical = view->ScrollBar2->value();
  view->ScrollBar1->setValue(0);
  view->ScrollBar2->setValue(0);
  didDrag = true;
  CanApply = true;
  view->selections = Selection{SelectionGeometry::wholePicture(OPict.size())};
  view->SelectionCount = 0;
  view->startPict = OPict;
  view->DrawMask();
  view->DrawMyRect();
  view->setMaxMin();
  view->CreateLassoPict();
  // Scrolling back moves the polygon with the view: it still covers the
  // whole picture.
  view->ScrollBar1->setValue(horizontal);
  view->ScrollBar2->setValue(vertical);
  view->Refresh();
}

void Window1::_mnuDeselect_Action() {
  if (inDeformEditor(this)) {
    if (PictureHooks::selectAllDeformTiles) PictureHooks::selectAllDeformTiles(false);
    return;
  }
  didDrag = false;
  CanApply = false;
  endClickPolygon(this);
  BevelButton4->setIconPicture(Resources::LineToolPict());
  if (Dialog1* view = Dialog1::existing()) {
    view->selections.clear();
    view->pictureMask = Picture();
    view->LassoPict = QImage();
    view->Refresh();
  }
}

void Window1::_mnuSaveSelection_Action() {
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  const QPoint scroll = view->scrollOffset();
  SavedSelection = SelectionGeometry::shifted(view->selections, scroll.x(), scroll.y());
  HaveSavedSelection = true;
}

namespace {

void restoreSelection(Window1* palette, const Selection& kept) {
  Dialog1* view = Dialog1::existing();
  if (!view) return;
  // The restored list replaces the one a click polygon was adding to.
  endClickPolygon(palette);
  const QPoint scroll = view->scrollOffset();
  view->selections = SelectionGeometry::shifted(kept, -scroll.x(), -scroll.y());
  palette->didDrag = true;
  palette->CanApply = true;
  view->SelectionCount = view->selections.size() - 1;
  view->startPict = palette->OPict;
  view->DrawMask();
  view->DrawMyRect();
  view->setMaxMin();
  view->CreateLassoPict();
  view->Refresh();
}

}  // namespace

void Window1::_mnuRestoreSelection_Action() { restoreSelection(this, SavedSelection); }
void Window1::_mnuRestoreLast_Action() { restoreSelection(this, lastSelection); }

bool Window1::Event_KeyDown(const QString& key) {
  if (Module1::IsIn3DMode) {
    if (PictureHooks::movement3D) PictureHooks::movement3D(key);
    return true;
  }
  if (Dialog1* view = Dialog1::existing()) view->selectionKeys(key);
  return true;
}
