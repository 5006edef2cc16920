/*
 * Runs the picture window's document commands through the palette object and checks the resulting
 * picture, the window state, the files on disk and the messages shown. Hooks stand in for most
 * dialogs, and a temporary folder takes most of the files. Opens read on the global thread pool
 * and queued saves and exports run behind one another in DocumentWrites; both report through the
 * event loop, so a test has to wait before it checks a result. Two WorkerHold gates stop a read or
 * the head of the write queue, so that the window can be examined while the work is pending.
 * TearDown opens both gates and lets the workers finish before it clears the hooks. ImageMagick's
 * command line tools act as a second decoder for the exported files.
 */
#include <QClipboard>
#include <QDir>
#include <QTest>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <thread>

#include "dialogs/frmNewPict.h"
#include "picture/DocumentFiles.h"
#include "picture/DocumentPlace.h"
#include "picture/DocumentWrites.h"
#include "picture/FileDialogDriver.h"
#include "picture/PictureTestFixture.h"
#include "picture/Window1Hooks.h"
#include "platform/PictureFiles.h"
#include "support/FullDisk.h"
#include "support/WorkerHold.h"

namespace {

// Failure text for the checks, made right after a command returns, that its slow part was not
// already done by the calling thread.
constexpr const char* kRanInTheCall = "the work ran on the interface thread, inside the call";

// Fixture that adds the two gates, a temporary folder and helpers for waiting and for reading
// pixels back. A test that closes a gate may fail before it opens it again; TearDown copes with
// that.
class DocumentTest : public PictureWindowTest {
protected:
  // The order matters: the queue's gate opens before waitForWrites and the open gate before
  // waitForDone, because each of those waits would otherwise hang on a held worker. The hooks are
  // cleared once the pool is idle, since a read still running could call backgroundOpenStarts,
  // which captures this fixture.
  void TearDown() override {
    // Work a test held back must not outlive the test's pictures.
    queueHold.release();
    // A thread exists only if holdTheQueue was given a delay. Destroying a std::thread that is
    // still joinable ends the program, so it is joined here.
    if (releaser.joinable()) releaser.join();
    DocumentWrites::waitForWrites();
    openHold.release();
    QThreadPool::globalInstance()->waitForDone();
    PictureFiles::backgroundOpenStarts = nullptr;
    DocumentDialogs::chooseOpenFile = nullptr;
    DocumentDialogs::chooseSaveFile = nullptr;
    DocumentDialogs::chooseExportFile = nullptr;
    DocumentDialogs::choosePrinter = nullptr;
    DocumentPlace::forgetFolder();
    frmNewPict::modalHook = nullptr;
    PictureWindowTest::TearDown();
  }

  // A write at the head of the queue that holds every later one back until
  // queueHold is released (or, given a delay, until a thread of its own
  // releases it).
  void holdTheQueue(int releaseAfterMs = -1) {
    // The gate closes before the write is queued; the other way round the worker could pass it
    // before it was shut.
    queueHold.hold();
    // The work runs on a worker and may fill in an error text; its return value reaches the report
    // as the first argument. This write just waits at the gate and succeeds, and its report does
    // nothing.
    DocumentWrites::start(
        palette,
        [this](QString*) {
          queueHold.enter();
          return true;
        },
        [](bool, const QString&) {});
    // The default of -1 starts no thread, and the test itself releases the gate. A delay can be
    // used once per test, because assigning to a std::thread that is still joinable ends the
    // program.
    if (releaseAfterMs >= 0)
      releaser = std::thread([this, releaseAfterMs] {
        // Sleeping on a separate thread lets the release happen while the interface thread is
        // blocked, for instance in a close that waits for the queue.
        QThread::msleep(releaseAfterMs);
        queueHold.release();
      });
  }
  WorkerHold queueHold;
  std::thread releaser;

  // Reads of path in the background wait until openHold is released.
  void holdOpensOf(const QString& path) {
    openHold.hold();
    // The hook is called by the thread that reads, with the path being opened. Other paths pass
    // straight through, so a second picture can be opened while this one is held.
    PictureFiles::backgroundOpenStarts = [this, path](const QString& opened) {
      if (opened == path) openHold.enter();
    };
  }
  WorkerHold openHold;

  // Colours depend on the position, so a picture shifted by one row or column compares unequal.
  // Pixel (10, 20), for example, is (30, 100, 60). Red wraps past 255: column 86 gives 258 & 255 =
  // 2.
  Picture sample(int width, int height) {
    return TestSupport::makePicture(width, height, [](int x, int y) { return qRgb(x * 3 & 0xff, y * 5 & 0xff, 60); });
  }

  // Builds a path in the temporary folder; the file need not exist.
  QString file(const QString& name) { return folder.filePath(name); }

  // Open reads the picture on a thread of its own; the bar is back at 0
  // when the picture became the document or the message was shown.
  void openAndWait(const QString& path) {
    // The wait relies on the bar having left 0 by the time the call returns; otherwise it would
    // end at once. A failed ASSERT here leaves just this helper, and the calling test goes on to
    // its own checks.
    palette->OpenThisDoc(path);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return palette->PBar->value() == 0; }));
  }

  // Export writes on a worker; the command's end is when its report ran.
  void exportAndWait() {
    // The wait covers the whole queue and not just this export, so a test must not call this while
    // queueHold is closed.
    palette->_mnuExport_Action();
    ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));
  }

  // Pixels of a picture file as ImageMagick reads them, as 8-bit RGB bytes.
  static QByteArray magickPixels(const QString& path) {
    // The output is raw bytes without a header, three per pixel, so a 37 x 21 picture gives 2331
    // bytes. A missing program, a timeout or an unreadable file gives an empty array, and two
    // empty arrays compare equal: callers have to rule that out.
    QProcess convert;
    convert.start("convert", {path, "-depth", "8", "rgb:-"});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0) return QByteArray();
    return convert.readAllStandardOutput();
  }
  // "srgb" for a colour picture without alpha.
  static QString magickChannels(const QString& path) {
    QProcess identify;
    // The suffix [0] picks the first image, since a file holding several would print its channels
    // once for each.
    identify.start("identify", {"-format", "%[channels]", path + "[0]"});
    if (!identify.waitForFinished(30000) || identify.exitCode() != 0) return QString();
    return QString::fromLatin1(identify.readAllStandardOutput()).trimmed();
  }
  // Same layout as magickPixels: rows from the top, pixels from the left, red, green, blue, with
  // alpha left out. The two can therefore be compared byte for byte.
  static QByteArray rgbBytes(const Picture& picture) {
    QByteArray bytes;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const QRgb pixel = picture.row(y)[x];
        bytes.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
      }
    return bytes;
  }

  // The folder is deleted with the fixture, which is after TearDown has waited for the writers.
  QTemporaryDir folder;
};

