/*
 * Drives the preferences dialog through its own controls and checks where the undo and revert
 * copies of the picture end up, in memory or in their files. A test sets Module1's current mode,
 * usually opens a document with openEdited, and calls save, which clicks the dialog's button;
 * messages, icons and progress steps are collected through hooks. The results are then read from
 * Module1's globals, from the preferences file and by restoring the copies. Failing writes, moves
 * and removals are provoked with real file system conditions. Because the globals outlive a test,
 * both the fixture and the tests that redirect a path put them back.
 */
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>

#include "app/RawPictureFile.h"
#include "app/iniClass.h"
#include "dialogs/StoredCopies.h"
#include "dialogs/frmPrefs.h"
#include "palette/MenuBar.h"
#include "picture/PictureTestFixture.h"
#include "support/FullDisk.h"

namespace {

class PreferencesDialog : public PictureWindowTest {
protected:
  void SetUp() override {
    PictureWindowTest::SetUp();
    Module1::disableUndo = false;
    Module1::disableRevert = false;
    Module1::KeepPict = Picture();
    Module1::OriginalPicture = Picture();
    Module1::DeleteTemporaryFiles();
    // The preferences live in the test's temporary folder, so each test starts without stored
    // keys.
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    Module1::messageBoxHook = [this](const QString& message, int icon) { messages << message, icons << icon; };
    frmPrefs::progressHook = [this](int step) { progress << step; };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must not stay installed once the fixture is gone.
    frmPrefs::progressHook = nullptr;
    if (frmPrefs* dialog = frmPrefs::existing()) delete dialog;
    delete Module1::myINI;
    Module1::myINI = nullptr;
    Module1::disableUndo = false;
    Module1::disableRevert = false;
    PictureWindowTest::TearDown();
  }

  // A document whose undo copy (the "edited" picture) differs from its
  // revert copy (the opened one).
  void openEdited() {
    // As after closing the last document: no copy anywhere.
    Module1::KeepPict = Picture();
    Module1::OriginalPicture = Picture();
    open(40, 30);
    // A separate copy is needed for comparison, because restoredUndo and restoredRevert have
    // Module1 replace palette->OPict.
    opened = palette->OPict.copy();
    edited = TestSupport::makePicture(20, 10, [](int x, int) { return qRgb(x, 200, 100); });
    ASSERT_TRUE(Module1::SetKeepPicture(edited));
  }

  // Event_Open loads the current settings into the controls, so it has to run before they are set
  // or it would overwrite the requested values. The dialog stays open after saving, and a later
  // call works on the same one.
  void save(int mode, bool disableUndo, bool disableRevert) {
    frmPrefs* dialog = frmPrefs::instance();
    dialog->show();
    dialog->Event_Open();
    dialog->Slider1->setValue(mode);
    dialog->CheckBox1->setChecked(disableUndo);
    dialog->CheckBox2->setChecked(disableRevert);
    QTest::mouseClick(dialog->PushButton1, Qt::LeftButton);
  }

  QString stored(const QString& key) {
    QString value;
    Module1::myINI->GetPreference("Prefs", key, value);
    return value;
  }
  // QFileInfo gives 0 for a file that does not exist, so a size of 0 means that no copy is stored
  // there, whether the file is empty or missing.
  static qint64 fileSize(const QString& path) { return QFileInfo(path).size(); }

  // Restores the undo copy from wherever the current mode keeps it and replaces palette->OPict in
  // doing so. A failed restore gives a null Picture, which then differs from the expected one.
  Picture restoredUndo() {
    return Module1::SetOpictAsKeepPicture() ? palette->OPict : Picture();
  }
  Picture restoredRevert() {
    return Module1::SetOpictAsOriginalPicture() ? palette->OPict : Picture();
  }

