// The folder batch through the real palette: frames in name order, each
// pair converted by the palette's own run and written over its first frame
// in that frame's format; files that are not frames are skipped and named;
// Cancel stops the batch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "app/Module1.h"
#include "convert/ConvertThread.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/PictureFiles.h"
#include "stereo/FolderBatch.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

namespace {

constexpr int kTwoFrame = 5;

// Frame k is one colour that tells it apart from every other frame.
QRgb colourOf(int k) { return qRgb(20 * k, 100 + 10 * k, 200 - 15 * k); }

class FolderBatchTest : public testing::Test {
protected:
  void SetUp() override {
    Module1::Optimize = 1;
    Module1::messageBoxHook = [this](const QString& message, int) { messages << message; };
    palette = Window1::instance();
    palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(kTwoFrame));
    palette->DoBevelButtonChange();
    Window1::chooseBatchFile = [this] { return chosen; };
  }
  void TearDown() override {
    Module1::messageBoxHook = nullptr;
    Window1::chooseBatchFile = nullptr;
    ConvertThread::workPictureMaker = nullptr;
    if (Dialog1* view = Dialog1::existing()) {
      view->setModified(false);
      view->Close();
    }
  }
  QString frame(const QString& name, int k, QSize size = {12, 8}) {
    const QString path = folder.filePath(name);
    Picture picture(size.width(), size.height());
    picture.fill(colourOf(k));
    if (name.endsWith(".pict")) {
      QString error;
      EXPECT_TRUE(PictureFiles::savePict(picture, path, &error)) << error.toStdString();
    } else if (name.endsWith(".gif")) {
      // Qt writes no GIF; ImageMagick (installed by the deps script) does.
      const QString bmp = path + ".bmp";
      EXPECT_TRUE(picture.image().save(bmp));
      EXPECT_EQ(QProcess::execute("convert", {bmp, path}), 0);
      QFile::remove(bmp);
    } else {
      EXPECT_TRUE(picture.image().save(path));
    }
    return path;
  }
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The colour of every pixel of the picture in `path`, or 0 when mixed.
  static QRgb colourIn(const QString& path) {
    QString error;
    const Picture picture = PictureFiles::open(path, &error);
    if (picture.isNull()) return 0;
    const QRgb first = picture.row(0)[0];
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (picture.row(y)[x] != first) {
          ADD_FAILURE() << path.toStdString() << " mixed at " << x << "," << y << ": " << std::hex << first << " vs "
                        << picture.row(y)[x];
          return 0;
        }
    return first;
  }
  // Red from the first frame, green and blue from the second.
  static QRgb anaglyph(int first, int second) {
    return qRgb(qRed(colourOf(first)), qGreen(colourOf(second)), qBlue(colourOf(second)));
  }
  bool runBatch() {
    chosen = folder.filePath("f1.bmp");
    palette->PushButton31_Action();
    return TestSupport::waitUntil([] { return FolderBatch::running() == nullptr; }, 20000);
  }

  Window1* palette = nullptr;
  QTemporaryDir folder;
  QString chosen;
  QStringList messages;
};

}  // namespace

TEST_F(FolderBatchTest, EachFrameBecomesTheAnaglyphWithItsSuccessorInItsOwnFormat) {
  // Listing order and name order differ: f10 comes last by name.
  frame("f10.bmp", 5);
  frame("f2.pict", 2);
  frame("f1.bmp", 1);
  frame("f4.pict", 4);
  frame("f3.bmp", 3);
  ASSERT_TRUE(runBatch());

  // Even with nothing skipped the batch says what it did.
  EXPECT_EQ(messages, QStringList{"The folder batch wrote 4 pictures."});
  EXPECT_EQ(colourIn(folder.filePath("f1.bmp")), anaglyph(1, 2));
  EXPECT_EQ(colourIn(folder.filePath("f2.pict")), anaglyph(2, 3));
  EXPECT_EQ(colourIn(folder.filePath("f3.bmp")), anaglyph(3, 4));
  EXPECT_EQ(colourIn(folder.filePath("f4.pict")), anaglyph(4, 5));
  EXPECT_EQ(colourIn(folder.filePath("f10.bmp")), colourOf(5));  // the last frame is only read
  EXPECT_TRUE(bytesOf(folder.filePath("f1.bmp")).startsWith("BM"));
  EXPECT_TRUE(PictureFiles::looksLikePict(bytesOf(folder.filePath("f2.pict"))));
  // The last frame stays open as the document, the palette idle.
  EXPECT_FALSE(palette->ThreadIsRunning);
  EXPECT_EQ(palette->LastName, "f10.bmp");
}

