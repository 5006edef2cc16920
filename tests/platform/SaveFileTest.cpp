// The save routine every writer goes through: a file is replaced whole or
// not at all, and a failure says why in the system's words.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

#include "platform/SaveFile.h"
#include "support/FullDisk.h"

namespace {

// A file that cannot be opened gives a marker, so that a missing file is not taken for an empty
// one.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The assertions leave this helper only; the calling test runs on after a failure here.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Hidden shows a leftover temporary whose name starts with a dot, and System shows pipes and
// dangling links, which QDir otherwise leaves out. Names come sorted, so the result can be
// compared with a literal list.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(SaveFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
  QTemporaryDir dir;
  const QString path = dir.filePath("picture.pict");
  QString error;
  ASSERT_TRUE(saveFile(path, QByteArray("first"), &error)) << error.toStdString();
  EXPECT_EQ(contentOf(path), "first");

  // A mode that neither the usual umask of 022 (0644) nor a private temporary file (0600) would
  // give by itself, so it has to be carried over from the old file.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  // Larger than the routine's own buffer, written in small and large pieces.
  QByteArray big(700 * 1024, 'a');
  // The pattern repeats after 26 bytes, and no power of two is a multiple of 26: a buffer-sized
  // block lost or written twice shifts the letters and shows.
  for (int i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  ASSERT_TRUE(saveFile(
      path,
      [&](QIODevice& out) {
        // The pieces are 10, 300,000 and 416,790 bytes, together the 716,800 of big.
        return out.write(big.left(10)) == 10 && out.write(big.mid(10, 300000)) == 300000 &&
               out.write(big.mid(300010)) == big.size() - 300010;
      },
      &error))
      << error.toStdString();
  EXPECT_EQ(contentOf(path), big);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"picture.pict"});  // no temporary left
}

TEST(SaveFile, ANewFileGetsTheModeTheUmaskAllows) {
  QTemporaryDir dir;
  // The umask can be read only by setting it. It belongs to the whole process, so the old value is
  // put back after the loop.
  const mode_t saved = ::umask(0);
  // Each mode is 0666 without the mask's bits: 0666 with 022 taken away is 0644.
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
    ::umask(mask);
    // The mask in octal gives each round its own name, such as new-22; a file left by an earlier
    // round would keep its old mode instead of getting a new one.
    const QString path = dir.filePath(QString("new-%1").arg(mask, 0, 8));
    QString error;
    ASSERT_TRUE(saveFile(path, QByteArray("x"), &error)) << error.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  ::umask(saved);
}

TEST(SaveFile, AFullDiskKeepsTheOldFileAndSaysWhy) {
  VOX_FULL_DISK(disk, 64 * 1024);
  const QString path = disk.path("settings.ini");
  // The old file has to be there before the disk is filled, or there would be no room for it.
  writeFile(path, "the old settings");
  disk.fill();

  // Ten bytes fit the routine's buffer, so the lack of space shows only when that is flushed; a
  // megabyte is larger than the buffer and fails while it is being written.
  for (const QByteArray& bytes : {QByteArray(10, 'x'), QByteArray(1 << 20, 'y')}) {
    QString error;
    EXPECT_FALSE(saveFile(path, bytes, &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(contentOf(path), "the old settings");
    EXPECT_EQ(entriesOf(disk.path("")), (QStringList{"filler", "settings.ini"}));
  }
}

TEST(SaveFile, RefusesWhatIsNotARegularFile) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe");
  // Opening a pipe for writing waits for a reader, and there is none: the refusal has to come
  // before any such open, or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QString error;
  EXPECT_FALSE(saveFile(fifo, QByteArray("data"), &error));
  EXPECT_EQ(error, "it is not a regular file");
  EXPECT_TRUE(QFileInfo(fifo).exists());
  struct stat info {};
  // The name would still exist had a regular file been moved over the pipe, so the type of the
  // entry itself is checked as well.
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"pipe"});
}

TEST(SaveFile, ASymbolicLinkKeepsPointingAtTheNewContent) {
  QTemporaryDir dir;
  const QString real = dir.filePath("real.txt");
  const QString link = dir.filePath("link.txt");
  writeFile(real, "old");
  ASSERT_TRUE(QFile::link(real, link));
  QString error;
  ASSERT_TRUE(saveFile(link, QByteArray("new"), &error)) << error.toStdString();
  // Renaming the new file onto the link's own path would turn the link into a regular file and
  // leave real.txt with the old content.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(contentOf(real), "new");
}

TEST(SaveFile, ADanglingSymbolicLinkGetsItsTargetMade) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("pictures"));
  struct Case {
    const char* name;
    QStringList links;  // each link's own target, the first is saved onto
    QString made;       // the file the save makes
  };
  // Relative targets count from the folder the link stands in. In the last case the path goes into
  // pictures and out again, so d.pict is made beside the link.
  const Case cases[] = {
      {"relative", {"pictures/a.pict"}, "pictures/a.pict"},
      {"absolute", {dir.filePath("pictures/b.pict")}, "pictures/b.pict"},
      {"through a second link", {"second-link", "pictures/c.pict"}, "pictures/c.pict"},
      {"back out of a folder", {"pictures/../d.pict"}, "d.pict"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const QString link = dir.filePath(QString("link-%1").arg(test.name).replace(' ', '-'));
    QString from = link;
    for (const QString& target : test.links) {
      ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(from).constData()), 0);
      // The next link is made where this one points. For the second-link case the chain is
      // link-through-a-second-link, second-link, pictures/c.pict; after the last target, from
      // names the file that does not exist yet.
      from = QDir(dir.path()).absoluteFilePath(target);
    }
    QString error;
    ASSERT_TRUE(saveFile(link, QByteArray("new"), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is not replaced";
    EXPECT_EQ(contentOf(dir.filePath(test.made)), "new");
    EXPECT_EQ(contentOf(link), "new");
    ASSERT_TRUE(saveFile(link, QByteArray("again"), &error)) << "a live link now";
    EXPECT_EQ(contentOf(dir.filePath(test.made)), "again");
  }
}