  QTemporaryDir folder;
  QList<int> icons, progress;
  Picture opened, edited;
};

TEST_F(PreferencesDialog, EveryModeChangeMovesBothCopiesAndLeavesNothingBehind) {
  // The 4 x 4 pairs less the 4 equal ones leave 12 moves, covering each copy staying put as well
  // as moving either way.
  for (int from = 1; from <= 4; ++from)
    for (int to = 1; to <= 4; ++to) {
      if (from == to) continue;
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      Module1::Optimize = from;
      openEdited();
      progress.clear();
      save(to, false, false);
      EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
      EXPECT_EQ(Module1::Optimize, to);
      EXPECT_EQ(stored("Optimize"), QString::number(to));
      // A save that moves copies reports steps 1 to 4 and ends with 0; one with nothing to move
      // reports only the 0.
      EXPECT_EQ(progress, QList<int>({1, 2, 3, 4, 0}));
      // Undo in memory in modes 1 and 2, revert in memory in modes 1 and 3.
      const bool undoInMemory = to <= 2, revertInMemory = to == 1 || to == 3;
      // For to = 3, undoInMemory is false and revertInMemory is true: KeepPict must be null with
      // bytes in its file, while OriginalPicture is set and its file holds nothing.
      EXPECT_EQ(Module1::KeepPict.isNull(), !undoInMemory);
      EXPECT_EQ(fileSize(Module1::fKeepPict) == 0, undoInMemory);
      EXPECT_EQ(Module1::OriginalPicture.isNull(), !revertInMemory);
      EXPECT_EQ(fileSize(Module1::fOriginalPicture) == 0, revertInMemory);
      EXPECT_EQ(restoredUndo(), edited);
      EXPECT_EQ(restoredRevert(), opened);
    }
}

TEST_F(PreferencesDialog, WithoutADocumentOrAChangeNothingMovesButTheKeysAreWritten) {
  // No document is open here, so the mode changes without any copy to move.
  save(4, false, false);
  EXPECT_EQ(progress, QList<int>({0}));
  EXPECT_EQ(Module1::Optimize, 4);
  EXPECT_EQ(stored("Optimize"), "4");
  EXPECT_EQ(stored("DisableUndo"), "0");
  EXPECT_EQ(stored("DisableRevert"), "0");

  openEdited();
  progress.clear();
  // Now there are copies, but the mode is already 4, so they have to stay where they are.
  save(4, false, false);
  EXPECT_EQ(progress, QList<int>({0}));
  EXPECT_EQ(restoredUndo(), edited);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(frmPrefs::existing(), frmPrefs::instance()) << "Save leaves the dialog open";
}

TEST_F(PreferencesDialog, SwitchingACopyOffDeletesItAndSwitchingItBackOnNeedsARestart) {
  Module1::Optimize = 3;  // undo in its file, revert in memory
  openEdited();
  save(3, true, false);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(Module1::disableUndo);
  EXPECT_EQ(fileSize(Module1::fKeepPict), 0) << "the switched-off copy is gone from the disk";
  EXPECT_EQ(stored("DisableUndo"), "1");
  EXPECT_FALSE(MenuEnabling::compute(palette->menuState())["mnuUndo"]);

  save(3, true, false);
  EXPECT_TRUE(messages.isEmpty()) << "saving again without a change says nothing";

  // Switching undo back on only writes the key. The running program keeps disableUndo set, so the
  // file says 0 while the flag stays true.
  save(3, false, false);
  EXPECT_EQ(messages, QStringList({"You must restart Voxtrope for these changes to take effect."}));
  EXPECT_EQ(icons, QList<int>({1}));
  EXPECT_TRUE(Module1::disableUndo) << "until the next start";
  EXPECT_EQ(stored("DisableUndo"), "0");

  // Undo back on (restart) and revert off in one save: revert stays kept.
  messages.clear();
  // disableUndo is still true in the running program, so clearing its box asks for a restart
  // again. That holds back the revert change too: its key becomes 1, but the flag stays false and
  // the copy is not deleted.
  save(3, false, true);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(Module1::disableRevert);
  EXPECT_EQ(restoredRevert(), opened);
  EXPECT_EQ(stored("DisableRevert"), "1");
}

TEST_F(PreferencesDialog, RevertSwitchedBackOnNeedsARestartWhateverUndoSays) {
  Module1::Optimize = 1;
  openEdited();
  save(1, true, true);
  EXPECT_TRUE(Module1::OriginalPicture.isNull());
  EXPECT_TRUE(Module1::KeepPict.isNull());
  // Undo stays switched off, so the restart message can only come from the revert box.
  save(1, true, false);
  EXPECT_EQ(messages, QStringList({"You must restart Voxtrope for these changes to take effect."}));
  EXPECT_TRUE(Module1::disableRevert);
}

TEST_F(PreferencesDialog, AFailedMoveIsReportedAndChangesNothing) {
  Module1::Optimize = 1;
  openEdited();
  const QString revertFile = Module1::fOriginalPicture;
  // The revert copy's file cannot be written: its folder is gone.
  Module1::fOriginalPicture = folder.filePath("gone/revert.raw");
  // Mode 4 wants both copies in files. The undo copy is written first and the revert copy then
  // fails, so the first step has to be undone as well.
  save(4, false, false);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Unable to move the revert copy of the picture.")) << messages[0].toStdString();
  EXPECT_EQ(icons, QList<int>({2}));
  EXPECT_EQ(Module1::Optimize, 1);
  EXPECT_EQ(stored("Optimize"), "");
  EXPECT_EQ(fileSize(Module1::fKeepPict), 0) << "the undo copy written before the failure is taken back";
  EXPECT_EQ(restoredUndo(), edited);
  EXPECT_EQ(restoredRevert(), opened);
  // The path is a global that later tests use, so the real one has to be put back.
  Module1::fOriginalPicture = revertFile;
}

TEST_F(PreferencesDialog, AFailedPreferencesWriteIsReportedAndChangesNothing) {
  Module1::Optimize = 1;
  openEdited();
  // The preferences file's folder is a file: nothing can be written there.
  QFile blocker(folder.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  delete Module1::myINI;
  Module1::myINI = new iniClass(folder.filePath("blocker/Voxtrope.ini"));
  save(4, true, false);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Unable to save the preferences.")) << messages[0].toStdString();
  EXPECT_EQ(Module1::Optimize, 1);
  EXPECT_FALSE(Module1::disableUndo);
  // Mode 4 would have put both copies into files; sizes of 0 show that they are held in memory
  // only, as mode 1 requires.
  EXPECT_EQ(fileSize(Module1::fKeepPict), 0);
  EXPECT_EQ(fileSize(Module1::fOriginalPicture), 0);
  EXPECT_EQ(restoredUndo(), edited);
  EXPECT_EQ(restoredRevert(), opened);
}

TEST_F(PreferencesDialog, APreferencesFileThatCannotBePutBackIsReported) {
  // The first key shrinks the file and the second grows it again: under a
  // limit on file sizes between the two, the first write works, the second
  // fails, and so does putting the old (larger) file back.
  const QString path = Module1::myINI->iniFileName;
  // The old content is 8 + 9 + 1000 + 1 = 1018 bytes, far above the limit set below, so writing it
  // back must fail.
  const QByteArray old = "[Prefs]\rOptimize=" + QByteArray(1000, '1') + "\r";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(old), old.size());
  }
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the end of the process
  rlimit oldLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, which lets the process raise
  // the soft one again without privileges.
  rlimit limit = oldLimit;
  // A second line such as DisableUndo=1 with its carriage return adds 14 bytes, and 19 + 14 = 33
  // no longer fits into 24.
  limit.rlim_cur = 24;  // "[Prefs]\rOptimize=4\r" is 19 bytes
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The limit applies to the whole process, so it is lifted right after this call, before any
  // result is checked.
  save(4, true, false);
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldSignal);

  const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
  EXPECT_EQ(messages, QStringList({QString("Unable to save the preferences. The preferences file \"%1\" could not be "
                                           "written: %2. The file could not be put back as it was either (%2): it "
                                           "now holds part of the new choice.")
                                       .arg(path, tooLarge)}));
  EXPECT_EQ(icons, QList<int>({2}));
  // The first key did reach the file, so file and program disagree: 4 is stored while mode 1 stays
  // in effect.
  EXPECT_EQ(stored("Optimize"), "4");
  EXPECT_EQ(Module1::Optimize, 1) << "the choice is not in effect";
  EXPECT_FALSE(Module1::disableUndo);
}

