#pragma once
// Menu: the program's main menu bar, six menus with every command. It is
// pure structure: each item is a QAction whose objectName is the item's
// name; the palette binds the items to its handlers and decides which are
// enabled (Window1Menus.cpp).

#include <QList>
#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;

class Menu : public QMenuBar {
  Q_OBJECT
public:
  enum class Kind {
    Title,      // a top-level menu
    Submenu,    // a submenu title, carries no command
    Plain,
    Separator,
    Quit,       // the platform's quit item
    Preferences,
    About,
  };
  struct ItemSpec {
    const char* name;
    const char* parent;   // menu or submenu name; null for the six titles
    const char* caption;
    const char* shortcut; // "Ctrl+N"; empty for none
    Kind kind;
    bool autoEnable;      // enabled before the enabling pass when a command is bound
  };
  // Every entry of the bar in display order (titles, submenus, items, separators).
  static const QList<ItemSpec>& items();
  static const ItemSpec* spec(const QString& name);

  // The one menu bar, created on first use.
  static Menu* instance();
  // The palette's narrowest width, which all six titles fit in one row.
  static constexpr int kPaletteWidth = 257;

  // The entry named `name` at any depth: for a menu or submenu title its
  // menuAction(), else the item itself. Null when no entry has that name.
  QAction* item(const QString& name) const;
  // The menu or submenu named `name`, or null.
  QMenu* menu(const QString& name) const;

  // Makes the bar's keyboard shortcuts work while `window` is the active
  // window: for windows that float above the palette and show no bar of
  // their own (the picture window, the 3D shape and deform windows). A
  // disabled item's shortcut stays dead there as well.
  void shareShortcutsWith(QWidget* window);

private:
  Menu();
  void Untitled1();  // File
  void Untitled2();  // Edit
  void Untitled3();  // Select
  void Untitled4();  // Filter
  void Untitled5();  // Zoom
  void Untitled6();  // Help
  void build(const char* title);
};
