// The menu bar on the palette: which items are bound and shown, and the
// Filter menu's effect commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>

#include "app/AboutBox.h"
#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "platform/Desktop.h"

namespace {

// Drives the palette through its menu items by name and reads the result from its controls. Each
// test gets its own settings file in a temporary folder.
class PaletteMenus : public ::testing::Test {
protected:
  Window1* open() {
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    Window1* palette = Window1::instance();
    palette->show();
    return palette;
  }
  // Triggers the action itself, so the binding between item and handler is tested along with the
  // handler. The name must be one the bar knows, as the result is used without a check.
  void choose(Window1* palette, const char* item) { palette->MainMenu()->item(item)->trigger(); }

  QTemporaryDir folder;
};

}  // namespace

TEST_F(PaletteMenus, ThePaletteCarriesTheBarWithItsCommandsBound) {
  Window1* palette = open();
  Menu* bar = palette->MainMenu();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, Menu::instance());
  for (const char* item : {"mnuMosaic", "mnuFaux", "mnu6Side", "mnuHelp", "mnuOpenHelpPDF",
                           "mnuShowSamplesFolder", "mnuFind3D", "mnuAbout", "FileQuit"})
    EXPECT_TRUE(bar->item(item)->isVisible()) << item;
  EXPECT_TRUE(bar->item("mnuMisc")->isVisible());
  EXPECT_TRUE(bar->item("mnuFilter")->isVisible());
}

// The palette hides every item and shows each one as it is bound, so the
// bar offers no command that does nothing. Every command has its handler
// now: all show. An item hidden again comes back with bindMenu, bringing
// its menu's title, while the items left unbound stay hidden.
TEST_F(PaletteMenus, EveryCommandIsBoundAndBindingShowsAnItem) {
  Window1* palette = open();
  Menu* bar = palette->MainMenu();
  // Walks the bar's own table, so a command added there without a handler fails here. Titles,
  // submenus and separators carry no command and are passed over.
  for (const Menu::ItemSpec& entry : Menu::items()) {
    if (entry.kind == Menu::Kind::Title || entry.kind == Menu::Kind::Submenu || entry.kind == Menu::Kind::Separator)
      continue;
    EXPECT_TRUE(bar->item(entry.name)->isVisible()) << entry.name << " has no handler";
  }

  QMenu* help = bar->menu("mnuMainHelp");
  ASSERT_NE(help, nullptr);
  // Brings back by hand the state before binding, with all items and the menu's title hidden, so
  // that whatever shows afterwards was shown by bindMenu.
  for (QAction* item : help->actions()) item->setVisible(false);
  help->menuAction()->setVisible(false);
  palette->bindMenu("mnuFind3D", &Window1::_mnuFind3D_Action);
  EXPECT_TRUE(bar->item("mnuFind3D")->isVisible());
  EXPECT_TRUE(help->menuAction()->isVisible());
  EXPECT_FALSE(bar->item("mnuAbout")->isVisible());
  QList<QUrl> opened;
  // The hook refers to a local list and must be cleared before the test returns.
  Desktop::openHook = [&opened](const QUrl& url) {
    opened << url;
    return true;
  };
  bar->item("mnuFind3D")->trigger();
  Desktop::openHook = nullptr;
  // The item has been bound twice by now, so the test asks for at least one opened URL and not for
  // an exact count.
  EXPECT_FALSE(opened.isEmpty());
}

TEST_F(PaletteMenus, EffectCommandsSetTheChooserAndTheirOption) {
  Window1* palette = open();
  // One command sets several controls at once: the chooser, the effect index, the filter's row and
  // its option page. The chooser's value need not be the index plus one: Mosaic has 8 and 7, but
  // Emboss has 6 and 2.
  choose(palette, "mnuMosaic");
  EXPECT_EQ(palette->BevelButton1->MenuValue(), 8);
  EXPECT_EQ(palette->RadioIndex, 7);
  EXPECT_EQ(palette->PopupMenu2->currentText(), "Mosaic");
  EXPECT_EQ(palette->PagePanel1->Value(), 4);
  EXPECT_TRUE(palette->GroupBox8->isVisible());

  // Stays in the same effect and changes only the filter: row 8 has option page 2, as in the table
  // of pages further down.
  choose(palette, "mnuGrad");
  EXPECT_EQ(palette->PopupMenu2->currentIndex(), 8);
  EXPECT_EQ(palette->PagePanel1->Value(), 2);

  choose(palette, "mnuFlipVert");
  EXPECT_EQ(palette->BevelButton1->Caption(), "Rotate Canvas");
  EXPECT_EQ(palette->RadioIndex, 8);
  EXPECT_EQ(palette->PopupMenu3->currentIndex(), 4);

  choose(palette, "mnuFaux");
  EXPECT_EQ(palette->RadioIndex, 1);
  EXPECT_TRUE(palette->GroupBox3->isVisible());
  EXPECT_FALSE(palette->CheckBox9->isEnabled());

  choose(palette, "mnu6Side");
  EXPECT_EQ(palette->RadioIndex, 14);
  EXPECT_EQ(palette->PagePanel2->Value(), 5);

  // The gel button's controls need the wide palette, 533 instead of the usual 257.
  palette->_mnuGelButton_Action();
  EXPECT_EQ(palette->RadioIndex, 13);
  EXPECT_EQ(palette->Width(), 533);
}