TEST_F(PreferencesDialog, ACopyThatCannotBeRemovedFromItsOldFileIsReported) {
  VOX_FULL_DISK(disk, 1 << 20);
  Module1::Optimize = 3;  // undo in its file, revert in memory
  openEdited();
  const QString undoFile = Module1::fKeepPict;
  const QString stuck = disk.path("undo.raw");
  // The copy has to be made while the disk is still writable.
  ASSERT_TRUE(QFile::copy(undoFile, stuck));
  // Read-only, the disk still lets the undo copy be read, so it can be moved into memory, but
  // removing the file fails with EROFS.
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk.path("")).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr),
            0)
      << std::strerror(errno);
  Module1::fKeepPict = stuck;

  // Switching undo off, and moving the undo copy from its file into memory.
  for (const auto& [mode, disableUndo] : {std::pair{3, true}, std::pair{1, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    // The first pass leaves undo switched off, so the starting state is set again. The undo file
    // itself is still there, since it could not be removed.
    Module1::Optimize = 3;
    Module1::disableUndo = false;
    messages.clear();
    icons.clear();
    save(mode, disableUndo, false);
    EXPECT_EQ(messages, QStringList({QString("The preferences were saved. The undo copy of the picture could not be "
                                             "removed from \"%1\": %2.")
                                         .arg(stuck, QString::fromLocal8Bit(std::strerror(EROFS)))}));
    EXPECT_EQ(icons, QList<int>({2}));
    EXPECT_EQ(Module1::Optimize, mode);
    EXPECT_EQ(Module1::disableUndo, disableUndo);
    EXPECT_EQ(stored("DisableUndo"), disableUndo ? "1" : "0");
    // Although the old file remains, the move into memory has to be complete.
    if (!disableUndo) {
      EXPECT_EQ(Module1::KeepPict, edited);
    }
  }
  // Later tests must not be left with a path on the temporary disk.
  Module1::fKeepPict = undoFile;
}

TEST_F(PreferencesDialog, ThePrefsSectionIsReadBackAtStartUp) {
  save(3, false, true);
  EXPECT_EQ(QFile(Module1::myINI->iniFileName).exists(), true);
  // Both values are set to differ from the saved ones, so the checks pass only if ReadSettings
  // really reads them from the file.
  Module1::Optimize = 1;
  Module1::disableRevert = false;
  palette->ReadSettings();
  EXPECT_EQ(Module1::Optimize, 3);
  EXPECT_FALSE(Module1::disableUndo);
  EXPECT_TRUE(Module1::disableRevert);
  frmPrefs* dialog = frmPrefs::instance();
  dialog->Event_Open();
  EXPECT_EQ(dialog->Slider1->value(), 3);
  EXPECT_FALSE(dialog->CheckBox1->isChecked());
  EXPECT_TRUE(dialog->CheckBox2->isChecked());
}

TEST_F(PreferencesDialog, TheHelpMenusPreferencesItemShowsItModally) {
  palette->show();
  int shown = 0;
  // The hook receives the dialog while it is modal and closes it with its button, so the test does
  // not wait for a user.
  frmPrefs::modalHook = [&shown](frmPrefs* dialog) {
    ++shown;
    EXPECT_TRUE(dialog->isModal());
    QTest::mouseClick(dialog->PushButton2, Qt::LeftButton);
  };
  QAction* item = palette->MainMenu()->item("mnuPrefs");
  ASSERT_TRUE(item->isVisible());
  // On macOS, Qt moves an action with this role into the application menu.
  EXPECT_EQ(item->menuRole(), QAction::PreferencesRole);
  item->trigger();
  // The hook refers to the local variable shown, so it must be removed before this function
  // returns.
  frmPrefs::modalHook = nullptr;
  EXPECT_EQ(shown, 1);
  QApplication::processEvents();
  EXPECT_EQ(frmPrefs::existing(), nullptr) << "Close closes it";
}

}  // namespace