// The same 40 x 30 picture is written in seven formats and opened from each. The GIF is converted
// from the PNG by ImageMagick because Qt reads GIF but does not write it.
TEST_F(DocumentTest, OpensEachPictureTypeAsAnUntitledDocument) {
  const Picture picture = sample(40, 30);
  ASSERT_TRUE(PictureFiles::savePict(picture, file("a.pic"), nullptr));
  ASSERT_TRUE(picture.image().save(file("a.bmp")));
  // Even at quality 100 JPEG changes pixels, so for this file the size is compared and the pixels
  // are not.
  ASSERT_TRUE(picture.image().save(file("a.jpg"), nullptr, 100));
  ASSERT_TRUE(picture.image().save(file("a.png")));
  ASSERT_TRUE(picture.image().save(file("a.tif")));
  ASSERT_TRUE(picture.image().save(file("a.webp")));
  // ImageMagick comes with scripts/install-deps.
  ASSERT_EQ(QProcess::execute("convert", {file("a.png"), file("a.gif")}), 0) << "ImageMagick's convert is needed";

  for (const QString name : {"a.pic", "a.bmp", "a.jpg", "a.gif", "a.png", "a.tif", "a.webp"}) {
    openAndWait(file(name));
    ASSERT_TRUE(palette->OpenedPict) << name.toStdString();
    EXPECT_EQ(palette->OPict.size(), QSize(40, 30));
    EXPECT_EQ(palette->LastName, "Untitled");
    EXPECT_EQ(palette->PBar->value(), 0);
    // A freshly opened picture is also the undo copy (KeepPict) and the revert copy
    // (OriginalPicture).
    EXPECT_EQ(Module1::KeepPict, palette->OPict);
    EXPECT_EQ(Module1::OriginalPicture, palette->OPict);
    // Exact pixels are asked of the lossless files only. GIF has at most 256 colours, while the
    // sample's 1200 pixels all differ.
    if (name == "a.pic" || name == "a.bmp" || name == "a.png" || name == "a.tif") {
      EXPECT_EQ(palette->OPict, picture) << name.toStdString();
    }
    // Closing ends the round without a document, so OpenedPict in the next round can only come
    // from the next open.
    ASSERT_TRUE(view()->Close());
  }
  EXPECT_TRUE(messages.isEmpty());
}

// Two ways for an open to fail: content that is no picture, and a header that claims far more
// pixels than the file holds. Both must end in one message each and leave no document.
TEST_F(DocumentTest, BrokenAndHugeFilesGiveAMessageAndNoDocument) {
  QFile broken(file("broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture at all");
  broken.close();
  openAndWait(file("broken.jpg"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Unable to open picture: broken.jpg")) << messages[0].toStdString();
  EXPECT_FALSE(palette->OpenedPict);
  // Not even an empty picture window may have been created by the failed open.
  EXPECT_EQ(Dialog1::existing(), nullptr);

  // A BMP header that declares 100000 x 100000 pixels.
  QByteArray bmp(54, '\0');
  auto put32 = [&](int at, quint32 value) {
    // BMP numbers are stored lowest byte first: 100000 is 0x000186A0 and becomes A0 86 01 00.
    for (int i = 0; i < 4; ++i) bmp[at + i] = char(value >> (8 * i));
  };
  // The fields describe a file of 70 bytes (54 of headers and 16 of pixels), one plane and 24 bits
  // per pixel. At 300000 bytes a row, the declared picture would need 30,000,000,000 bytes.
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  put32(18, 100000);
  put32(22, 100000);
  bmp[26] = 1;
  bmp[28] = 24;
  bmp.append(QByteArray(16, '\x7f'));
  QFile huge(file("huge.bmp"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write(bmp);
  huge.close();
  openAndWait(file("huge.bmp"));
  // The list still holds the first file's message, so the new one is at index 1.
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].startsWith("Unable to open picture: huge.bmp")) << messages[1].toStdString();
  EXPECT_FALSE(palette->OpenedPict);
}

TEST_F(DocumentTest, SaveWritesA24BitPictThatImageMagickReadsBack) {
  ASSERT_FALSE(QStandardPaths::findExecutable("convert").isEmpty()) << "ImageMagick (scripts/install-deps) is needed";
  // With 37 pixels a row has 111 bytes, not a multiple of 2 or 4, so mistakes in row padding show
  // up in the comparison.
  const Picture picture = sample(37, 21);
  palette->CreateThisPicture(picture);
  view()->setModified(true);
  palette->CanSave = true;
  QString proposed;
  // The answer has no extension, and the checks below expect the save to add .pic. The hook also
  // records the name it was offered.
  DocumentDialogs::chooseSaveFile = [&](const QString& name) {
    proposed = name;
    return file("saved");
  };
  // Unlike _mnuSave_Action, mSave returns when the file is written and its result is applied, so
  // the checks follow without a wait.
  ASSERT_TRUE(palette->mSave());
  EXPECT_EQ(QFileInfo(proposed).fileName(), "Untitled");
  EXPECT_EQ(palette->LastName, "saved.pic");
  EXPECT_EQ(view()->windowTitle(), "saved.pic");
  EXPECT_FALSE(palette->CanSave);
  EXPECT_FALSE(view()->Modified());
  EXPECT_EQ(magickPixels(file("saved.pic")), rgbBytes(picture));

  // The next save proposes the saved file; the reopened file is the picture.
  palette->_mnuSave_Action();
  // The dialog is asked during the call, so the proposal is known here even if the write is still
  // queued.
  EXPECT_EQ(proposed, file("saved.pic"));
  // Closing waits for the queued save, so the file is complete before it is opened again.
  ASSERT_TRUE(view()->Close());
  openAndWait(file("saved.pic"));
  EXPECT_EQ(palette->OPict, picture);
}

TEST_F(DocumentTest, FailedSaveKeepsEverythingAndSaysSo) {
  palette->CreateThisPicture(sample(20, 20));
  // Changing the picture makes it differ from the undo copy, so a failed save that refreshed the
  // undo copy would be noticed below.
  palette->OPict.fillRect(QRect(0, 0, 5, 5), qRgb(1, 2, 3));
  view()->setModified(true);
  palette->CanSave = true;
  const Picture undoCopy = Module1::KeepPict;
  // The folder does not exist, so the write fails. The message is expected to name just x.pic and
  // not the path.
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return file("no/such/folder/x.pic"); };
  EXPECT_FALSE(palette->mSave());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Unable to save picture: x.pic")) << messages[0].toStdString();
  EXPECT_TRUE(view()->Modified());
  EXPECT_TRUE(palette->CanSave);
  EXPECT_EQ(palette->LastName, "Untitled");
  EXPECT_EQ(Module1::KeepPict, undoCopy);
  // The save prompt's "Save" then keeps the window open.
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Save; };
  // The prompt's Save runs into the same missing folder, and a close whose save failed must not go
  // through.
  EXPECT_FALSE(view()->Close());
}

TEST_F(DocumentTest, CropKeepsExactlyTheDraggedRectangleAndUndoSwaps) {
  const Picture picture = sample(300, 200);
  palette->CreateThisPicture(picture);
  // The far corner is exclusive: dragging from (10, 20) to (110, 70) selects columns 10 to 109 and
  // rows 20 to 69, which is 100 x 50.
  dragRectangle({10, 20}, {110, 70});
  palette->_mnuCrop_Action();
  EXPECT_EQ(palette->OPict.size(), QSize(100, 50));
  EXPECT_EQ(palette->OPict.row(0)[0], picture.row(20)[10]);
  EXPECT_EQ(palette->OPict.row(49)[99], picture.row(69)[109]);
  EXPECT_TRUE(view()->Modified());
  EXPECT_TRUE(palette->CanSave);
  EXPECT_FALSE(palette->didDrag);
  EXPECT_FALSE(palette->CanApply);
  // The window comes out 16 larger than the picture each way: 100 + 16 and 50 + 16.
  EXPECT_EQ(view()->size(), QSize(116, 66));

  palette->_mnuUndo_Action();
  EXPECT_EQ(palette->OPict, picture);
  // Undo raises the largest window size to fit the restored picture (300 + 16, 200 + 16) but
  // leaves the window at the size the crop gave it.
  EXPECT_EQ(view()->maximumSize(), QSize(316, 216));
  EXPECT_EQ(view()->size(), QSize(116, 66));
  EXPECT_TRUE(view()->Modified());
  EXPECT_EQ(palette->PBar->value(), 0);
  // Undo exchanges the picture with the undo copy, so a second undo brings the crop back.
  palette->_mnuUndo_Action();
  EXPECT_EQ(palette->OPict.size(), QSize(100, 50));
}

TEST_F(DocumentTest, CopyTakesExactlyTheDraggedRectangle) {
  const Picture picture = sample(300, 200);
  palette->CreateThisPicture(picture);
  dragRectangle({10, 20}, {110, 70});
  palette->_mnuCopy_Action();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(100, 50));
  EXPECT_EQ(copied.pixel(0, 0), picture.image().pixel(10, 20));
  // The last copied pixel is the last selected one: 10 + 99 = 109 and 20 + 49 = 69.
  EXPECT_EQ(copied.pixel(99, 49), picture.image().pixel(109, 69));

  palette->mSelectAll();
  palette->_mnuCopy_Action();
  const QImage whole = QGuiApplication::clipboard()->image();
  ASSERT_EQ(whole.size(), QSize(300, 200));
  // The bottom right pixel shows that Select All reaches the last row and column; stopping one
  // short would give 299 x 199.
  EXPECT_EQ(whole.pixel(299, 199), picture.image().pixel(299, 199));
}

