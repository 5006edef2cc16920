// The document, its undo and revert copies and the run's work pictures
// share pixels until one of them is written: every write must find pixels
// of its own, wherever the kernel gives huge pages or refuses them.

#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <vector>

#include "ConvertRunFixture.h"
#include "dialogs/frmImageSize.h"
#include "picture/DocumentWrites.h"
#include "picture/Window1Hooks.h"
#include "platform/PictureFiles.h"
#include "platform/PixelMemory.h"

namespace {

constexpr int kEmboss = 2;
constexpr int kMiscellaneous = 7;
constexpr int kRotateCanvas = 8;
constexpr int kInvertRow = 5;

Picture inverted(const Picture& picture) {
  Picture result = picture.copy();
  for (int y = 0; y < result.Height(); ++y)
    for (int x = 0; x < result.Width(); ++x) result.row(y)[x] = ~result.row(y)[x] | 0xff000000u;
  return result;
}

// Public: the rows of a table of changes drive the fixture.
class SharedPixels : public ConvertRunTest {
public:
  void TearDown() override {
    PixelMemory::setHugePagesRefused(false);
    DocumentDialogs::chooseSaveFile = nullptr;
    frmImageSize::modalHook = nullptr;
    if (view()) {
      view()->setModified(false);
      view()->Close();
    }
    ConvertRunTest::TearDown();
  }

  void invertSelectAll() {
    choose(kMiscellaneous);
    palette->PopupMenu2->setCurrentIndex(kInvertRow);
    palette->mSelectAll();
    pressConvert();
    ASSERT_TRUE(waitForEnd());
  }

  QTemporaryDir folder;
};

}  // namespace

TEST_F(SharedPixels, UndoAndRevertGiveTheOldPixelsBackAfterTheDocumentWasWritten) {
  const Picture opened = sample(60, 40);
  open(60, 40);
  // Opening made no copy: the undo and revert copies are the document's pixels.
  EXPECT_EQ(Module1::KeepPict.image().constBits(), palette->OPict.image().constBits());
  EXPECT_EQ(Module1::OriginalPicture.image().constBits(), palette->OPict.image().constBits());

  invertSelectAll();
  ASSERT_EQ(palette->OPict, inverted(opened));
  palette->mUndo();
  EXPECT_EQ(palette->OPict, opened);
  palette->mUndo();  // and the redo
  EXPECT_EQ(palette->OPict, inverted(opened));
  palette->_mnuRevert_Action();
  EXPECT_EQ(palette->OPict, opened);

  // After a save the revert copy is the saved picture, even once an effect
  // has written over the document that shares it.
  invertSelectAll();
  const Picture saved = palette->OPict;
  const Picture savedPixels = saved.copy();
  DocumentDialogs::chooseSaveFile = [this](const QString&) { return folder.filePath("saved.pic"); };
  ASSERT_TRUE(palette->mSave());
  choose(kEmboss);
  palette->Slider1->setValue(2);  // Emboss needs an offset
  palette->mSelectAll();
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  ASSERT_NE(palette->OPict, savedPixels);
  EXPECT_EQ(saved, savedPixels);  // the run wrote a picture of its own
  palette->_mnuRevert_Action();
  EXPECT_EQ(palette->OPict, savedPixels);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(SharedPixels, ARunLeavesItsSourceAloneAndWritesExactlyItsPixels) {
  // Through a selection the result is composed on the document's shared
  // pixels; the picture the run started from must not change.
  const Picture opened = sample(80, 50);
  open(80, 50);
  choose(kMiscellaneous);
  palette->PopupMenu2->setCurrentIndex(kInvertRow);
  dragRectangle({10, 20}, {30, 45});
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(Module1::KeepPict, opened);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 20 && y < 45;
      ASSERT_EQ(at(palette->OPict, x, y), inside ? at(inverted(opened), x, y) : at(opened, x, y)) << x << "," << y;
    }

  // A turn of the whole canvas, whatever is selected.
  const Picture before = palette->OPict.copy();
  choose(kRotateCanvas);
  palette->PopupMenu3->setCurrentIndex(0);  // clockwise
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  ASSERT_EQ(palette->OPict.size(), QSize(50, 80));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(at(palette->OPict, 49 - y, x), at(before, x, y)) << x << "," << y;
  EXPECT_EQ(Module1::KeepPict, before);
}

TEST_F(SharedPixels, OpenConvertAndSaveWorkWhetherOrNotHugePagesAreGiven) {
  // Large enough (1200 x 900, 4.3 MB) for every buffer to come from the
  // huge-page allocator.
  const Picture picture = TestSupport::makePicture(1200, 900, [](int x, int y) {
    return qRgb((x * 7) & 0xff, (y * 11) & 0xff, (x ^ y) & 0xff);
  });
  ASSERT_TRUE(picture.image().save(folder.filePath("in.bmp")));
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "huge pages refused" : "huge pages asked for");
    PixelMemory::setHugePagesRefused(refused);
    palette->OpenThisDoc(folder.filePath("in.bmp"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return palette->OpenedPict && palette->PBar->value() == 0; }));
    ASSERT_EQ(palette->OPict, picture);

    invertSelectAll();
    ASSERT_EQ(palette->OPict, inverted(picture));
    const QString saved = folder.filePath(refused ? "refused.pic" : "given.pic");
    DocumentDialogs::chooseSaveFile = [&saved](const QString&) { return saved; };
    ASSERT_TRUE(palette->mSave());
    QString error;
    EXPECT_EQ(PictureFiles::open(saved, &error), inverted(picture)) << error.toStdString();
    palette->mUndo();
    EXPECT_EQ(palette->OPict, inverted(picture));  // the save stored the saved picture as the undo copy
    ASSERT_TRUE(view()->Close());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  }
}