TEST_F(FolderBatchTest, FilesThatAreNotFramesAreSkippedAndNamed) {
  frame("f1.bmp", 1);
  frame("f2.bmp", 2, {30, 30});  // another size
  QFile notes(folder.filePath("f3.bmp"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("not a picture");
  notes.close();
  frame("f4.gif", 4);  // no GIF writer: the result goes beside it as PICT
  frame("f5.bmp", 5);
  const QByteArray sizeBefore = bytesOf(folder.filePath("f2.bmp"));
  const QByteArray gifBefore = bytesOf(folder.filePath("f4.gif"));
  ASSERT_TRUE(runBatch());

  EXPECT_EQ(colourIn(folder.filePath("f1.bmp")), anaglyph(1, 4));
  EXPECT_EQ(colourIn(folder.filePath("f4.pic")), anaglyph(4, 5));
  EXPECT_EQ(bytesOf(folder.filePath("f4.gif")), gifBefore);
  EXPECT_EQ(bytesOf(folder.filePath("f2.bmp")), sizeBefore);
  EXPECT_EQ(bytesOf(folder.filePath("f3.bmp")), "not a picture");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("The folder batch wrote 2 pictures.")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("f2.bmp: 30 x 30, not the first frame's size"));
  EXPECT_TRUE(messages[0].contains("f3.bmp: not a picture the program opens"));
}

TEST_F(FolderBatchTest, CancelStopsTheBatchAndKeepsWhatWasWritten) {
  for (int k = 1; k <= 4; ++k) frame(QString("f%1.bmp").arg(k), k);
  const QByteArray secondBefore = bytesOf(folder.filePath("f2.bmp"));
  // The second pass's worker waits until the test has pressed Cancel.
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  ConvertThread::workPictureMaker = [&](QSize size) {
    if (runs.fetch_add(1) >= 1)  // one work picture a run
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Picture(size.width(), size.height());
  };
  chosen = folder.filePath("f1.bmp");
  palette->PushButton31_Action();
  ASSERT_TRUE(TestSupport::waitUntil([&] { return runs >= 2; }));
  palette->PushButton1_Action();  // "Cancel"
  release = true;
  ASSERT_TRUE(TestSupport::waitUntil([] { return FolderBatch::running() == nullptr; }));

  EXPECT_EQ(colourIn(folder.filePath("f1.bmp")), anaglyph(1, 2));
  EXPECT_EQ(bytesOf(folder.filePath("f2.bmp")), secondBefore);
  EXPECT_EQ(messages, QStringList{"The folder batch wrote 1 picture. The batch was stopped."});
}

namespace {

// The middle pixel of a JPEG result is `expected` within JPEG's loss.
void expectJpegOf(const QString& path, QRgb expected) {
  SCOPED_TRACE(path.toStdString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(3) == "\xff\xd8\xff");
  QString error;
  const Picture result = PictureFiles::open(path, &error);
  ASSERT_FALSE(result.isNull()) << error.toStdString();
  const QRgb middle = result.row(result.Height() / 2)[result.Width() / 2];
  EXPECT_NEAR(qRed(middle), qRed(expected), 6);
  EXPECT_NEAR(qGreen(middle), qGreen(expected), 6);
  EXPECT_NEAR(qBlue(middle), qBlue(expected), 6);
}

}  // namespace

// JPEG frames: each result is a JPEG again, under the frame's own name,
// with nothing written beside it.
TEST_F(FolderBatchTest, JpegFrameResultIsWrittenAsJpeg) {
  for (int k = 1; k <= 3; ++k) frame(QString("f%1.jpg").arg(k), k, {16, 16});
  chosen = folder.filePath("f2.jpg");
  palette->PushButton31_Action();
  ASSERT_TRUE(TestSupport::waitUntil([] { return FolderBatch::running() == nullptr; }, 20000));

  EXPECT_EQ(messages, QStringList{"The folder batch wrote 2 pictures."});
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"f1.jpg", "f2.jpg", "f3.jpg"}));
  expectJpegOf(folder.filePath("f1.jpg"), anaglyph(1, 2));
  expectJpegOf(folder.filePath("f2.jpg"), anaglyph(2, 3));
}