TEST_F(DocumentTest, SelectAllThenCropKeepsTheWholePictureAndAnOffPictureBoxIsRefused) {
  const Picture picture = sample(120, 90);
  palette->CreateThisPicture(picture);
  palette->mSelectAll();
  palette->_mnuCrop_Action();
  EXPECT_EQ(palette->OPict, picture);

  // The box starts at (130, 95), wholly outside the 120 x 90 picture. It is assigned without a
  // mouse drag, so setMaxMin is called and didDrag is set by hand.
  view()->selections = {SelectionClass(true, rectangleCorners(130, 95, 140, 99))};
  view()->setMaxMin();
  palette->didDrag = true;
  palette->_mnuCrop_Action();
  EXPECT_EQ(palette->OPict, picture);
  // The refusal is announced exactly once, and the Select All crop before it added no message.
  EXPECT_EQ(messages.size(), 1);
}

// Two crops follow each other, 120 x 90 to 40 x 40 to 20 x 20. Undo holds one step, whereas Revert
// has to pass over both and reach the picture the document began with.
TEST_F(DocumentTest, RevertGoesBackToTheOpenedPicture) {
  const Picture picture = sample(120, 90);
  palette->CreateThisPicture(picture);
  dragRectangle({10, 10}, {50, 50});
  palette->_mnuCrop_Action();
  dragRectangle({0, 0}, {20, 20});
  palette->_mnuCrop_Action();
  ASSERT_EQ(palette->OPict.size(), QSize(20, 20));
  palette->_mnuRevert_Action();
  EXPECT_EQ(palette->OPict, picture);
  EXPECT_FALSE(view()->Modified());
  EXPECT_FALSE(palette->didDrag);
  // After a revert the document counts as unmodified, yet saving stays enabled.
  EXPECT_TRUE(palette->CanSave);
}

TEST_F(DocumentTest, CopyPutsTheSelectedPixelsOnTheClipboardWhiteOutside) {
  const Picture picture = sample(200, 150);
  palette->CreateThisPicture(picture);
  // The window is made smaller than the 200 x 150 picture, so that there is something to scroll.
  view()->resize(100, 100);
  // Scrolled by 30, window point (10, 10) lies on picture point (40, 10). That is why copied pixel
  // (1, 1) is compared with picture pixel (41, 11).
  view()->ScrollBar1->setValue(30);
  chooseTool(3);  // a lasso triangle
  press({10, 10});
  dragTo({30, 10});
  dragTo({10, 30});
  release({10, 30});
  const Selection before = view()->selections;
  palette->_mnuCopy_Action();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(20, 20));
  EXPECT_EQ(copied.pixel(1, 1), picture.image().pixel(41, 11));
  // The triangle covers the upper left half of its 20 x 20 box. Pixel (18, 18) lies beyond the
  // diagonal, where x + y is about 20, so it must be white.
  EXPECT_EQ(copied.pixel(18, 18), qRgb(255, 255, 255));
  // Copy works out picture coordinates from the scroll position, but must leave the selection on
  // screen and the document as they were.
  EXPECT_EQ(view()->selections, before);
  EXPECT_EQ(palette->OPict, picture);
  EXPECT_FALSE(view()->Modified());
}

TEST_F(DocumentTest, ZoomDoublesThePictureAndTheSelectionAndZoomOutRestoresBoth) {
  const Picture picture = sample(100, 80);
  palette->CreateThisPicture(picture);
  const QSize windowSize = view()->size();
  // Odd coordinates (7 and 31) would reveal rounding if zooming in and out did not return them
  // exactly.
  dragRectangle({10, 7}, {31, 40});
  const Selection before = view()->selections;
  palette->_mnuZoomIn_Action();
  EXPECT_TRUE(palette->ZoomedIn);
  EXPECT_EQ(palette->OPict.size(), QSize(200, 160));
  // Each pixel becomes a 2 x 2 block: (10, 7) fills columns 20 and 21 and rows 14 and 15, and (21,
  // 15) is the last corner of that block.
  EXPECT_EQ(palette->OPict.row(15)[21], picture.row(7)[10]);
  // The limit follows the doubled picture (200 + 16, 160 + 16), while the window keeps its current
  // size.
  EXPECT_EQ(view()->maximumSize(), QSize(216, 176));
  EXPECT_EQ(view()->size(), windowSize);
  EXPECT_EQ(view()->selections[0].PolyPoints[0], QPoint(20, 14));
  EXPECT_EQ(view()->StartX, 20);
  EXPECT_FALSE(view()->Modified());

  palette->_mnuZoomOut_Action();
  EXPECT_FALSE(palette->ZoomedIn);
  EXPECT_EQ(palette->OPict, picture);
  // The unzoomed copy is dropped on zooming out. The exact match above shows that the original
  // came back untouched.
  EXPECT_TRUE(palette->unZoomedopict.isNull());
  EXPECT_EQ(view()->selections, before);
  EXPECT_EQ(view()->maximumSize(), QSize(116, 96));
}

