/*
 * Checks single settings read and written through iniClass, using real files in a temporary
 * folder. Two tables drive most of it: one pairs file bytes with the value a read must give, the
 * other pairs the bytes before and after one write. The remaining tests need several calls or an
 * unwilling file system, such as a folder in the file's place or a full disk. Reads accept CR, LF
 * and CR LF line ends, while a write puts CR on each line of the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/iniClass.h"
#include "support/FullDisk.h"

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison can
// tell an absent file from an empty one.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from this helper only: after a failed open the calling test goes on, with
// the failure recorded. The content is flushed when the local QFile is destroyed, so it can be
// read once the call returns.
void writeAll(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder, deleted
// along with it. path() only names the file; it does not exist until a test or iniClass makes it.
class Preferences : public ::testing::Test {
protected:
  QTemporaryDir folder;
  QString path() const { return folder.filePath("Voxtrope.ini"); }
};

struct ReadCase {
  const char* name;
  QByteArray file;
  const char* section;
  const char* key;
  const char* value;  // expected; the result is its length
};

const ReadCase kReadCases[] = {
    {"plain", "[Flag]\rWind=100\rGravity=80\r", "Flag", "Gravity", "80"},
    {"value keeps its equals signs", "[A]\rK=x=y=\r", "A", "K", "x=y="},
    {"empty value reads as missing", "[A]\rK=\r", "A", "K", ""},
    {"missing key", "[A]\rK=1\r", "A", "L", ""},
    {"missing section", "[A]\rK=1\r", "B", "K", ""},
    {"letter case of header and key is ignored", "[flag]\rWIND=7\r", "Flag", "Wind", "7"},
    // The key must start its line: a longer key that ends in it is not it.
    {"longer key ending in the key", "[NewPicture]\rtWidth=5\rWidth=9\r", "NewPicture", "Width", "9"},
    {"longer key starting with the key", "[A]\rWidth2=5\r", "A", "Width", ""},
    {"value spelling the key", "[A]\rName=Width=3\r", "A", "Width", ""},
    // The key must lie in its own section.
    {"key only in a later section", "[A]\rX=1\r[B]\rK=2\r", "A", "K", ""},
    {"key only in an earlier section", "[B]\rK=2\r[A]\rX=1\r", "A", "K", ""},
    {"header must be a whole line", "[A]x\rK=1\r[A]\rK=2\r", "A", "K", "2"},
    {"header inside a value is no header", "[B]\rV=[A]\rK=1\r", "A", "K", ""},
    {"LF line ends", "[A]\nK=1\nL=2\n", "A", "L", "2"},
    {"CR LF line ends", "[A]\r\nK=1\r\nL=2\r\n", "A", "L", "2"},
    {"last line without its line end", "[A]\rK=1\rL=2", "A", "L", "2"},
    {"UTF-8 value", "[A]\rName=Gr\xc3\xbc\xc3\x9f""e\r", "A", "Name", "Gr\xc3\xbc\xc3\x9f""e"},
};

}  // namespace

TEST_F(Preferences, ReadsByTheMatchingRules) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    writeAll(path(), c.file);
    // Made anew for each row, after the file is written, so nothing held by an object from the row
    // before can affect this read.
    iniClass ini(path());
    // Starts non-empty because a key that is not found has to clear the value: the "missing key"
    // row must end with an empty string and length 0, not with this text.
    QString value = "stale";
    const int length = ini.GetPreference(c.section, c.key, value);
    EXPECT_EQ(value, QString::fromUtf8(c.value));
    // The result counts the characters of the decoded text, not the bytes in the file: the value
    // of the "UTF-8 value" row takes 7 bytes but has length 5.
    EXPECT_EQ(length, QString::fromUtf8(c.value).size());
  }
}

TEST_F(Preferences, MissingOrUnreadableFileReadsAsDefault) {
  QString value = "stale";
  EXPECT_EQ(iniClass(path()).GetPreference("A", "K", value), 0);
  EXPECT_TRUE(value.isEmpty());
  // An empty path reads as a missing file does.
  EXPECT_EQ(iniClass(QString()).GetPreference("A", "K", value), 0);
  QDir(folder.path()).mkdir("Voxtrope.ini");  // a folder where the file belongs
  EXPECT_EQ(iniClass(path()).GetPreference("A", "K", value), 0);
}

struct WriteCase {
  const char* name;
  QByteArray before;  // empty: no file
  const char* section;
  const char* key;
  const char* value;
  QByteArray after;
};

// Each row is one SetPreference call, checked against the whole file, so lines that must stay as
// they are get compared too. In the LF row only L changes, yet the untouched line K=1 also comes
// out ending in CR.
const WriteCase kWriteCases[] = {
    {"no file", "", "Flag", "Wind", "100", "[Flag]\rWind=100\r"},
    {"new key at the end of the last section", "[Flag]\rWind=100\r", "Flag", "Gravity", "80",
     "[Flag]\rWind=100\rGravity=80\r"},
    {"existing key rewritten, other lines kept", "[Flag]\rWind=100\rGravity=80\r", "Flag", "Wind", "40",
     "[Flag]\rWind=40\rGravity=80\r"},
    {"new key before the next section", "[A]\rK=1\r[B]\rL=2\r", "A", "M", "3", "[A]\rK=1\rM=3\r[B]\rL=2\r"},
    {"new section at the end", "[A]\rK=1\r", "B", "K", "2", "[A]\rK=1\r[B]\rK=2\r"},
    {"empty value", "[A]\rK=1\r", "A", "K", "", "[A]\rK=\r"},
    {"key keeps its first spelling", "[a]\rWIND=1\r", "A", "wind", "2", "[a]\rWIND=2\r"},
    {"longer key ending in the key is left alone", "[NewPicture]\rtWidth=5\r", "NewPicture", "Width", "9",
     "[NewPicture]\rtWidth=5\rWidth=9\r"},
    {"same key in a later section is left alone", "[A]\rX=1\r[B]\rK=2\r", "A", "K", "3",
     "[A]\rX=1\rK=3\r[B]\rK=2\r"},
    {"CR and LF removed from the value", "", "A", "K", "one\rtwo\nthree\r\n", "[A]\rK=onetwothree\r"},
    {"LF file read and written with CR", "[A]\nK=1\n[B]\nL=2\n", "B", "L", "5", "[A]\rK=1\r[B]\rL=5\r"},
    {"CR LF file read and written with CR", "[A]\r\nK=1\r\n", "A", "M", "2", "[A]\rK=1\rM=2\r"},
    {"last line without CR keeps its key", "[A]\rK=1", "A", "M", "2", "[A]\rK=1\rM=2\r"},
    {"unknown lines kept byte for byte", "; note\r\r[A]\r\xff\xfe junk\rK=1\r", "A", "K", "2",
     "; note\r\r[A]\r\xff\xfe junk\rK=2\r"},
};

TEST_F(Preferences, WritesTheFileForm) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    // All rows share one path. Without this, a row that expects to start with no file would find
    // the sections left by the row before.
    QFile::remove(path());
    if (!c.before.isEmpty()) writeAll(path(), c.before);
    iniClass ini(path());
    ASSERT_TRUE(ini.SetPreference(c.section, c.key, c.value)) << qPrintable(ini.lastError());
    // Compared as raw bytes, not through GetPreference, so a mistake shared by reading and writing
    // cannot hide itself.
    EXPECT_EQ(readAll(path()), c.after);
  }
}

TEST_F(Preferences, WrittenValueReadsBack) {
  iniClass ini(path());
  ASSERT_TRUE(ini.SetPreference("Flag", "Wind", "100"));
  ASSERT_TRUE(ini.SetPreference("Flag", "Gravity", "80"));
  // Rewrites the first key after a second one was added below it, so the reads show both the new
  // value and an unharmed neighbour.
  ASSERT_TRUE(ini.SetPreference("Flag", "Wind", "40"));
  QString value;
  EXPECT_EQ(ini.GetPreference("Flag", "Gravity", value), 2);
  EXPECT_EQ(value, "80");
  EXPECT_EQ(ini.GetPreference("Flag", "Wind", value), 2);
  EXPECT_EQ(value, "40");
}

TEST_F(Preferences, CreatesTheMissingFolder) {
  // Neither a nor b exists yet, so two levels have to be made.
  const QString nested = folder.filePath("a/b/Voxtrope.ini");
  iniClass ini(nested);
  ASSERT_TRUE(ini.SetPreference("A", "K", "1"));
  EXPECT_EQ(readAll(nested), QByteArray("[A]\rK=1\r"));
}

TEST_F(Preferences, FailedWriteKeepsTheOldFileAndSaysSo) {
  // Unreadable (here: a folder in the file's place): rewriting it would lose
  // what it holds.
  QDir(folder.path()).mkdir("Voxtrope.ini");
  iniClass unreadable(path());
  EXPECT_FALSE(unreadable.SetPreference("A", "K", "1"));
  EXPECT_FALSE(unreadable.lastError().isEmpty());

  // Its folder cannot be made (a file stands in the way): nothing written.
  writeAll(folder.filePath("blocker"), "x");
  iniClass blocked(folder.filePath("blocker/Voxtrope.ini"));
  EXPECT_FALSE(blocked.SetPreference("A", "K", "1"));
  EXPECT_EQ(readAll(folder.filePath("blocker")), QByteArray("x"));

  // With no path there is nowhere to write, and that counts as a failure.
  EXPECT_FALSE(iniClass(QString()).SetPreference("A", "K", "1"));
}

TEST_F(Preferences, WriteLeavesNoTemporaryFileBehind) {
  iniClass ini(path());
  ASSERT_TRUE(ini.SetPreference("A", "K", "1"));
  // The first write creates the file and this one replaces it, so both ways are covered. The
  // listing below includes hidden files, as a temporary name may begin with a dot.
  ASSERT_TRUE(ini.SetPreference("A", "K", "2"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Voxtrope.ini"});
}

TEST_F(Preferences, FullDiskKeepsEverySettingAndGivesTheSystemsReason) {
  // The old routine reported success and left the file at 0 bytes.
  VOX_FULL_DISK(disk, 64 * 1024);
  const QString file = disk.path("Voxtrope.ini");
  iniClass ini(file);
  ASSERT_TRUE(ini.SetPreference("Window1", "Left", "20"));
  ASSERT_TRUE(ini.SetPreference("Prefs", "Optimize", "2"));
  const QByteArray before = readAll(file);
  disk.fill();
  // The value alone is 5000 bytes, far more than the two short settings stored so far.
  EXPECT_FALSE(ini.SetPreference("Window1", "Top", QString(5000, 'x')));
  EXPECT_EQ(readAll(file), before);
  EXPECT_TRUE(ini.lastError().contains("No space left on device")) << ini.lastError().toStdString();
  QString value;
  EXPECT_EQ(ini.GetPreference("Prefs", "Optimize", value), 1);
  // A temporary file left by the failed write would show up as a third entry. Sorting by name puts
  // capitals first, hence this order.
  EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"Voxtrope.ini", "filler"}));
}
