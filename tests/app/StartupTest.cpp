/*
 * Checks how the settings folder is set up at program start, with temporary folders in place of
 * the application data, the old preferences and the program's folder. Each test lays out files,
 * runs the start-up steps and compares what then lies in each place. An old settings folder is
 * copied and a stray preferences file is moved, but neither replaces settings that already exist.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/Startup.h"

namespace {

// Makes the parent folders first, so a test can name a nested file directly. A failed open ends
// only this helper, not the test.
void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An account in a temporary folder: application data, preferences and the
// program's folder side by side.
class SettingsMigration : public ::testing::Test {
protected:
  QTemporaryDir root;
  QString data() const { return root.filePath("data"); }
  QString prefs() const { return root.filePath("prefs"); }
  QString program() const { return root.filePath("program"); }

  // Only the program's folder is made. The other two stay absent, so a test can see which folders
  // start-up creates by itself.
  void SetUp() override {
    QDir(root.path()).mkpath("program");
    Startup::setSettingsFoldersForTesting(SettingsFolders{data(), prefs(), program()});
  }
  // The folders are set for the whole process; without this reset, later tests would be pointed at
  // a folder already deleted.
  void TearDown() override { Startup::setSettingsFoldersForTesting(std::nullopt); }

  void startUp() {
    modINICheck::CheckINILocation("Voxtrope");
    Startup::CheckINILocation();
  }
};

}  // namespace

TEST_F(SettingsMigration, CleanAccountGetsAnEmptySettingsFolder) {
  startUp();
  EXPECT_TRUE(QFileInfo(data() + "/Voxtrope").isDir());
  EXPECT_TRUE(QDir(data() + "/Voxtrope").isEmpty());
  EXPECT_EQ(Startup::preferencesFile(), data() + "/Voxtrope/Voxtrope.ini");
  // Looking for old settings must not create their folder.
  EXPECT_FALSE(QFileInfo::exists(prefs()));
}

TEST_F(SettingsMigration, OldFolderIsCopiedWholeOnceAndLeftInPlace) {
  writeFile(prefs() + "/Voxtrope/Voxtrope.ini", "[A]\rK=1\r");
  writeFile(prefs() + "/Voxtrope/tiles/tile.pic", "tile");
  startUp();
  EXPECT_EQ(readFile(data() + "/Voxtrope/Voxtrope.ini"), QByteArray("[A]\rK=1\r"));
  EXPECT_EQ(readFile(data() + "/Voxtrope/tiles/tile.pic"), QByteArray("tile"));
  EXPECT_EQ(readFile(prefs() + "/Voxtrope/Voxtrope.ini"), QByteArray("[A]\rK=1\r"));
  // Hidden entries are listed too, so a working copy left beside the finished folder would be
  // noticed.
  EXPECT_EQ(QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Voxtrope"});

  // Next start: the copy is not made again.
  writeFile(data() + "/Voxtrope/Voxtrope.ini", "[A]\rK=2\r");
  // The old folder still holds K=1, so K=2 surviving this start shows that the copy was skipped.
  startUp();
  EXPECT_EQ(readFile(data() + "/Voxtrope/Voxtrope.ini"), QByteArray("[A]\rK=2\r"));
}

TEST_F(SettingsMigration, ExistingSettingsFolderWins) {
  writeFile(prefs() + "/Voxtrope/Voxtrope.ini", "old");
  writeFile(data() + "/Voxtrope/Voxtrope.ini", "new");
  startUp();
  EXPECT_EQ(readFile(data() + "/Voxtrope/Voxtrope.ini"), QByteArray("new"));
}

// No settings folder exists beforehand, so it has to be made before the file can move into it.
TEST_F(SettingsMigration, StrayPreferencesFileIsMovedIn) {
  writeFile(program() + "/Voxtrope.ini", "stray");
  startUp();
  EXPECT_EQ(readFile(data() + "/Voxtrope/Voxtrope.ini"), QByteArray("stray"));
  EXPECT_FALSE(QFileInfo::exists(program() + "/Voxtrope.ini"));
}

TEST_F(SettingsMigration, StrayFileIsKeptWhenTheSettingsFolderHasOne) {
  writeFile(data() + "/Voxtrope/Voxtrope.ini", "mine");
  writeFile(program() + "/Voxtrope.ini", "stray");
  startUp();
  EXPECT_EQ(readFile(data() + "/Voxtrope/Voxtrope.ini"), QByteArray("mine"));
  // The stray file is neither moved over the existing one nor deleted, so no settings are lost.
  EXPECT_EQ(readFile(program() + "/Voxtrope.ini"), QByteArray("stray"));
}

TEST_F(SettingsMigration, FailuresDoNotStopStartUp) {
  // A file where the application-data folder belongs: nothing can be made,
  // and neither step throws or leaves anything half-made.
  writeFile(data(), "not a folder");
  writeFile(prefs() + "/Voxtrope/Voxtrope.ini", "old");
  writeFile(program() + "/Voxtrope.ini", "stray");
  startUp();
  EXPECT_EQ(readFile(data()), QByteArray("not a folder"));
  EXPECT_EQ(readFile(program() + "/Voxtrope.ini"), QByteArray("stray"));
  EXPECT_EQ(readFile(prefs() + "/Voxtrope/Voxtrope.ini"), QByteArray("old"));
}

TEST_F(SettingsMigration, FailedCopyLeavesNoHalfFolder) {
  writeFile(prefs() + "/Voxtrope/a.ini", "a");
  // A dangling link cannot be copied, so the copy fails part way.
  QFile::link(prefs() + "/nowhere", prefs() + "/Voxtrope/z-broken");
  // Runs the copying step alone, so the checks see just what the failed copy left.
  modINICheck::CheckINILocation("Voxtrope");
  EXPECT_FALSE(QFileInfo::exists(data() + "/Voxtrope"));
  // Holds whether or not the data folder was made, since listing an absent folder gives nothing.
  EXPECT_TRUE(QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