TEST_F(DocumentTest, ZoomingNeverChangesWhatIsSavedOrCropped) {
  const Picture picture = sample(60, 40);
  palette->CreateThisPicture(picture);
  palette->_mnuZoomIn_Action();
  // The save happens while the view is doubled to 120 x 80, and the file must still hold the 60 x
  // 40 picture.
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return file("zoomed.pic"); };
  ASSERT_TRUE(palette->mSave());
  QString error;
  EXPECT_EQ(PictureFiles::open(file("zoomed.pic"), &error), picture);
  EXPECT_EQ(Module1::KeepPict, picture);

  // Crop while zoomed in crops the picture itself (zooming out first).
  dragRectangle({0, 0}, {20, 10});
  palette->_mnuCrop_Action();
  EXPECT_FALSE(palette->ZoomedIn);
  // The rectangle was dragged over the doubled view, so its 20 x 10 becomes 10 x 5 in picture
  // pixels.
  EXPECT_EQ(palette->OPict.size(), QSize(10, 5));
}

TEST_F(DocumentTest, ExportWritesTheChosenFormatAndIsNoSave) {
  const Picture picture = sample(30, 20);
  palette->CreateThisPicture(picture);
  view()->setModified(true);
  palette->CanSave = true;
  DocumentDialogs::chooseExportFile = [&](const QString&) { return file("out.png"); };
  exportAndWait();
  EXPECT_EQ(Picture(QImage(file("out.png"))), picture);
  // An export is a copy: the document stays modified, can still be saved and keeps its name.
  EXPECT_TRUE(palette->CanSave);
  EXPECT_TRUE(view()->Modified());
  EXPECT_EQ(palette->LastName, "Untitled");
  // The extension alone selects the format here; .pict leads to the program's own codec, which is
  // read back through PictureFiles::open.
  DocumentDialogs::chooseExportFile = [&](const QString&) { return file("out.pict"); };
  exportAndWait();
  QString error;
  EXPECT_EQ(PictureFiles::open(file("out.pict"), &error), picture);
  EXPECT_TRUE(messages.isEmpty());
}

// What the list of Export's formats comes from here: the writers of the Qt
// image plugins found and the MIME database's extensions for them, usual first.
std::string exportFormatSources() {
  QStringList writers;
  for (const QByteArray& writer : QImageWriter::supportedImageFormats()) writers << QString::fromLatin1(writer);
  const QMimeDatabase mimeTypes;
  QStringList extensions;
  for (const char* name : {"jpg", "tif", "png", "bmp"}) {
    // MatchExtension goes by the name alone, so no such file has to exist.
    const QMimeType type = mimeTypes.mimeTypeForFile(QString("picture.") + name, QMimeDatabase::MatchExtension);
    extensions << type.name() + ": " + type.suffixes().join(' ');
  }
  return QString("Qt image writers found: %1 (plugins looked for in %2); MIME extensions: %3")
      .arg(writers.join(' '), QCoreApplication::libraryPaths().join(':'), extensions.join("; "))
      .toStdString();
}

