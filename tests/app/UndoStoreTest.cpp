/*
 * Checks the store behind undo and revert, which holds one copy of the picture for each, in memory
 * or in a temporary file depending on Module1::Optimize. SetKeepPicture and SetOriginalPicture
 * fill the copies; SetOpictAsKeepPicture and SetOpictAsOriginalPicture put them back into
 * Window1's OPict, the open document. All of this is global state, so SetUp empties it before each
 * test, and tests that loop over modes call it again for each round. Failed stores and restores
 * return false with a message, which the hook records.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/Module1.h"
#include "app/RawPictureFile.h"
#include "palette/Window1.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

namespace {

// The salt makes pictures of equal size differ, and the mask keeps the low 24 bits. Pixel (2, 1)
// gives 2 * 7 + 131 = 145, or 0x91, which with salt 0x111111 becomes 0x111180.
Picture patterned(int width, int height, QRgb salt) {
  return TestSupport::makePicture(width, height, [salt](int x, int y) { return (QRgb(x * 7 + y * 131) ^ salt) & 0xffffff; });
}

// One store: the four globals empty, two temporary files in a folder of
// the test's own, message boxes recorded.
class UndoStore : public ::testing::Test {
protected:
  QTemporaryDir folder;
  QStringList messages;

  // Also called by tests in mid-run, so it has to work repeatedly. It neither clears messages nor
  // sets Optimize; the tests do that where they need it.
  void SetUp() override {
    Module1::messageBoxHook = [this](const QString& text, int) { messages << text; };
    Module1::KeepPict = Picture();
    Module1::OriginalPicture = Picture();
    Module1::fKeepPict = folder.filePath("undo.raw");
    Module1::fOriginalPicture = folder.filePath("revert.raw");
    // An earlier round of the same test may have left files under these names, which would mislead
    // the checks for existence.
    QFile::remove(Module1::fKeepPict);
    QFile::remove(Module1::fOriginalPicture);
    Module1::disableUndo = false;
    Module1::disableRevert = false;
    Window1::instance()->OPict = Picture();
  }
  void TearDown() override {
    // The hook captures this fixture, so it must not outlive it.
    Module1::messageBoxHook = nullptr;
    Module1::Optimize = 0;
  }
  Picture& opict() { return Window1::instance()->OPict; }
};

// Modes 1 to 4 run through the four combinations: the undo copy is in a file in modes 3 and 4, the
// revert copy in modes 2 and 4.
struct ModeCase {
  int mode;
  bool undoInFile, revertInFile;
};

}  // namespace

TEST_F(UndoStore, EveryModeStoresAndRestoresBothCopiesInItsPlaces) {
  const ModeCase cases[] = {{1, false, false}, {2, false, true}, {3, true, false}, {4, true, true}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    SetUp();
    Module1::Optimize = c.mode;
    // The two pictures differ in size and pattern, so copies that were swapped would not compare
    // equal.
    const Picture undo = patterned(5, 3, 0x111111);
    const Picture revert = patterned(4, 6, 0x222222);
    ASSERT_TRUE(Module1::SetKeepPicture(undo));
    ASSERT_TRUE(Module1::SetOriginalPicture(revert));

    // A copy kept in a file leaves its picture global null, so it does not take up memory as well.
    EXPECT_EQ(Module1::KeepPict.isNull(), c.undoInFile);
    EXPECT_EQ(Module1::OriginalPicture.isNull(), c.revertInFile);
    EXPECT_EQ(QFileInfo(Module1::fKeepPict).exists(), c.undoInFile);
    EXPECT_EQ(QFileInfo(Module1::fOriginalPicture).exists(), c.revertInFile);

    // A third picture, so that a restore which returned true without doing anything would be
    // noticed.
    opict() = patterned(2, 2, 0x333333);
    ASSERT_TRUE(Module1::SetOpictAsKeepPicture());
    EXPECT_EQ(opict(), undo);
    EXPECT_EQ(opict().Depth(), 32);
    ASSERT_TRUE(Module1::SetOpictAsOriginalPicture());
    EXPECT_EQ(opict(), revert);
    EXPECT_TRUE(messages.isEmpty());
  }
}

// A stored copy must share no pixels with the document. This is tried in both directions: changing
// the source after the store, then changing the document after a restore. The mask and the
// Transparent setting are not carried over.
TEST_F(UndoStore, MemoryCopyIsNewAndUnmasked) {
  Module1::Optimize = 1;
  Picture source = patterned(3, 3, 0);
  source.Mask().fill(255);
  source.Transparent = 1;
  ASSERT_TRUE(Module1::SetKeepPicture(source));
  source.row(0)[0] = 0xff123456u;  // a later change of the document
  EXPECT_NE(Module1::KeepPict.row(0)[0], 0xff123456u);
  EXPECT_FALSE(Module1::KeepPict.hasMask());
  EXPECT_EQ(Module1::KeepPict.Transparent, 0);

  ASSERT_TRUE(Module1::SetOpictAsKeepPicture());
  opict().row(1)[1] = 0xff123456u;  // changing the document leaves the copy alone
  EXPECT_NE(Module1::KeepPict.row(1)[1], 0xff123456u);
}

TEST_F(UndoStore, SecondStoreReplacesTheFirstAndLeavesTheOtherKind) {
  // Mode 1 keeps both copies in memory and mode 4 keeps both in files.
  for (int mode : {1, 4}) {
    SCOPED_TRACE(mode);
    SetUp();
    Module1::Optimize = mode;
    const Picture revert = patterned(2, 2, 0x010101);
    ASSERT_TRUE(Module1::SetOriginalPicture(revert));
    ASSERT_TRUE(Module1::SetKeepPicture(patterned(3, 3, 0x020202)));
    // Smaller than the picture it replaces, 4 pixels after 9, so in file mode the replacement has
    // less to write than the file before it.
    const Picture second = patterned(4, 1, 0x030303);
    ASSERT_TRUE(Module1::SetKeepPicture(second));
    ASSERT_TRUE(Module1::SetOpictAsKeepPicture());
    EXPECT_EQ(opict(), second);
    ASSERT_TRUE(Module1::SetOpictAsOriginalPicture());
    EXPECT_EQ(opict(), revert);
  }
}

TEST_F(UndoStore, DisableUndoStoresNothingButRestoreStillWorks) {
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    SetUp();
    Module1::Optimize = mode;
    const Picture first = patterned(3, 2, 0x0a0a0a);
    ASSERT_TRUE(Module1::SetKeepPicture(first));
    Module1::disableUndo = true;
    // Storing while undo is disabled counts as success, but the earlier 3 by 2 copy must stay in
    // place.
    EXPECT_TRUE(Module1::SetKeepPicture(patterned(6, 6, 0x0b0b0b)));
    ASSERT_TRUE(Module1::SetOpictAsKeepPicture());
    EXPECT_EQ(opict(), first);

    Module1::disableRevert = true;
    EXPECT_TRUE(Module1::SetOriginalPicture(first));
    EXPECT_TRUE(Module1::OriginalPicture.isNull());
    EXPECT_FALSE(QFileInfo::exists(Module1::fOriginalPicture));
  }
}

// With such a mode, storing returns true without keeping anything, and restoring returns false,
// leaves the document as it was and shows no message.
TEST_F(UndoStore, ModeOutsideOneToFourDoesNothing) {
  for (int mode : {0, 5, -1}) {
    SCOPED_TRACE(mode);
    Module1::Optimize = mode;
    const Picture document = patterned(2, 2, 0);
    opict() = document;
    EXPECT_TRUE(Module1::SetKeepPicture(patterned(3, 3, 1)));
    EXPECT_TRUE(Module1::SetOriginalPicture(patterned(3, 3, 1)));
    EXPECT_FALSE(Module1::SetOpictAsKeepPicture());
    EXPECT_FALSE(Module1::SetOpictAsOriginalPicture());
    EXPECT_TRUE(Module1::KeepPict.isNull());
    EXPECT_TRUE(Module1::OriginalPicture.isNull());
    EXPECT_FALSE(QFileInfo::exists(Module1::fKeepPict));
    EXPECT_EQ(opict(), document);
  }
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UndoStore, FailedFileWriteIsReportedAndKeepsThePreviousCopy) {
  Module1::Optimize = 4;
  const Picture first = patterned(3, 3, 0x445566);
  ASSERT_TRUE(Module1::SetKeepPicture(first));
  // A file where the temporary file's folder belongs makes the write fail
  // (the tests may run as root, which ignores read-only folders).
  Module1::fKeepPict = folder.filePath("gone/undo.raw");
  QFile blocker(folder.filePath("gone"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(Module1::SetKeepPicture(patterned(2, 2, 0)));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Unable to store the undo copy of the picture."));

  // The failed write went to another name, so the first copy still lies under this one and can be
  // restored once the global points back to it.
  Module1::fKeepPict = folder.filePath("undo.raw");
  ASSERT_TRUE(Module1::SetOpictAsKeepPicture());
  EXPECT_EQ(opict(), first);
}

TEST_F(UndoStore, FailedRestoreIsReportedAndLeavesTheDocument) {
  const Picture document = patterned(2, 2, 0x777777);
  struct Case {
    const char* name;
    int mode;
    // Damages the undo copy between the store and the restore.
    std::function<void(const QString& undoFile)> spoil;
  } cases[] = {
      {"no copy in memory", 1, [](const QString&) {}},
      {"no file", 3, [](const QString& file) { QFile::remove(file); }},
      {"truncated file",
       3,
       [](const QString& file) {
         QFile f(file);
         f.open(QIODevice::ReadWrite);
         // A single missing byte is enough for the file to be refused.
         f.resize(f.size() - 1);
       }},
      {"not a stored picture",
       3,
       [](const QString& file) {
         QFile f(file);
         f.open(QIODevice::WriteOnly);
         f.write("PICT and more bytes than a header");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // SetUp leaves old messages in the list, and the check below expects exactly one for each
    // case.
    messages.clear();
    Module1::Optimize = c.mode;
    // In mode 1 nothing is stored, so the restore meets the null picture left by SetUp.
    if (c.mode == 3) {
      ASSERT_TRUE(Module1::SetKeepPicture(patterned(4, 4, 0)));
    }
    c.spoil(Module1::fKeepPict);
    opict() = document;
    EXPECT_FALSE(Module1::SetOpictAsKeepPicture());
    // A restore that fails part way must not leave a partly read picture in the document.
    EXPECT_EQ(opict(), document);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Unable to restore the undo copy of the picture."));
  }
}

// Two different causes: a null picture in memory mode, then an empty file name in mode 2, where
// the revert copy belongs in a file. Each adds one message.
TEST_F(UndoStore, StoringNoPictureOrWithoutFileIsReported) {
  Module1::Optimize = 1;
  EXPECT_FALSE(Module1::SetKeepPicture(Picture()));
  Module1::Optimize = 2;
  Module1::fOriginalPicture.clear();
  EXPECT_FALSE(Module1::SetOriginalPicture(patterned(2, 2, 0)));
  EXPECT_EQ(messages.size(), 2);
}

TEST_F(UndoStore, TemporaryFilesAreMadeAndDeleted) {
  ASSERT_TRUE(Module1::MakeTemporaryFiles());
  // Noted before the deletion, which clears both globals.
  const QString undo = Module1::fKeepPict, revert = Module1::fOriginalPicture;
  EXPECT_TRUE(QFileInfo::exists(undo));
  EXPECT_TRUE(QFileInfo::exists(revert));
  EXPECT_NE(undo, revert);
  Module1::DeleteTemporaryFiles();
  EXPECT_FALSE(QFileInfo::exists(undo));
  EXPECT_FALSE(QFileInfo::exists(revert));
  EXPECT_TRUE(Module1::fKeepPict.isEmpty());
  EXPECT_TRUE(Module1::fOriginalPicture.isEmpty());
}

TEST_F(UndoStore, FullDiskKeepsThePreviousCopyAndGivesTheSystemsReason) {
  VOX_FULL_DISK(disk, 256 * 1024);
  Module1::Optimize = 4;
  Module1::fKeepPict = disk.path("undo.raw");
  const Picture first = patterned(40, 40, 0x445566);
  ASSERT_TRUE(Module1::SetKeepPicture(first));
  disk.fill();
  // At 4 bytes a pixel this needs 14400 bytes, against 6400 for the copy already stored.
  EXPECT_FALSE(Module1::SetKeepPicture(patterned(60, 60, 0)));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Unable to store the undo copy of the picture. No space left on device");
  // The restore reads the earlier file while the disk is still full, so it must need no new space
  // there.
  ASSERT_TRUE(Module1::SetOpictAsKeepPicture());
  EXPECT_EQ(opict(), first);
  QString error;
  // Called directly, the writer gives only the system's reason; the sentence before it in the
  // message above is added by the store.
  EXPECT_FALSE(RawPictureFile::write(disk.path("other.raw"), patterned(60, 60, 1), &error));
  EXPECT_EQ(error, "No space left on device");
}