TEST_F(PaletteMenus, EffectCommandsDoNothingInThreeDMode) {
  Window1* palette = open();
  // Emboss is chosen first to give a known state that differs from what the refused commands would
  // set.
  choose(palette, "mnuEmboss");
  Module1::IsIn3DMode = true;
  for (const char* item : {"mnuBlur", "mnuCW180", "mnuGelButton", "mnu3DShape"}) choose(palette, item);
  palette->_mnuFill_Action();
  // The flag is shared by the whole program, so it is put back before the checks and later tests
  // start outside 3D mode.
  Module1::IsIn3DMode = false;
  EXPECT_EQ(palette->RadioIndex, 2);
  EXPECT_EQ(palette->BevelButton1->MenuValue(), 6);
  EXPECT_EQ(palette->PopupMenu2->currentIndex(), 0);
  EXPECT_EQ(palette->PopupMenu3->currentIndex(), 0);
  // The narrow width shows that the gel button command was refused too, since it would have
  // widened the palette.
  EXPECT_EQ(palette->Width(), 257);
}

TEST_F(PaletteMenus, MiscFiltersShowTheirOptionPages) {
  Window1* palette = open();
  palette->BevelButton1->setMenuValue(8);
  palette->DoBevelButtonChange();
  // Page for each filter row. Five rows (0, 1, 4, 5 and 6) share page 3; the others have pages of
  // their own.
  const int pages[] = {3, 3, 4, 5, 3, 3, 3, 1, 2};
  for (int row = 0; row < 9; ++row) {
    palette->PopupMenu2->setCurrentIndex(row);  // its change handler runs
    EXPECT_EQ(palette->PagePanel1->Value(), pages[row]) << row;
  }
}

TEST_F(PaletteMenus, DropShadowResetAndCheck) {
  Window1* palette = open();
  // A zero and a word are entered together, so the refusal shows only that the set is not
  // accepted, not which field caused it.
  palette->EditField1->setText("0");
  palette->EditField3->setText("far");
  palette->CheckBox1->setChecked(true);
  EXPECT_FALSE(palette->Check4ValidDropShadow());
  // The reset must undo the tick as well as the texts, and its own defaults must pass the check
  // that failed before.
  palette->PushButton3->click();
  EXPECT_EQ(palette->EditField1->text(), "75");
  EXPECT_EQ(palette->EditField2->text(), "135");
  EXPECT_EQ(palette->EditField3->text(), "5");
  EXPECT_EQ(palette->EditField4->text(), "2");
  EXPECT_FALSE(palette->CheckBox1->isChecked());
  EXPECT_TRUE(palette->Check4ValidDropShadow());
}

TEST_F(PaletteMenus, SwatchesShareOneGuardAgainstASecondColourDialog) {
  Window1* palette = open();
  int dialogs = 0;
  // Stands in for the colour dialog and clicks another swatch while it is "open". If the guard did
  // not hold, that click would call this hook again, without end.
  Window1::colorDialogHook = [&](const QColor& start) -> std::optional<QColor> {
    ++dialogs;
    // A click on another guarded swatch while the dialog is open is ignored.
    EXPECT_FALSE(palette->Rectangle8_MouseDown(1, 1));
    EXPECT_EQ(start, QColor(255, 255, 255));
    return QColor(10, 20, 30);
  };
  EXPECT_FALSE(palette->Rectangle6_MouseDown(1, 1));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(palette->Rectangle6->FillColor(), QColor(10, 20, 30));
  // The guard stays up after the dialog has closed, so a click that follows at once is swallowed
  // and the count stays at 1. Timer2 takes it down.
  EXPECT_TRUE(palette->panelbug);
  palette->Rectangle7_MouseDown(1, 1);  // within the 100 ms after the dialog
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(palette->Timer2->isActive());
  EXPECT_TRUE(palette->Timer2->isSingleShot());

  // Runs the timer's handler directly instead of waiting. Without it the next click would still be
  // ignored and the Cancel case never reached.
  palette->Timer2_Action();
  Window1::colorDialogHook = [&](const QColor&) -> std::optional<QColor> {
    ++dialogs;
    return std::nullopt;  // Cancel
  };
  palette->Rectangle7_MouseDown(1, 1);
  EXPECT_EQ(dialogs, 2);
  // An empty answer keeps the old colour.
  EXPECT_EQ(palette->Rectangle7->FillColor(), QColor(255, 255, 255));
  Window1::colorDialogHook = nullptr;
}

TEST_F(PaletteMenus, AboutShowsTheOneAboutWindow) {
  Window1* palette = open();
  choose(palette, "mnuAbout");
  AboutBox* about = AboutBox::existing();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  // Choosing the command again must bring back the same window, so the pointer is compared and not
  // just the visibility.
  choose(palette, "mnuAbout");
  EXPECT_EQ(AboutBox::existing(), about);
  about->hide();
}

TEST_F(PaletteMenus, EveryMenuTitleFitsTheNarrowPalette) {
  Window1* palette = open();
  ASSERT_EQ(palette->Width(), 257);
  // Lets the pending layout run, so that the positions read below are the final ones.
  QCoreApplication::processEvents();
  Menu* bar = palette->MainMenu();
  ASSERT_EQ(bar->width(), 257);
  int shown = 0;
  for (QAction* title : bar->actions()) {
    if (!title->isVisible()) continue;
    ++shown;
    const QRect place = bar->actionGeometry(title);
    // Checked apart from the position, so that a title laid out with no size cannot count as
    // shown.
    EXPECT_FALSE(place.isEmpty()) << title->text().toStdString();
    EXPECT_TRUE(bar->rect().contains(place)) << title->text().toStdString();
  }
  EXPECT_EQ(shown, 6);
  // This is the name Qt itself gives the button that collects titles without room. It is looked up
  // by name and may not exist, which is as good as hidden.
  const QWidget* overflow = bar->findChild<QWidget*>("qt_menubar_ext_button");
  EXPECT_TRUE(!overflow || overflow->isHidden());
}