TEST_F(DocumentTest, ExportOffersEachFormatOnceWithItsUsualExtensionFirst) {
  // The list depends on the plugins and the MIME data installed, so each failure in this test
  // prints where the formats came from.
  SCOPED_TRACE(exportFormatSources());
  const QList<QByteArray> writers = QImageWriter::supportedImageFormats();
  for (const char* needed : {"jpeg", "tiff", "png", "bmp"})
    ASSERT_TRUE(writers.contains(needed)) << "no " << needed << " writer: TIFF comes with qt6-image-formats-plugins";
  const QStringList filters = DocumentFiles::exportFilters();
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters.first(), PictureFiles::pictDialogFilter());
  for (const char* entry : {"JPEG (*.jpg *.jpeg)", "TIFF (*.tif *.tiff)", "PNG (*.png)", "BMP (*.bmp)"})
    EXPECT_TRUE(filters.contains(entry)) << entry << " in " << filters.join(";;").toStdString();
  // Each extension in one entry only; none of the writers that shrink a picture.
  static const QRegularExpression pattern(R"(\*\.(\w+))");
  QStringList extensions;
  for (const QString& filter : filters)
    for (const QRegularExpressionMatch& match : pattern.globalMatch(filter)) extensions << match.captured(1);
  // removeDuplicates returns how many entries it took out; 0 means that no extension was offered
  // twice.
  EXPECT_EQ(extensions.removeDuplicates(), 0) << filters.join(";;").toStdString();
  for (const char* shrinking : {"ico", "cur", "icns"}) EXPECT_FALSE(extensions.contains(shrinking)) << shrinking;

  // Through the dialog: a name typed without extension takes the chosen
  // format's usual one; one typed with an extension is written as it says.
  palette->CreateThisPicture(sample(30, 20));
  // One pass through the real dialog: the filter chosen, the name typed, the file expected and the
  // format its content must have.
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;
    const char* format;
  };
  // The last two rows set the typed extension against the chosen filter: typed.jpeg under PNG must
  // become a JPEG.
  const Case cases[] = {
      {"JPEG (*.jpg *.jpeg)", "photo", "photo.jpg", "jpeg"},
      {"TIFF (*.tif *.tiff)", "scan", "scan.tif", "tiff"},
      {"PNG (*.png)", "typed.jpeg", "typed.jpeg", "jpeg"},
      {"PNG (*.png)", "typed.tiff", "typed.tiff", "tiff"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.typed);
    QStringList offered;
    // No export hook is set here, so the command shows its real dialog. The driver must be in
    // place beforehand, because the dialog is run inside the command.
    const FileDialogDriver driver([&](QFileDialog* dialog) {
      offered = dialog->nameFilters();
      dialog->selectNameFilter(row.filter);
      FileDialogDriver::typeName(dialog, file(row.typed));
      // QFileDialog declares accept protected while QDialog has it public; through the base class
      // the call still reaches the QFileDialog version.
      static_cast<QDialog*>(dialog)->accept();
    });
    exportAndWait();
    ASSERT_EQ(driver.failure(), "");
    EXPECT_EQ(offered.join(";;").toStdString(), filters.join(";;").toStdString());
    // Listing by the typed name catches a wrong or doubled extension as well, such as
    // typed.jpeg.png, along with any stray second file.
    EXPECT_EQ(QDir(folder.path()).entryList({QString(row.typed) + "*"}, QDir::Files).join(' ').toStdString(),
              row.written);
    // QImageReader checks the content and not just the name, so a PNG stored as typed.jpeg would
    // be reported as png.
    EXPECT_EQ(QImageReader(file(row.written)).format().toStdString(), row.format);
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Each format is written twice, by exportPicture and by a plain QImageWriter from a 24-bit copy,
// and ImageMagick must read the same pixels and channels from both.
TEST_F(DocumentTest, ExportWritesEveryFormatAsFromA24BitCopyAndPngWithoutLoss) {
  ASSERT_FALSE(QStandardPaths::findExecutable("convert").isEmpty()) << "ImageMagick (scripts/install-deps) is needed";
  const Picture picture = TestSupport::makePicture(53, 29, [](int x, int y) {
    return qRgb(x * 4, 255 - y * 8, (x * y) & 0xff);
  });
  static const QRegularExpression firstExtension(R"(\*\.(\w+))");
  int compared = 0;
  for (const QString& filter : DocumentFiles::exportFilters()) {
    const QString suffix = firstExtension.match(filter).captured(1);
    if (suffix.startsWith("pic")) continue;  // our own codec, read back elsewhere
    SCOPED_TRACE(suffix.toStdString());
    const QString exported = file("exported." + suffix);
    QString error;
    ASSERT_TRUE(DocumentFiles::exportPicture(picture, exported, &error)) << error.toStdString();
    // What Export wrote before it handed the writers the picture itself.
    const QString before = file("before." + suffix);
    ASSERT_TRUE(QImageWriter(before, suffix.toLatin1()).write(picture.image().convertToFormat(QImage::Format_RGB888)));
    const QByteArray beforePixels = magickPixels(before);
    if (beforePixels.isEmpty()) continue;  // a format ImageMagick does not read
    EXPECT_EQ(magickPixels(exported), beforePixels);
    // An alpha channel carried over from the 32-bit picture could leave the colours equal, so the
    // channels are compared separately.
    EXPECT_EQ(magickChannels(exported), magickChannels(before));
    ++compared;
  }
  // Formats can be skipped above; this keeps the test from passing when hardly anything was
  // compared.
  EXPECT_GE(compared, 8);
  // This PNG is left over from the loop. Here it is compared with the picture itself, not with
  // another writer's file.
  EXPECT_EQ(magickPixels(file("exported.png")), rgbBytes(picture));
  for (const QString name : {"exported.png", "exported.jpg", "exported.bmp"})
    EXPECT_EQ(magickChannels(file(name)), "srgb") << name.toStdString();
}

// The test above takes the first extension of each filter; this one goes through all of them and
// opens each file with the program itself.
TEST_F(DocumentTest, EveryFormatExportWritesOpensBackAsWritten) {
  ASSERT_FALSE(QStandardPaths::findExecutable("convert").isEmpty()) << "ImageMagick (scripts/install-deps) is needed";
  const Picture picture = TestSupport::makePicture(53, 29, [](int x, int y) {
    return qRgb(x * 4, 255 - y * 8, (x * y) & 0xff);
  });
  static const QRegularExpression extension(R"(\*\.(\w+))");
  QStringList opened;
  for (const QString& filter : DocumentFiles::exportFilters()) {
    for (const QRegularExpressionMatch& match : extension.globalMatch(filter)) {
      const QString suffix = match.captured(1);
      SCOPED_TRACE(suffix.toStdString());
      const QString exported = file("exported." + suffix);
      EXPECT_TRUE(PictureFiles::hasPictureExtension(exported)) << "the open dialogs do not offer it";
      QString error;
      ASSERT_TRUE(DocumentFiles::exportPicture(picture, exported, &error)) << error.toStdString();
      openAndWait(exported);
      // Comparing the document with ImageMagick's reading leaves out what a lossy format changed,
      // since both decode the same file.
      ASSERT_TRUE(palette->OpenedPict) << messages.join('\n').toStdString();
      // What the file holds, as another decoder reads it: the picture itself
      // where the format keeps every pixel.
      EXPECT_EQ(rgbBytes(palette->OPict), magickPixels(exported));
      if (QStringList({"pic", "pict", "pct", "png", "bmp", "tif", "tiff", "ppm", "xpm"}).contains(suffix)) {
        EXPECT_EQ(palette->OPict, picture);
      }
      ASSERT_TRUE(view()->Close());
      opened << suffix;
    }
  }
  // The loop follows whatever the filters list, so the formats that matter are checked by name
  // here.
  for (const char* needed : {"pic", "jpg", "png", "tif", "bmp", "webp"}) EXPECT_TRUE(opened.contains(needed)) << needed;
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(DocumentTest, ExportReturnsAtOnceAndWritesThePictureAsItWasAtItsCommand) {
  const Picture picture = TestSupport::makePicture(300, 200, [](int x, int y) {
    return qRgb(x & 0xff, (y * 3) & 0xff, (x ^ y) & 0xff);
  });
  palette->CreateThisPicture(picture);
  // The hook captures target by reference; changing the variable redirects the exports that come
  // later.
  QString target = file("a.png");
  DocumentDialogs::chooseExportFile = [&](const QString&) { return target; };
  // The call only starts the writing: the writes wait behind one the test
  // holds until it has seen the call return and the event loop turn.
  holdTheQueue();
  palette->_mnuExport_Action();
  ASSERT_EQ(queueHold.enteredOnInterfaceThread(), 0) << kRanInTheCall;
  // Once the held write has reached the gate, the export is certain to be waiting behind it, so
  // the checks below do not depend on timing.
  ASSERT_TRUE(queueHold.waitUntilEntered(1));
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(DocumentWrites::busy());
  // The bar stands at 1 for as long as an export is outstanding.
  EXPECT_EQ(palette->PBar->value(), 1);

  // The user works on while the file is written; a second and a third
  // export wait their turn, and the later of two to one name wins.
  palette->OPict.fill(qRgb(1, 2, 3));
  // The second export sees a picture filled with (1, 2, 3); the third goes to the same name after
  // the top 100 of the 200 rows were repainted.
  target = file("b.png");
  palette->_mnuExport_Action();
  palette->OPict.fillRect(QRect(0, 0, 300, 100), qRgb(200, 100, 0));
  // A copy of what the third export must write, because the document is painted black before any
  // file is written.
  const Picture halves = palette->OPict.copy();
  palette->_mnuExport_Action();
  palette->OPict.fill(qRgb(0, 0, 0));
  // A save asked for meanwhile ends after the exports; the bar empties
  // when the last export has ended.
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return file("saved.pict"); };
  palette->_mnuSave_Action();
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFile::exists(file("b.png")));
  // Asking for a save must not reset the bar while exports are still waiting.
  EXPECT_EQ(palette->PBar->value(), 1);

  queueHold.release();
  ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }, 30000));
  // The picture was changed three times after this command, yet the file shows it as it was when
  // the export was asked for.
  EXPECT_EQ(Picture(QImage(file("a.png"))), picture);
  EXPECT_EQ(Picture(QImage(file("b.png"))), halves);
  EXPECT_EQ(palette->PBar->value(), 0);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DocumentTest, PrintPutsOnePageOut) {
  palette->CreateThisPicture(sample(40, 30));
  // Answering false stands for a cancelled print dialog, after which nothing may be printed.
  DocumentDialogs::choosePrinter = [](QPrinter&) { return false; };
  palette->_mnuPrint_Action();
  EXPECT_FALSE(QFile::exists(file("print.pdf")));
  // Sending the output to a PDF makes the page count readable from a file, without a printer.
  DocumentDialogs::choosePrinter = [this](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("print.pdf"));
    return true;
  };
  palette->_mnuPrint_Action();
  QFile pdf(file("print.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // The line break in the pattern keeps the page tree's "/Type /Pages" entry from being counted.
  EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 1);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DocumentTest, ZoomInTooLargeToAllocateSaysSoAndChangesNothing) {
  // Doubled, this would be 32000 x 2, just 64000 pixels; the test expects the refusal all the
  // same.
  const Picture picture = sample(16000, 1);
  palette->CreateThisPicture(picture);
  palette->_mnuZoomIn_Action();
  EXPECT_EQ(messages, QStringList{"Unable to allocate the required memory."});
  EXPECT_FALSE(palette->ZoomedIn);
  EXPECT_EQ(palette->OPict.size(), QSize(16000, 1));
}

