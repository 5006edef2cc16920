/*
 * Builds the bar's menus from one static table and finds entries again by object name. The
 * constructor runs build once per title; each run walks the whole table, keeps the rows whose
 * chain of parents ends at its title, and names what it creates after the row. Those names link
 * table and widgets: menu() and item() search the bar's children by them, and build itself uses
 * menu() to find a row's parent. Table order therefore decides both the display order and whether
 * a parent exists in time.
 */
#include "palette/MenuBar.h"

#include <QAction>
#include <QMenu>
#include <cstring>

#include "platform/widgets/Fonts.h"

namespace {
using K = Menu::Kind;
}

// A row may only name a parent that stands above it; otherwise build finds no menu for it and
// drops the row without any message. Blur, for instance, needs mnuMisc, which in turn needs
// mnuFilter. Names are the lookup keys, so they must be unique, separators included.
const QList<Menu::ItemSpec>& Menu::items() {
  // Captions are the program's own texts, typos included ("Last Used Slection").
  static const QList<ItemSpec> table{
      {"UntitledMenu1", nullptr, "File", "", K::Title, false},
      {"mnuNew", "UntitledMenu1", "New Picture", "Ctrl+N", K::Plain, true},
      {"mnuOpen", "UntitledMenu1", "Open Picture", "Ctrl+O", K::Plain, false},
      {"mnuiPhoto", "UntitledMenu1", "Import from iPhoto", "", K::Plain, true},
      {"mnuSave", "UntitledMenu1", "Save Picture", "Ctrl+S", K::Plain, false},
      {"mnuExport", "UntitledMenu1", "Export Picture", "", K::Plain, false},
      {"mnuSave3DMF", "UntitledMenu1", "Save 3DMF", "", K::Plain, false},
      {"mnuPrint", "UntitledMenu1", "Print", "Ctrl+P", K::Plain, true},
      {"mnuDash64", "UntitledMenu1", "-", "", K::Separator, true},
      {"mnuRevert", "UntitledMenu1", "Revert", "", K::Plain, true},
      {"mnuDash49gf3", "UntitledMenu1", "-", "", K::Separator, true},
      {"mnuDualMonitor", "UntitledMenu1", "Dual Monitor Viewer", "", K::Plain, true},
      {"mnuShutterView", "UntitledMenu1", "Shutter Glasses Viewer", "", K::Plain, true},
      {"mnuDash498y", "UntitledMenu1", "-", "", K::Separator, true},
      {"mnu3DMFView", "UntitledMenu1", "3DMF Viewer", "", K::Plain, true},
      {"mnuTextureSwap", "UntitledMenu1", "3DMF Texture Swapper", "", K::Plain, true},
      {"mnu3DMFColorSwap", "UntitledMenu1", "3DMF Color Swapper", "", K::Plain, true},
      {"mnuDash", "UntitledMenu1", "-", "", K::Separator, false},
      {"FileQuit", "UntitledMenu1", "Quit", "Ctrl+Q", K::Quit, true},

      {"mnuEdit", nullptr, "Edit", "", K::Title, false},
      {"mnuUndo", "mnuEdit", "Undo", "Ctrl+Z", K::Plain, false},
      {"mnuCopy", "mnuEdit", "Copy", "Ctrl+C", K::Plain, true},
      {"mnuDash976gh", "mnuEdit", "-", "", K::Separator, true},
      {"mnuImageSize", "mnuEdit", "Image Size", "", K::Plain, true},
      {"mnuCrop", "mnuEdit", "Crop", "", K::Plain, true},
      {"UntitledMenu0", "mnuEdit", "-", "", K::Separator, false},
      {"mnuApply", "mnuEdit", "Convert Picture", "Ctrl+R", K::Plain, false},

      {"mnuSelect", nullptr, "Select", "", K::Title, true},
      {"mnuSelectAll", "mnuSelect", "Select All", "Ctrl+A", K::Plain, true},
      {"mnuDeselect", "mnuSelect", "Deselect", "Ctrl+D", K::Plain, true},
      {"mnuRestoreLast", "mnuSelect", "Last Used Slection", "Ctrl+Y", K::Plain, true},
      {"mnuDashglk45", "mnuSelect", "-", "", K::Separator, true},
      {"mnuSaveSelection", "mnuSelect", "Save Selection", "", K::Plain, true},
      {"mnuRestoreSelection", "mnuSelect", "Restore Selection", "", K::Plain, true},

      {"mnuFilter", nullptr, "Filter", "", K::Title, true},
      {"mnu3DGlasses", "mnuFilter", "3D Glasses", "", K::Submenu, true},
      {"mnu1Frame", "mnu3DGlasses", "Single Frame", "", K::Plain, true},
      {"mnu2Frame", "mnu3DGlasses", "Two Frame", "", K::Plain, true},
      {"mnuFaux", "mnu3DGlasses", "Faux 3D Glasses - Blue", "", K::Plain, true},
      {"mnuStereo", "mnuFilter", "Stereogram", "", K::Plain, true},
      {"mnu3DShape", "mnuFilter", "3D Shapes", "", K::Plain, true},
      {"mnu3DDeform", "mnuFilter", "3D Deform", "", K::Plain, true},
      {"mnu3DText", "mnuFilter", "3D Text", "", K::Plain, true},
      {"mnuEmboss", "mnuFilter", "Emboss", "", K::Plain, true},
      {"mnuDropShadow", "mnuFilter", "Drop Shadow", "", K::Plain, true},
      {"mnuMisc", "mnuFilter", "Miscellaneous", "", K::Submenu, true},
      {"mnuBlur", "mnuMisc", "Blur", "", K::Plain, true},
      {"mnuSharpen", "mnuMisc", "Sharpen", "", K::Plain, true},
      {"mnuMosaic", "mnuMisc", "Mosaic", "", K::Plain, true},
      {"mnuDiffuse", "mnuMisc", "Diffuse", "", K::Plain, true},
      {"mnuNeon", "mnuMisc", "Neon Edges", "", K::Plain, true},
      {"mnuInvert", "mnuMisc", "Invert", "", K::Plain, true},
      {"mnuGrey", "mnuMisc", "Grayscale", "", K::Plain, true},
      {"mnuFill", "mnuMisc", "Fill", "", K::Plain, true},
      {"mnuGrad", "mnuMisc", "Gradient", "", K::Plain, true},
      {"mnuRotate", "mnuFilter", "Rotate Canvas", "", K::Submenu, true},
      {"mnuCW90", "mnuRotate", "Rotate Clockwise 90 Degrees", "", K::Plain, true},
      {"mnuCW180", "mnuRotate", "Rotate Clockwise 180 Degrees", "", K::Plain, true},
      {"mnuCCW90", "mnuRotate", "Rotate Counter Clockwise 90 Degrees", "", K::Plain, true},
      {"mnuFlipHorz", "mnuRotate", "Flip Horizontally", "", K::Plain, true},
      {"mnuFlipVert", "mnuRotate", "Flip Vertically", "", K::Plain, true},
      {"mnuFlag", "mnuFilter", "Animated Flag", "", K::Plain, true},
      {"mnuBWCutout", "mnuFilter", "Black and White Cutout", "", K::Plain, true},
      {"mnuGelButton", "mnuFilter", "Gel Button", "", K::Plain, true},
      {"mnu6Side", "mnuFilter", "6 Sided Cube", "", K::Plain, true},

      {"mnuZoom", nullptr, "Zoom", "", K::Title, true},
      {"mnuZoomIn", "mnuZoom", "Zoom In", "", K::Plain, true},
      {"mnuZoomOut", "mnuZoom", "Zoom Out", "", K::Plain, true},

      {"mnuMainHelp", nullptr, "Help", "", K::Title, false},
      {"mnuHelp", "mnuMainHelp", "Open Help in Browser", "", K::Plain, true},
      {"mnuOpenHelpPDF", "mnuMainHelp", "Open Help PDF", "", K::Plain, true},
      {"mnuShowSamplesFolder", "mnuMainHelp", "Show Samples Folder", "", K::Plain, true},
      {"mnuFind3D", "mnuMainHelp", "Find 3D Glasses Online", "", K::Plain, true},
      {"mnuPrefs", "mnuMainHelp", "Preferences", "", K::Preferences, true},
      {"mnuAbout", "mnuMainHelp", "About Voxtrope...", "", K::About, false},
  };
  return table;
}

