/*
 * Builds the swappers' File and Edit menus and finds their entries by object name. It holds no
 * behaviour: SwapperFrame fetches the actions through item, connects the File entries and switches
 * Save, Copy and Paste on and off.
 */
#include "tools3d/TSwapMenu.h"

#include <QMenu>

#include "platform/widgets/Fonts.h"

TSwapMenu::TSwapMenu(QWidget* parent) : QMenuBar(parent) {
  setObjectName("TSwapMenu");
  setFont(Widgets::menuBarFont());
  QMenu* file = addMenu("File");
  file->menuAction()->setObjectName("FileMenu");
  const auto add = [this](QMenu* menu, const char* name, const char* caption, const char* shortcut) {
    QAction* action = menu->addAction(caption);
    // SwapperFrame uses the result of item without a null test, so a name changed here must be
    // changed there too.
    action->setObjectName(name);
    action->setShortcut(QKeySequence(shortcut));
  };
  add(file, "mnuOpen", "Open 3DMF", "Ctrl+O");
  add(file, "mnuSave", "Save 3DMF", "Ctrl+S");
  add(file, "mnuClose", "Close", "Ctrl+W");
  QMenu* edit = addMenu("Edit");
  edit->menuAction()->setObjectName("EditMenu");
  add(edit, "EditCopy", "Copy", "Ctrl+C");
  add(edit, "EditPaste", "Paste", "Ctrl+V");
}

QAction* TSwapMenu::item(const QString& name) const {
  // Each title is compared before its entries, and the first match wins, so names should stay
  // unique across the bar.
  for (QAction* title : actions()) {
    if (title->objectName() == name) return title;
    if (QMenu* menu = title->menu())
      for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
  }
  return nullptr;
}