// Adds answers for the New dialog. The hook stays set until TearDown, so one answer serves several
// New commands.
class NewPictureCommand : public DocumentTest {
protected:
  // The dialog answers with a blank picture of size, or is closed.
  void answerDialog(QSize size) {
    // The size is captured by value because the hook runs after this function has returned.
    // PushButton2 is the button that creates the picture, and PushButton1 below closes the dialog
    // without one.
    frmNewPict::modalHook = [size](frmNewPict* dialog) {
      dialog->EditField1->setText(QString::number(size.width()));
      dialog->EditField2->setText(QString::number(size.height()));
      dialog->PushButton2->click();
    };
  }
  void closeDialog() {
    frmNewPict::modalHook = [](frmNewPict* dialog) { dialog->PushButton1->click(); };
  }
};

TEST_F(NewPictureCommand, MakesTheDialogsPictureTheDocument) {
  answerDialog({30, 20});
  palette->_mnuNew_Action();
  ASSERT_TRUE(palette->OpenedPict);
  EXPECT_EQ(palette->OPict.size(), QSize(30, 20));
  EXPECT_EQ(palette->OPict.row(0)[0], qRgb(255, 255, 255));
  EXPECT_EQ(palette->LastName, "Untitled");
  // The two sliders' upper limits follow the new picture's width and height.
  EXPECT_EQ(palette->Slider25->maximum(), 30);
  EXPECT_EQ(palette->Slider26->maximum(), 20);
  EXPECT_NE(Dialog1::existing(), nullptr);
}

TEST_F(NewPictureCommand, ClosingTheDialogKeepsTheOpenDocument) {
  const Picture picture = sample(50, 40);
  palette->CreateThisPicture(picture);
  closeDialog();
  palette->_mnuNew_Action();
  EXPECT_TRUE(palette->OpenedPict);
  EXPECT_EQ(palette->OPict, picture);
  EXPECT_NE(Dialog1::existing(), nullptr);
}

TEST_F(NewPictureCommand, ACancelledSavePromptKeepsTheOpenDocument) {
  const Picture picture = sample(50, 40);
  palette->CreateThisPicture(picture);
  view()->setModified(true);
  // Cancel has to stop New before the open document is touched; the second half then answers
  // DontSave and expects the replacement.
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Cancel; };
  answerDialog({30, 20});
  palette->_mnuNew_Action();
  EXPECT_TRUE(palette->OpenedPict);
  EXPECT_EQ(palette->OPict, picture);
  EXPECT_TRUE(view()->Modified());

  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::DontSave; };
  palette->_mnuNew_Action();
  EXPECT_EQ(palette->OPict.size(), QSize(30, 20));
  EXPECT_FALSE(view()->Modified());
}

}  // namespace

// Every open still reading has ended and its result has come back (applied
// or dropped): opens read on the global pool and report through the event loop.
static void waitForOpensToReport() {
  // waitForDone comes first: when the pool is idle the results have been posted, and
  // sendPostedEvents then delivers them. With a read still held at openHold this would block for
  // good.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
}

TEST_F(DocumentTest, OpenReadsThePictureOffTheEventLoopAndOnlyTheLatestDocumentWins) {
  // The two files differ in size, so the size alone tells which open became the document.
  ASSERT_TRUE(sample(60, 40).image().save(file("first.jpg"), "JPEG", 95));
  ASSERT_TRUE(sample(30, 20).image().save(file("small.bmp")));

  // The call only starts the reading: the read waits until the test has
  // seen the call return and the event loop turn.
  holdOpensOf(file("first.jpg"));
  palette->OpenThisDoc(file("first.jpg"));
  ASSERT_EQ(openHold.enteredOnInterfaceThread(), 0) << kRanInTheCall;
  ASSERT_TRUE(openHold.waitUntilEntered(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(palette->PBar->value(), 1);
  EXPECT_FALSE(palette->OpenedPict);
  // This open goes ahead while first.jpg is held, as the hook stops that one path only.
  openAndWait(file("small.bmp"));
  ASSERT_TRUE(palette->OpenedPict);
  // The first picture is read after the later one became the document, and is dropped.
  openHold.release();
  waitForOpensToReport();
  EXPECT_EQ(palette->OPict.size(), QSize(30, 20));

  // A picture made with New while an open is still reading stays the document.
  ASSERT_TRUE(view()->Close());
  // The gate is closed again for a second round; the hook for first.jpg is still installed.
  openHold.hold();
  palette->OpenThisDoc(file("first.jpg"));
  ASSERT_TRUE(openHold.waitUntilEntered(1));
  frmNewPict::modalHook = [](frmNewPict* dialog) {
    dialog->EditField1->setText("12");
    dialog->EditField2->setText("8");
    dialog->PushButton2->click();
  };
  palette->_mnuNew_Action();
  ASSERT_EQ(palette->OPict.size(), QSize(12, 8));
  openHold.release();
  waitForOpensToReport();
  EXPECT_EQ(palette->OPict.size(), QSize(12, 8));
  // A dropped open must not replace the revert copy either, or Revert would bring up the wrong
  // picture.
  EXPECT_EQ(Module1::OriginalPicture.size(), QSize(12, 8));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DocumentTest, SaveAndExportOnAFullDiskKeepTheOldFilesAndSayWhy) {
  // Export to JPEG, BMP or PNG used to report success and leave 0 bytes.
  VOX_FULL_DISK(disk, 512 * 1024);
  // The first round, with room on the disk, creates files that the failing second round must leave
  // as they are.
  palette->CreateThisPicture(sample(30, 20));
  const QStringList names = {"out.jpg", "out.bmp", "out.png", "out.pict"};
  QMap<QString, QByteArray> before;
  for (const QString& name : names) {
    DocumentDialogs::chooseExportFile = [&](const QString&) { return disk.path(name); };
    exportAndWait();
    QFile written(disk.path(name));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    before[name] = written.readAll();
    ASSERT_FALSE(before[name].isEmpty()) << name.toStdString();
  }
  ASSERT_TRUE(messages.isEmpty());
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return disk.path("out.pict"); };
  // A different and much larger picture, so a file that was replaced or cut short cannot match the
  // bytes kept from the first round.
  palette->OPict = sample(400, 300);
  disk.fill();
  for (const QString& name : names) {
    DocumentDialogs::chooseExportFile = [&](const QString&) { return disk.path(name); };
    exportAndWait();
    ASSERT_FALSE(messages.isEmpty()) << name.toStdString();
    // takeLast empties the list again, so each round, and the save after the loop, is judged by
    // its own message.
    EXPECT_EQ(messages.takeLast(), "Unable to save picture: " + name + " (No space left on device)");
    QFile kept(disk.path(name));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before[name]) << name.toStdString();
  }
  EXPECT_FALSE(palette->mSave());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Unable to save picture: out.pict (No space left on device)");
}