// A result that cannot be written stops the batch there: the user is told
// how far it got and why, the frame keeps its old content, later frames
// are left alone and no temporary file stays behind.
TEST_F(FolderBatchTest, FailedWriteStopsTheBatch) {
  VOX_FULL_DISK(disk, 256 * 1024);
  // f3 is noise in green and blue, so the second result (red of f2, green
  // and blue of f3) needs far more room than the first (one colour).
  const QSize size(160, 160);
  for (int k = 1; k <= 4; ++k) {
    Picture picture(size.width(), size.height());
    picture.fill(colourOf(k));
    if (k == 3)
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          const quint32 noise = quint32(x * 7919 + y * 104729) * 2654435761u;
          picture.row(y)[x] = qRgb(qRed(colourOf(3)), (noise >> 8) & 0xff, (noise >> 16) & 0xff);
        }
    ASSERT_TRUE(picture.image().save(disk.path(QString("f%1.jpg").arg(k))));
  }
  const QByteArray secondBefore = bytesOf(disk.path("f2.jpg")), thirdBefore = bytesOf(disk.path("f3.jpg"));
  // Room for the first result only.
  QFile spare(disk.path("spare"));
  ASSERT_TRUE(spare.open(QIODevice::WriteOnly));
  spare.write(QByteArray(4096, 's'));
  spare.close();
  disk.fill();
  ASSERT_TRUE(QFile::remove(disk.path("spare")));

  chosen = disk.path("f1.jpg");
  palette->PushButton31_Action();
  ASSERT_TRUE(TestSupport::waitUntil([] { return FolderBatch::running() == nullptr; }, 20000));

  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("The folder batch wrote 1 picture. Unable to save picture: f2.jpg ("))
      << messages[0].toStdString();
  expectJpegOf(disk.path("f1.jpg"), anaglyph(1, 2));
  EXPECT_EQ(bytesOf(disk.path("f2.jpg")), secondBefore);
  EXPECT_EQ(bytesOf(disk.path("f3.jpg")), thirdBefore);
  EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "filler"}));
}

// The "Folder" button sits in the title row of its group: right of the
// title, clear of the frame below, in line with the group's other buttons
// and in their font.
TEST_F(FolderBatchTest, FolderButtonSitsInItsGroupsTitleRowInItsNeighboursFont) {
  QGroupBox* group = palette->GroupBox6;
  QPushButton* folderButton = palette->PushButton31;
  const QRect button = folderButton->geometry();
  EXPECT_EQ(folderButton->parentWidget(), group);
  EXPECT_TRUE(group->rect().contains(button));
  // The frame's top line runs where the group's contents begin.
  EXPECT_LT(button.bottom(), group->contentsRect().top());
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxLabel;
  const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
  EXPECT_GT(button.left(), title.right());
  EXPECT_EQ(button.right(), palette->PushButton5->geometry().right());
  for (QWidget* neighbour : std::initializer_list<QWidget*>{palette->PushButton5, palette->PushButton6, palette->CheckBox8,
                                                            palette->Rectangle4, palette->StaticText13})
    EXPECT_FALSE(button.intersects(neighbour->geometry())) << neighbour->objectName().toStdString();

  EXPECT_EQ(folderButton->font(), palette->PushButton5->font());
  EXPECT_EQ(folderButton->font().pixelSize(), palette->PushButton6->font().pixelSize());
  const QFontMetrics metrics(folderButton->font());
  EXPECT_LE(metrics.height(), button.height());
  EXPECT_LT(metrics.horizontalAdvance(folderButton->text()), button.width());
}