TEST_F(SharedPixels, MenuSaveWritesOnAWorkerAndChangesMadeMeanwhileStayOutOfTheFile) {
  const Picture opened = sample(90, 60);
  open(90, 60);
  // A write ahead in the queue holds the save back until the effect is done.
  std::atomic<bool> release{false};
  DocumentWrites::start(
      palette,
      [&release](QString*) {
        while (!release) QThread::msleep(1);
        return true;
      },
      [](bool, const QString&) {});
  const QString path = folder.filePath("menu.pic");
  DocumentDialogs::chooseSaveFile = [&path](const QString&) { return path; };
  palette->_mnuSave_Action();
  EXPECT_TRUE(DocumentWrites::busy());
  EXPECT_FALSE(QFileInfo::exists(path));

  invertSelectAll();
  ASSERT_EQ(palette->OPict, inverted(opened));
  release = true;
  ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));

  QString error;
  EXPECT_EQ(PictureFiles::open(path, &error), opened) << error.toStdString();
  // The file is the document's name now, but the picture changed after the
  // command: it stays modified, and its undo copy stays the one before the effect.
  EXPECT_EQ(palette->LastName, "menu.pic");
  EXPECT_TRUE(palette->CanSave);
  EXPECT_TRUE(view()->Modified());
  palette->mUndo();
  EXPECT_EQ(palette->OPict, opened);
  palette->mUndo();
  palette->_mnuRevert_Action();  // back to what is on disk
  EXPECT_EQ(palette->OPict, opened);

  // Without changes meanwhile the saved picture is unchanged.
  palette->_mnuSave_Action();
  ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));
  EXPECT_FALSE(palette->CanSave);
  EXPECT_FALSE(view()->Modified());
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(SharedPixels, AfterOpenAChangeAndSaveTheDocumentHoldsOnePictureBuffer) {
  struct Change {
    const char* name;
    std::function<void(SharedPixels&)> apply;
    QSize result;
  };
  const std::vector<Change> changes = {
      {"Invert", [](SharedPixels& test) { test.invertSelectAll(); }, {4000, 3000}},
      // A selection takes its own reference to the document for the overlay.
      {"Crop",
       [](SharedPixels&) {
         Window1::instance()->mSelectAll();
         Window1::instance()->_mnuCrop_Action();
       },
       {4000, 3000}},
      {"Image Size",
       [](SharedPixels&) {
         Window1::instance()->mSelectAll();
         frmImageSize::modalHook = [](frmImageSize* dialog) {
           dialog->EditField1->setText("2000");
           dialog->EditField2->setText("1500");
           dialog->PushButton2->click();
         };
         Window1::instance()->_mnuImageSize_Action();
       },
       {2000, 1500}},
  };
  const std::size_t baseline = PixelMemory::bytesInUseNow();
  {
    const Picture picture = sample(4000, 3000);
    ASSERT_TRUE(picture.image().save(folder.filePath("large.bmp")));
  }
  ASSERT_EQ(PixelMemory::bytesInUseNow(), baseline);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    palette->OpenThisDoc(folder.filePath("large.bmp"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return palette->OpenedPict && palette->PBar->value() == 0; }));
    change.apply(*this);
    ASSERT_EQ(palette->OPict.size(), change.result);
    DocumentDialogs::chooseSaveFile = [this](const QString&) { return folder.filePath("large.pic"); };
    palette->_mnuSave_Action();
    ASSERT_TRUE(TestSupport::waitUntil([] { return !DocumentWrites::busy(); }));
    ASSERT_FALSE(view()->Modified());

    // The document, its undo and its revert copy are one buffer (whole 2 MB
    // pages); the picture window's own images are small. Freed buffers kept
    // for reuse are not in use and stay within their bound.
    const std::size_t page = std::size_t(2) << 20;
    const std::size_t onePicture =
        (std::size_t(change.result.width()) * change.result.height() * 4 + page - 1) / page * page;
    EXPECT_EQ(PixelMemory::bytesInUseNow() - baseline, onePicture);
    EXPECT_EQ(Module1::KeepPict.image().constBits(), palette->OPict.image().constBits());
    EXPECT_EQ(Module1::OriginalPicture.image().constBits(), palette->OPict.image().constBits());
    EXPECT_LE(PixelMemory::keptBytes(), std::size_t(256) << 20);
    view()->Close();
    ASSERT_EQ(Dialog1::existing(), nullptr);
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