TEST_F(DocumentTest, QueuedWritesLeaveThePoolFreeForOpeningPictures) {
  // More waiting writes than the pool has threads: a picture still opens.
  const int writes = QThreadPool::globalInstance()->maxThreadCount() + 2;
  // fetch_add returns the count before adding, so write number i gets i only if the writes run in
  // the order asked. The counter is atomic because the workers use it; ran is filled by the
  // reports.
  std::atomic<int> order{0};
  std::vector<int> ran;
  queueHold.hold();
  for (int i = 0; i < writes; ++i)
    DocumentWrites::start(
        palette,
        [this, &order, i](QString*) {
          queueHold.enter();
          return order.fetch_add(1) == i;  // in the order asked
        },
        [&ran, i](bool inOrder, const QString&) {
          if (inOrder) ran.push_back(i);
        });
  EXPECT_EQ(queueHold.enteredOnInterfaceThread(), 0) << kRanInTheCall;
  ASSERT_TRUE(sample(30, 20).image().save(file("while-writing.bmp")));
  palette->OpenThisDoc(file("while-writing.bmp"));
  // The writes are still held at this point, so if each waiting write took a pool thread the read
  // would find none free and this would time out.
  EXPECT_TRUE(TestSupport::waitUntil([&] { return palette->OpenedPict && palette->PBar->value() == 0; }));
  EXPECT_EQ(palette->OPict, sample(30, 20));
  queueHold.release();
  ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));
  // A write that ran out of order returns false and is not added, so the full count proves the
  // order as well.
  EXPECT_EQ(int(ran.size()), writes);
}

TEST_F(DocumentTest, ASaveThatEndsAfterAnotherDocumentTookItsPlaceLeavesThatOneAlone) {
  // The 3DMF viewer, the iPhoto import and the folder batch make a document
  // in a picture window that may still be open. (An open closes the shown
  // document first, and that close waits for the queued save.)
  const Picture first = sample(40, 30);
  const Picture next = sample(16, 12);
  // Each entry pairs a label for failure messages with an action that puts another document into
  // the open window.
  const std::vector<std::pair<const char*, std::function<void()>>> replacements = {
      {"made by another window", [&] { palette->CreateThisPicture(next); }},
  };
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::DontSave; };
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return file("first.pic"); };
  for (const auto& [how, replace] : replacements) {
    SCOPED_TRACE(how);
    palette->CreateThisPicture(first);
    view()->setModified(true);
    holdTheQueue();
    palette->_mnuSave_Action();
    // The save is still behind the gate here, so its result arrives when the window already shows
    // the next picture.
    replace();
    ASSERT_EQ(palette->OPict, next);
    queueHold.release();
    ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));

    QString error;
    EXPECT_EQ(PictureFiles::open(file("first.pic"), &error), first) << "the save itself was done";
    // The late result may not give its file name, title or revert copy to a document it does not
    // belong to.
    EXPECT_EQ(palette->LastName, "Untitled");
    EXPECT_EQ(view()->windowTitle(), "Untitled");
    EXPECT_FALSE(view()->Modified());
    EXPECT_EQ(Module1::OriginalPicture, next);
    palette->_mnuRevert_Action();
    EXPECT_EQ(palette->OPict, next);
    ASSERT_TRUE(view()->Close());
    // Removing the file keeps a later entry from passing on what an earlier one wrote.
    ASSERT_TRUE(QFile::remove(file("first.pic")));
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(DocumentTest, AnOpenThatFailsLeavesTheShownDocumentAsItWas) {
  // The iPhoto import and tests open while a document is shown.
  const Picture shown = sample(40, 30);
  palette->CreateThisPicture(shown);
  view()->setModified(true);
  palette->CanSave = true;
  QFile broken(file("broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture at all");
  broken.close();

  // A save still queued when the open fails lands on the shown document.
  holdTheQueue();
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return file("shown.pic"); };
  palette->_mnuSave_Action();
  // The failure is reported while the save is still held; the shown document must remain the one
  // that save belongs to.
  openAndWait(file("broken.jpg"));
  EXPECT_EQ(messages, QStringList{"Unable to open picture: broken.jpg (the file is not a picture of a type the program opens)"});
  EXPECT_TRUE(palette->OpenedPict);
  EXPECT_EQ(palette->OPict, shown);
  queueHold.release();
  ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));
  EXPECT_EQ(palette->LastName, "shown.pic");
  EXPECT_EQ(view()->windowTitle(), "shown.pic");
  EXPECT_FALSE(palette->CanSave);
  EXPECT_FALSE(view()->Modified());

  // An older open of a good picture that ends after a newer open failed
  // is dropped all the same: the latest open asked for wins.
  QImage large(3000, 3000, QImage::Format_RGB32);
  // Nine million pixels take longer to decode than the broken file takes to fail, so the older
  // open tends to end last.
  large.fill(qRgb(10, 200, 30));
  ASSERT_TRUE(large.save(file("large.jpg"), "JPEG", 95));
  palette->OpenThisDoc(file("large.jpg"));
  openAndWait(file("broken.jpg"));
  // openAndWait may return while the large picture is still being read. This wait brings its
  // result in, so the check covers the dropping.
  waitForOpensToReport();
  EXPECT_EQ(palette->OPict, shown);
  EXPECT_EQ(palette->LastName, "shown.pic");

  // Changed again, the document is still asked about when the program quits.
  palette->OPict.fill(qRgb(1, 2, 3));
  view()->setModified(true);
  // The prompt writes into the message list too, which lets one comparison check both the texts
  // and their order.
  Dialog1::savePromptHook = [this] {
    messages << "Save Picture ?";
    return Dialog1::SaveAnswer::Cancel;
  };
  EXPECT_TRUE(palette->Event_CancelClose(false)) << "Cancel in the prompt calls the quit off";
  const QString refused = "Unable to open picture: broken.jpg (the file is not a picture of a type the program opens)";
  EXPECT_EQ(messages, QStringList({refused, refused,
                                   "Save Picture ?"}));
  EXPECT_TRUE(palette->OpenedPict);
  EXPECT_TRUE(view()->Modified());
}

