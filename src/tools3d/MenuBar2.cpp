/*
 * Builds the viewer's two menus and gives access to their entries by object name. The constructor
 * creates every entry through one local helper, and item later searches the same tree, so the name
 * strings given here are the keys other code has to use. The class connects no action to a slot
 * itself.
 */
#include "tools3d/MenuBar2.h"

#include <QMenu>

#include "platform/widgets/Fonts.h"

MenuBar2::MenuBar2(QWidget* parent) : QMenuBar(parent) {
  setObjectName("MenuBar2");
  setFont(Widgets::menuBarFont());
  const auto add = [](QMenu* menu, const char* name, const char* caption, const char* shortcut, bool checkable) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // Entries without a shortcut pass an empty string, and their action's shortcut is then left
    // unset.
    if (*shortcut) action->setShortcut(QKeySequence(shortcut));
    action->setCheckable(checkable);
  };
  QMenu* file = addMenu("File");
  file->menuAction()->setObjectName("FileMenu");
  add(file, "FileLoad3DMF", "Open 3DMF", "Ctrl+O", false);
  add(file, "mnuCreateNew", "Create New Picture", "Ctrl+N", false);
  add(file, "mnuSavePict", "Save Picture", "Ctrl+S", false);
  add(file, "mnuCloseViewer", "Close", "Ctrl+W", false);
  QMenu* options = addMenu("Options");
  options->menuAction()->setObjectName("OptionsMenu");
  add(options, "OptionsToggleAutoRotate", "Auto Rotate", "", true);
  add(options, "mnuIncSize", "Use Large Increments", "", true);
  add(options, "OptionsToggleWireframe", "Toggle Wireframe", "", false);
  add(options, "mnuToggleBackground", "Toggle Background", "", false);
  add(options, "mnuSetBackgroundColor", "Set Background Color", "", false);
}

// Menu titles are compared as well as their entries, so "FileMenu" gives the title's own action.
// An unknown name gives null.
QAction* MenuBar2::item(const QString& name) const {
  for (QAction* title : actions()) {
    if (title->objectName() == name) return title;
    if (QMenu* menu = title->menu())
      for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
  }
  return nullptr;
}
