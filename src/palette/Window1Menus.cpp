// The palette's menu bar: binding items to handlers, the menu pass that
// decides which items are available, and the window commands.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QUrl>

#include "app/AboutBox.h"
#include "app/Module1.h"
#include "effects/EffectChooser.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"

namespace {

// Shows a (sub)menu's title only while it holds a visible command.
bool updateVisibility(QMenu* menu) {
  bool anyVisible = false;
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu())
      anyVisible = updateVisibility(sub) || anyVisible;
    else if (!action->isSeparator() && action->isVisible())
      anyVisible = true;
  }
  menu->menuAction()->setVisible(anyVisible);
  return anyVisible;
}

void updateVisibility(Menu* bar) {
  for (QAction* title : bar->actions())
    if (title->menu()) updateVisibility(title->menu());
}

}  // namespace

// The picture window's modified flag; read only while a document is open,
// so that asking never brings the picture window into being.
bool Window1::documentModified() const {
  if (!OpenedPict) return false;
  if (pictureModified) return pictureModified();
  if (Dialog1* pictureWindow = Dialog1::existing()) return pictureWindow->isDirty;
  return false;
}

Menu* Window1::MainMenu() const { return qobject_cast<Menu*>(menuWidget()); }

// Attaches the bar on first use with every command hidden; binding an item
// shows it, so the bar offers no command that does nothing.
void Window1::bindPaletteMenus() {
  if (MainMenu()) return;
  Menu* bar = Menu::instance();
  setMenuBar(bar);
  for (const Menu::ItemSpec& entry : Menu::items()) {
    if (entry.kind == Menu::Kind::Title || entry.kind == Menu::Kind::Submenu ||
        entry.kind == Menu::Kind::Separator)
      continue;
    bar->item(entry.name)->setVisible(false);
  }
  for (QMenu* menu : bar->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, &Window1::Event_EnableMenuItems);

  // Handlers of other parts declared Q_INVOKABLE are bound by their name.
  for (const Menu::ItemSpec& entry : Menu::items()) {
    const QByteArray signature = QByteArray("_") + entry.name + "_Action()";
    const int index = metaObject()->indexOfMethod(signature.constData());
    if (index < 0) continue;
    const QMetaMethod method = metaObject()->method(index);
    QAction* action = bar->item(entry.name);
    connect(action, &QAction::triggered, this, [this, method] { method.invoke(this); });
    action->setVisible(true);
  }

  // Quitting closes the palette, whose close can still be called off.
  QAction* quit = bar->item("FileQuit");
  connect(quit, &QAction::triggered, this, &QWidget::close);
  quit->setVisible(true);

  for (const EffectChooser::EffectCommand& command : EffectChooser::effectCommands()) {
    QAction* action = bar->item(command.item);
    const char* item = command.item;
    connect(action, &QAction::triggered, this, [this, item] { chooseEffectFromMenu(item); });
    action->setVisible(true);
  }
  bindMenu("mnuHelp", &Window1::_mnuHelp_Action);
  bindMenu("mnuOpenHelpPDF", &Window1::_mnuOpenHelpPDF_Action);
  bindMenu("mnuShowSamplesFolder", &Window1::_mnuShowSamplesFolder_Action);
  bindMenu("mnuFind3D", &Window1::_mnuFind3D_Action);
  bindMenu("mnuAbout", &Window1::_mnuAbout_Action);
  updateVisibility(bar);
}

void Window1::bindMenu(const char* itemName, void (Window1::*handler)()) {
  bindPaletteMenus();
  Menu* bar = MainMenu();
  QAction* action = bar->item(itemName);
  if (!action || action->menu() || action->isSeparator()) return;
  connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  action->setVisible(true);
  updateVisibility(bar);
}

MenuEnabling::State Window1::menuState() const {
  MenuEnabling::State state;
  state.running = ThreadIsRunning;
  state.canOpen = CanOpen;
  state.canSave = CanSave;
  state.document = OpenedPict;
  state.code = RadioIndex;
  state.didDrag = didDrag;
  state.haveSavedSelection = HaveSavedSelection;
  state.haveLastSelection = HaveLastSelection;
  state.zoomedIn = ZoomedIn;
  state.convertButtonEnabled = PushButton1->isEnabled();
  state.convertCaptionIsCancel = PushButton1->text() == "Cancel";
  state.in3D = Module1::IsIn3DMode;
  state.drawing = Module1::LineToolMode > 0;
  state.disableUndo = Module1::disableUndo;
  state.disableRevert = Module1::disableRevert;
  state.modified = documentModified();
  // Qt's image writers are always there; the export never lacks a platform.
  state.exportAvailable = true;
  return state;
}

void Window1::Event_EnableMenuItems() {
  Menu* bar = MainMenu();
  if (!bar) return;
  const MenuEnabling::State state = menuState();
  const QHash<QString, bool> enabled = MenuEnabling::compute(state);
  for (auto it = enabled.constBegin(); it != enabled.constEnd(); ++it)
    if (QAction* action = bar->item(it.key())) action->setEnabled(it.value());
  lastMenuState_ = state;
}

// ---- Window commands -----------------------------------------------------

void Window1::_mnuAbout_Action() {
  AboutBox* about = AboutBox::instance();
  about->show();
  about->raise();
  about->activateWindow();
}