// Returns the first match from the top, or null for an unknown name. The pointer leads into the
// static table, so it stays valid after the call.
const Menu::ItemSpec* Menu::spec(const QString& name) {
  for (const ItemSpec& entry : items())
    if (name == QLatin1String(entry.name)) return &entry;
  return nullptr;
}

Menu* Menu::instance() {
  // QPointer turns null when the bar is destroyed, for example along with a window that owns it,
  // so the next call builds a fresh one where a plain pointer would dangle.
  static QPointer<Menu> theMenu;
  if (!theMenu) theMenu = new Menu();
  return theMenu;
}

Menu::Menu() : QMenuBar(nullptr) {
  setObjectName("Menu");
  setFont(Widgets::menuBarFont());
  // The order of these calls is the order of the titles along the bar.
  Untitled1();
  Untitled2();
  Untitled3();
  Untitled4();
  Untitled5();
  Untitled6();
  Widgets::fitMenuTitles(this, kPaletteWidth);
}

void Menu::Untitled1() { build("UntitledMenu1"); }
void Menu::Untitled2() { build("mnuEdit"); }
void Menu::Untitled3() { build("mnuSelect"); }
void Menu::Untitled4() { build("mnuFilter"); }
void Menu::Untitled5() { build("mnuZoom"); }
void Menu::Untitled6() { build("mnuMainHelp"); }