TEST(SaveFile, ALinkThatLoopsOrEndsInAMissingFolderIsRefused) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.pict");
  // Here even the folder of the target is missing, unlike in the test above, where only the file
  // was.
  ASSERT_TRUE(QFile::link(dir.filePath("no-folder/x.pict"), missing));
  const QString loop = dir.filePath("loop.pict");
  ASSERT_TRUE(QFile::link(dir.filePath("loop-too.pict"), loop));
  // The two links point at each other, so following them never ends at a file.
  ASSERT_TRUE(QFile::link(loop, dir.filePath("loop-too.pict")));
  const QStringList before = entriesOf(dir.path());

  QString error;
  EXPECT_FALSE(saveFile(missing, QByteArray("x"), &error));
  EXPECT_EQ(error, QString("the folder of the link's target \"%1\" does not exist")
                       .arg(QDir::toNativeSeparators(dir.filePath("no-folder"))));
  EXPECT_FALSE(saveFile(loop, QByteArray("x"), &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ELOOP)));
  EXPECT_EQ(entriesOf(dir.path()), before);
  // isSymLink looks at the entry itself, so it holds for a link whose target does not exist.
  EXPECT_TRUE(QFileInfo(missing).isSymLink());
  EXPECT_TRUE(QFileInfo(loop).isSymLink());
}

TEST(SaveFile, FailuresBeforeAndDuringWritingLeaveNothingBehind) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(saveFile(dir.filePath("missing/folder/file"), QByteArray("x"), &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));

  const QString path = dir.filePath("kept.txt");
  writeFile(path, "kept");
  // The device takes all seven bytes and the writer then returns false: there is no system error
  // to quote, yet the caller must still get a text.
  EXPECT_FALSE(saveFile(path, [](QIODevice& out) { return out.write("partial") == 7 && false; }, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(contentOf(path), "kept");
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"kept.txt"});

  {
    // The object goes out of scope without a commit, which must discard the temporary file and
    // leave the old one alone.
    SaveFile abandoned(path);
    ASSERT_TRUE(abandoned.open());
    abandoned.device()->write("never committed");
  }
  EXPECT_EQ(contentOf(path), "kept");
  EXPECT_EQ(entriesOf(dir.path()), QStringList{"kept.txt"});
}

TEST(SaveFile, WritersMaySeekBackOrWriteTheTemporaryFileByName) {
  QTemporaryDir dir;
  const QString patched = dir.filePath("patched.bin");
  QString error;
  // The way a writer fills in a length or offset known only at the end: the first four of eight
  // bytes are overwritten, the other four stay.
  ASSERT_TRUE(saveFile(
      patched, [](QIODevice& out) { return out.write("0000body") == 8 && out.seek(0) && out.write("HEAD") == 4; },
      &error));
  EXPECT_EQ(contentOf(patched), "HEADbody");

  const QString named = dir.filePath("movie.mov");
  SaveFile file(named);
  ASSERT_TRUE(file.open());
  // The temporary file is emptied and written by its name while file still holds it open; nothing
  // goes through device(), so commit has to put in place what it finds there.
  writeFile(file.temporaryPath(), "written by name");
  ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
  EXPECT_EQ(contentOf(named), "written by name");
  EXPECT_EQ(entriesOf(dir.path()), (QStringList{"movie.mov", "patched.bin"}));
}

TEST(SaveFile, WritersThatSeekToTheEndFindItWhereTheirBytesEnd) {
  QTemporaryDir dir;
  SaveFile file(dir.filePath("appended.bin"));
  ASSERT_TRUE(file.open());
  QIODevice& out = *file.device();
  ASSERT_EQ(out.write("0123456789"), 10);  // still in the routine's buffer
  // The size has to count bytes that are still buffered; the size on disk alone could be less than
  // 10.
  EXPECT_EQ(out.size(), 10);
  ASSERT_TRUE(out.seek(2));
  ASSERT_EQ(out.write("ab"), 2);
  // Two bytes written at 2 end at 4, inside the ten, so the size does not grow.
  EXPECT_EQ(out.size(), 10);
  // Seeks to 10, not to 4 where the last write ended: the three bytes then make 13.
  ASSERT_TRUE(out.seek(out.size()));
  ASSERT_EQ(out.write("end"), 3);
  EXPECT_EQ(out.size(), 13);
  ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
  EXPECT_EQ(contentOf(dir.filePath("appended.bin")), "01ab456789end");

  // Qt's TIFF writer seeks to the end to add each directory.
  if (!QImageWriter::supportedImageFormats().contains("tiff")) GTEST_SKIP() << "no TIFF writer";
  QImage picture(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y, x ^ y));
  // The same writer into memory gives the reference, which the saved file must match byte for
  // byte.
  QBuffer inMemory;
  inMemory.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&inMemory, "tiff").write(picture));
  const QString path = dir.filePath("export.tif");
  QString error;
  ASSERT_TRUE(saveFile(path, [&](QIODevice& device) { return QImageWriter(&device, "tiff").write(picture); }, &error))
      << error.toStdString();
  EXPECT_EQ(QFileInfo(path).size(), 180204);  // 300 x 200 x 3 bytes and the headers
  EXPECT_EQ(contentOf(path), inMemory.data());
  EXPECT_EQ(QImageReader(path).read().convertToFormat(QImage::Format_RGB32), picture);
}