TEST_F(NewPictureCommand, ClosingWaitsForAQueuedSaveAndTheNextPictureKeepsItsOwnName) {
  const Picture picture = sample(40, 30);
  palette->CreateThisPicture(picture);
  view()->setModified(true);
  palette->CanSave = true;
  // Counts the prompts; none may appear, because the save clears the modified flag before the
  // close looks at it.
  int prompts = 0;
  Dialog1::savePromptHook = [&prompts] {
    ++prompts;
    return Dialog1::SaveAnswer::DontSave;
  };
  // A slow export ahead of the save, ending while the close waits.
  holdTheQueue(300);
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return file("first.pic"); };
  palette->_mnuSave_Action();
  // The close blocks this thread until the queue is empty, so the gate is opened after 300 ms by
  // the helper's own thread.
  ASSERT_TRUE(view()->Close());
  EXPECT_EQ(prompts, 0) << "the save had landed: there was nothing to ask about";
  EXPECT_FALSE(DocumentWrites::busy());
  QString error;
  EXPECT_EQ(PictureFiles::open(file("first.pic"), &error), picture) << error.toStdString();

  answerDialog({30, 20});
  palette->_mnuNew_Action();
  ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));
  EXPECT_EQ(palette->LastName, "Untitled");
  EXPECT_EQ(view()->windowTitle(), "Untitled");
  palette->_mnuRevert_Action();
  // Reverting gives the new 30 x 20 picture; 40 x 30 would mean that the earlier save had left its
  // picture behind as the revert copy.
  EXPECT_EQ(palette->OPict.size(), QSize(30, 20));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(DocumentTest, AWorkerSaveOnAFullDiskSaysWhyBeforeTheCloseAsksAndChangesNothing) {
  VOX_FULL_DISK(disk, 256 * 1024);
  palette->CreateThisPicture(sample(400, 300));
  // The change makes the document differ from the undo copy, so a failed save that overwrote that
  // copy would be seen.
  palette->OPict.fillRect(QRect(0, 0, 5, 5), qRgb(1, 2, 3));
  view()->setModified(true);
  palette->CanSave = true;
  const Picture undoCopy = Module1::KeepPict;
  const Picture revertCopy = Module1::OriginalPicture;
  DocumentDialogs::chooseSaveFile = [&](const QString&) { return disk.path("out.pict"); };
  Dialog1::savePromptHook = [this] {
    messages << "Save Picture ?";
    return Dialog1::SaveAnswer::Cancel;
  };
  disk.fill();
  palette->_mnuSave_Action();
  // Closing at once: the prompt comes only after the save has said why it failed.
  EXPECT_FALSE(view()->Close());
  // The order is the point: the close waits for the queued save, whose failure is shown first, and
  // then asks about the document, which is still modified.
  EXPECT_EQ(messages, QStringList({"Unable to save picture: out.pict (No space left on device)", "Save Picture ?"}));
  EXPECT_TRUE(view()->Modified());
  EXPECT_TRUE(palette->CanSave);
  EXPECT_EQ(palette->LastName, "Untitled");
  EXPECT_EQ(view()->windowTitle(), "Untitled");
  EXPECT_EQ(Module1::KeepPict, undoCopy);
  EXPECT_EQ(Module1::OriginalPicture, revertCopy);
  // Only the file that filled the disk remains; hidden files are listed too, so a leftover partial
  // file would show.
  EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

TEST_F(NewPictureCommand, SaveAndExportProposeTheDocumentsOwnFolderAndName) {
  // The Pictures folder, as the desktop names it.
  const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
  // Restores the variable on every way out, including a failed ASSERT. A null value means it was
  // not set before, which differs from being set to an empty text.
  struct RestoreConfigHome {
    QByteArray value;
    ~RestoreConfigHome() {
      if (value.isNull()) qunsetenv("XDG_CONFIG_HOME");
      else qputenv("XDG_CONFIG_HOME", value);
    }
  } restore{configHome};
  ASSERT_TRUE(QDir(folder.path()).mkpath("config") && QDir(folder.path()).mkpath("My Pictures"));
  QFile userDirs(file("config/user-dirs.dirs"));
  ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
  // The desktop's user directories file takes a quoted path; the space in the folder name checks
  // that it is read whole.
  userDirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(file("My Pictures")) + "\"\n");
  userDirs.close();
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(file("config")));

  // Each check takes its proposal off the end, so the list is empty again for the exact comparison
  // at the end.
  QStringList proposals;
  // Captured by reference and empty for now, which stands for a cancelled dialog: the proposal is
  // recorded and nothing is written.
  QString answer;
  DocumentDialogs::chooseSaveFile = [&](const QString& proposed) {
    proposals << proposed;
    return answer;
  };
  DocumentDialogs::chooseExportFile = [&](const QString& proposed) {
    proposals << proposed;
    return QString();
  };

  // A new picture, before any file dialog: the Pictures folder.
  answerDialog({30, 20});
  palette->_mnuNew_Action();
  palette->_mnuSave_Action();
  EXPECT_EQ(proposals.takeLast(), file("My Pictures/Untitled"));
  ASSERT_TRUE(view()->Close());

  // A picture opened from a folder, saved there under a new name and
  // changed: quitting with Save proposes that file, and Return writes it.
  QDir(folder.path()).mkpath("album");
  ASSERT_TRUE(sample(30, 20).image().save(file("album/photo.bmp")));
  DocumentDialogs::chooseOpenFile = [&] { return file("album/photo.bmp"); };
  palette->_mnuOpen_Action();
  ASSERT_TRUE(TestSupport::waitUntil([&] { return palette->OpenedPict && palette->PBar->value() == 0; }));
  answer = file("album/new.pic");
  ASSERT_TRUE(palette->mSave());
  // An opened picture counts as untitled, so the folder comes from photo.bmp but its name does
  // not.
  EXPECT_EQ(proposals.takeLast(), file("album/Untitled"));
  palette->_mnuExport_Action();
  // Export proposes the saved name without .pic, leaving the extension to the chosen format.
  EXPECT_EQ(proposals.takeLast(), file("album/new"));
  palette->OPict.fill(qRgb(9, 9, 9));
  view()->setModified(true);
  answer.clear();
  // Returning the proposal unchanged is what pressing Return in the dialog does.
  DocumentDialogs::chooseSaveFile = [&](const QString& proposed) {
    proposals << proposed;
    return proposed;
  };
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Save; };
  ASSERT_TRUE(view()->Close());
  EXPECT_EQ(proposals.takeLast(), file("album/new.pic"));
  QString error;
  EXPECT_EQ(PictureFiles::open(file("album/new.pic"), &error).row(0)[0], qRgb(9, 9, 9)) << error.toStdString();
  // Saving over the proposed name must replace new.pic, not create a file with a second extension
  // beside it.
  EXPECT_EQ(QDir(file("album")).entryList(QDir::Files), QStringList({"new.pic", "photo.bmp"}));

  // The next new picture: the last folder a dialog went to.
  palette->_mnuNew_Action();
  DocumentDialogs::chooseSaveFile = [&](const QString& proposed) {
    proposals << proposed;
    return QString();
  };
  palette->_mnuSave_Action();
  palette->_mnuExport_Action();
  // The document is new but the folder is remembered, so album is proposed and not the Pictures
  // folder. Both dialogs are cancelled and write nothing.
  EXPECT_EQ(proposals, QStringList({file("album/Untitled"), file("album/Untitled")}));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