// Builds one top-level menu and everything under it, in table order; each
// entry is appended to its parent, found by name, so parents come first.
void Menu::build(const char* title) {
  // The result is used without a null check, so title must be the name of a table row.
  const ItemSpec* titleSpec = spec(title);
  QMenu* top = addMenu(titleSpec->caption);
  top->setObjectName(titleSpec->name);
  top->menuAction()->setObjectName(titleSpec->name);

  for (const ItemSpec& entry : items()) {
    if (!entry.parent) continue;
    // Null for rows under a title that is not built yet. For rows under an earlier title the menu
    // is found, and the ancestor test below is what keeps them from being added twice.
    QMenu* parentMenu = menu(entry.parent);
    // Only entries whose chain of parents leads to this title.
    const ItemSpec* ancestor = &entry;
    while (ancestor->parent) ancestor = spec(ancestor->parent);
    // Compares text, not pointers, because the argument and the table entry are separate literals.
    // For mnuBlur the walk goes through mnuMisc to mnuFilter and stops there, so only the
    // mnuFilter run adds it.
    if (std::strcmp(ancestor->name, title) != 0 || !parentMenu) continue;

    switch (entry.kind) {
      case Kind::Title:
        break;
      case Kind::Submenu: {
        QMenu* sub = parentMenu->addMenu(entry.caption);
        // Menu and action get the same name: later rows find the submenu by it as their parent,
        // and the action can be identified by it too.
        sub->setObjectName(entry.name);
        sub->menuAction()->setObjectName(entry.name);
        break;
      }
      case Kind::Separator:
        parentMenu->addSeparator()->setObjectName(entry.name);
        break;
      default: {
        QAction* action = parentMenu->addAction(entry.caption);
        action->setObjectName(entry.name);
        // Qt would otherwise guess roles from captions such as "Preferences".
        action->setMenuRole(entry.kind == Kind::Quit          ? QAction::QuitRole
                            : entry.kind == Kind::Preferences ? QAction::PreferencesRole
                            : entry.kind == Kind::About       ? QAction::AboutRole
                                                              : QAction::NoRole);
        // Tests the first character, so a row without a shortcut must hold an empty string; a null
        // pointer would be dereferenced here.
        if (*entry.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        break;
      }
    }
  }
}

QMenu* Menu::menu(const QString& name) const {
  if (objectName() == name) return nullptr;
  // The search has to be recursive, since a submenu is a child of its parent menu and not of the
  // bar.
  return findChild<QMenu*>(name, Qt::FindChildrenRecursively);
}

QAction* Menu::item(const QString& name) const {
  // A menu and its menuAction share one name, so menus are tried first and the action is taken
  // from the menu found.
  if (QMenu* found = menu(name)) return found->menuAction();
  return findChild<QAction*>(name, Qt::FindChildrenRecursively);
}

void Menu::shareShortcutsWith(QWidget* window) {
  // The null name matches every action at any depth. The window receives the same QAction objects,
  // not copies, so enabling, disabling or triggering one acts everywhere at once. Only items that
  // have a shortcut at the time of the call are covered; one that gets its first shortcut later
  // needs another call.
  for (QAction* action : findChildren<QAction*>(QString(), Qt::FindChildrenRecursively))
    if (!action->shortcut().isEmpty()) window->addAction(action);
}
