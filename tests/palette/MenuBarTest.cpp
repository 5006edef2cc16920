/*
 * Pins down the menu bar that Menu::instance() hands out: its titles, object names, item order,
 * captions, shortcuts and roles. Each test fetches the same shared bar and only reads it, so the
 * tests can run in any order. Object names are the keys throughout: item() finds an action at any
 * depth, and menu() finds a menu whose direct entries can then be listed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "palette/MenuBar.h"

TEST(MenuBar, SixMenusInBarOrder) {
  Menu* bar = Menu::instance();
  QStringList titles, names;
  for (QAction* action : bar->actions()) {
    titles << action->text();
    names << action->objectName();
  }
  EXPECT_EQ(titles, QStringList({"File", "Edit", "Select", "Filter", "Zoom", "Help"}));
  EXPECT_EQ(names,
            QStringList({"UntitledMenu1", "mnuEdit", "mnuSelect", "mnuFilter", "mnuZoom", "mnuMainHelp"}));
  // Each test calls instance() for itself, so a bar built anew per call would leave them checking
  // different objects.
  EXPECT_EQ(Menu::instance(), bar);
}

TEST(MenuBar, ItemsFoundByNameAtAnyDepth) {
  Menu* bar = Menu::instance();
  QAction* cw90 = bar->item("mnuCW90");
  // ASSERT rather than EXPECT, because the next line dereferences the pointer.
  ASSERT_NE(cw90, nullptr);
  EXPECT_EQ(cw90->text(), "Rotate Clockwise 90 Degrees");
  // contains() compares pointers, so this shows that item() returns the very action held by the
  // submenu, not a lookalike.
  EXPECT_TRUE(bar->menu("mnuRotate")->actions().contains(cw90));
  EXPECT_EQ(bar->menu("mnuRotate")->actions().size(), 5);
  // A menu's name works in both lookups: menu() gives the QMenu, item() the action that stands for
  // it in its parent.
  EXPECT_EQ(bar->item("mnuZoom"), bar->menu("mnuZoom")->menuAction());
  // An unknown name gives null, so callers have to check before using the result.
  EXPECT_EQ(bar->item("nothing"), nullptr);

  // "Faux 3D Glasses - Blue" is the third item of the 3D Glasses submenu.
  EXPECT_EQ(bar->menu("mnu3DGlasses")->actions().at(2), bar->item("mnuFaux"));
  // mnuFaux sits one level further down, so item() can only have found it by searching below the
  // Filter menu's own entries.
  EXPECT_FALSE(bar->menu("mnuFilter")->actions().contains(bar->item("mnuFaux")));
}

TEST(MenuBar, MenusHoldTheirItemsInOrder) {
  Menu* bar = Menu::instance();
  // Lists direct entries only. A submenu appears once, under its own name, and separators count
  // too, which is why mnuDash64 is among the File menu's 18 names.
  auto namesOf = [bar](const char* menu) {
    QStringList names;
    for (QAction* action : bar->menu(menu)->actions()) names << action->objectName();
    return names;
  };
  EXPECT_EQ(namesOf("UntitledMenu1"),
            QStringList({"mnuNew", "mnuOpen", "mnuiPhoto", "mnuSave", "mnuExport", "mnuSave3DMF",
                         "mnuPrint", "mnuDash64", "mnuRevert", "mnuDash49gf3", "mnuDualMonitor",
                         "mnuShutterView", "mnuDash498y", "mnu3DMFView", "mnuTextureSwap",
                         "mnu3DMFColorSwap", "mnuDash", "FileQuit"}));
  EXPECT_EQ(namesOf("mnuEdit"), QStringList({"mnuUndo", "mnuCopy", "mnuDash976gh", "mnuImageSize",
                                              "mnuCrop", "UntitledMenu0", "mnuApply"}));
  EXPECT_EQ(namesOf("mnuSelect"), QStringList({"mnuSelectAll", "mnuDeselect", "mnuRestoreLast",
                                                "mnuDashglk45", "mnuSaveSelection", "mnuRestoreSelection"}));
  EXPECT_EQ(namesOf("mnuFilter"),
            QStringList({"mnu3DGlasses", "mnuStereo", "mnu3DShape", "mnu3DDeform", "mnu3DText",
                         "mnuEmboss", "mnuDropShadow", "mnuMisc", "mnuRotate", "mnuFlag", "mnuBWCutout",
                         "mnuGelButton", "mnu6Side"}));
  EXPECT_EQ(namesOf("mnuMisc").size(), 9);
  EXPECT_EQ(namesOf("mnuZoom"), QStringList({"mnuZoomIn", "mnuZoomOut"}));
  EXPECT_EQ(namesOf("mnuMainHelp"), QStringList({"mnuHelp", "mnuOpenHelpPDF", "mnuShowSamplesFolder",
                                                  "mnuFind3D", "mnuPrefs", "mnuAbout"}));
  EXPECT_TRUE(bar->item("mnuDash64")->isSeparator());
}

TEST(MenuBar, CaptionsShortcutsAndRoles) {
  Menu* bar = Menu::instance();
  struct Case {
    const char* name;
    const char* caption;
    const char* shortcut;
  };
  const Case cases[] = {
      {"mnuNew", "New Picture", "Ctrl+N"},       {"mnuOpen", "Open Picture", "Ctrl+O"},
      {"mnuSave", "Save Picture", "Ctrl+S"},     {"mnuPrint", "Print", "Ctrl+P"},
      {"FileQuit", "Quit", "Ctrl+Q"},            {"mnuUndo", "Undo", "Ctrl+Z"},
      {"mnuCopy", "Copy", "Ctrl+C"},             {"mnuApply", "Convert Picture", "Ctrl+R"},
      {"mnuSelectAll", "Select All", "Ctrl+A"},  {"mnuDeselect", "Deselect", "Ctrl+D"},
      {"mnuRestoreLast", "Last Used Slection", "Ctrl+Y"},
      {"mnuExport", "Export Picture", ""},       {"mnuGrey", "Grayscale", ""},
      {"mnuAbout", "About Voxtrope...", ""},     {"mnu6Side", "6 Sided Cube", ""},
  };
  for (const Case& c : cases) {
    QAction* action = bar->item(c.name);
    // Stops at the first missing name and prints it, since the lines below would dereference null.
    ASSERT_NE(action, nullptr) << c.name;
    EXPECT_EQ(action->text(), c.caption);
    EXPECT_EQ(action->shortcut(), QKeySequence(c.shortcut)) << c.name;
  }
  // On macOS, Qt moves actions with these roles into the application menu. NoRole keeps mnuHelp
  // where it is, whereas Qt's default role would guess from the caption.
  EXPECT_EQ(bar->item("FileQuit")->menuRole(), QAction::QuitRole);
  EXPECT_EQ(bar->item("mnuPrefs")->menuRole(), QAction::PreferencesRole);
  EXPECT_EQ(bar->item("mnuAbout")->menuRole(), QAction::AboutRole);
  EXPECT_EQ(bar->item("mnuHelp")->menuRole(), QAction::NoRole);
}
