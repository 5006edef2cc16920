// The import window through the palette's menu, as a user would drive it.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "iphoto/frmiPhoto.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/Window1Hooks.h"
#include "platform/PictureFiles.h"
#include "support/TestSupport.h"
#include "support/WorkerHold.h"

namespace {

// Drives the iPhoto import window against index files and pictures the tests write to a temporary
// folder. A test points frmiPhoto::indexPath at an index, creates the window directly or through
// the palette's menu, and waits until the loader, thumbnail or open worker has had its effect.
// Static hooks stand in for message boxes, the file choosers, the modal loop and the save prompt,
// and let some tests hold a worker at a known point. Hooks, palette and thread pool outlive a
// single test, so TearDown has to reset them in a fixed order.
class ImportWindow : public testing::Test {
protected:
  // Both message hooks capture this, so they must be gone before the fixture is. The index path is
  // not set here: a test sets it before calling frmiPhoto::instance(), because creating the window
  // is enough to start a load.
  void SetUp() override {
    Module1::Optimize = 1;
    // Text and icon are appended together, so icons[i] belongs to messages[i]. The window's plain
    // messages go to a list of their own, which lets a test tell by which route a report came.
    Module1::messageBoxHook = [this](const QString& message, int icon) { messages << message, icons << icon; };
    frmiPhoto::msgBoxHook = [this](const QString& message) { plainMessages << message; };
    // Settings live in the temporary folder, so a test starts without those of an earlier one. The
    // fixture owns this object until TearDown deletes it.
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    palette = Window1::instance();
    palette->show();
  }
  void TearDown() override {
    // A test that stopped early leaves its window open.
    delete frmiPhoto::existing();
    // These hooks may hold references to locals of a test body that has already returned, so they
    // are cleared before the event loop turns again below.
    frmiPhoto::modalHook = nullptr;
    frmiPhoto::chooseIndexFile = nullptr;
    frmiPhoto::msgBoxHook = nullptr;
    frmiPhoto::indexPath.clear();
    DocumentDialogs::chooseOpenFile = nullptr;
    // An open still decoding must not land in the next test.
    QThreadPool::globalInstance()->waitForDone();
    // Waiting for the pool ends the workers but does not deliver what they posted to this thread;
    // this turn does. messageBoxHook is still set here, so a late failure lands in the list
    // instead of showing a box.
    QApplication::processEvents();
    Module1::messageBoxHook = nullptr;
    // The palette is not deleted, so a document left open would reach the next test. Answering the
    // prompt in advance lets Close finish without a user.
    Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::DontSave; };
    if (Dialog1* view = Dialog1::existing()) view->Close();
    Dialog1::savePromptHook = nullptr;
    // Settings go last, after the steps that still run program code, and the pointer is nulled so
    // that nothing is left pointing at the deleted object.
    delete Module1::myINI;
    Module1::myINI = nullptr;
  }

  // The suffix of name picks the file format, so "sand.bmp" is stored without loss and its colour
  // can be compared exactly after opening, which a JPEG would not allow. EXPECT is used because
  // ASSERT cannot return from a function with a result.
  QString picture(const QString& name, QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // An index with "Trip" (a JPEG, a BMP, a relative path and a text file
  // named like a picture) and an empty album.
  QString library() {
    const QString jpeg = picture("sea.jpg", {320, 200}, qRgb(20, 40, 200));
    const QString bmp = picture("sand.bmp", {64, 48}, qRgb(230, 200, 120));
    QFile notes(folder.filePath("notes.jpg"));
    EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // %2 appears twice and arg() fills both places, so the picture also serves as its own
    // thumbnail file.
    auto entry = [](int key, const QString& path) {
      return QString("<key>%1</key><dict><key>ImagePath</key><string>%2</string>"
                     "<key>ThumbPath</key><string>%2</string></dict>")
          .arg(key)
          .arg(path);
    };
    const QString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                         "<key>List of Albums</key><array>"
                         "<dict><key>AlbumName</key><string>Trip</string><key>KeyList</key><array>"
                         "<string>1</string><string>2</string><string>3</string><string>4</string></array></dict>"
                         "<dict><key>AlbumName</key><string>Nothing Yet</string><key>KeyList</key><array/></dict>"
                         "</array><key>Master Image List</key><dict>" +
                         entry(1, jpeg) + entry(2, bmp) + entry(3, "Pictures/sea.jpg") + entry(4, notes.fileName()) +
                         "</dict></dict></plist>";
    const QString path = folder.filePath("iPhoto Library/AlbumData.xml");
    // QFile creates the file but not its folder, so the folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile index(path);
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(text.toUtf8());
    // The index is flushed and closed by the QFile destructor on return, so the caller gets the
    // path of a complete file.
    return path;
  }

  // 5000 x 5000, the most Open takes, with detail enough that reading it
  // takes most of a second.
  QString largePicture() {
    QImage image(5000, 5000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
      // Multiplication binds before the exclusive or: x = 3, y = 2 gives 21 ^ 26 = 15, so the
      // pixel is 0xff00000f. The largest products, 34993 and 64987, stay below 65536, so the
      // pattern varies green and blue and leaves the opaque top byte alone.
      for (int x = 0; x < image.width(); ++x) line[x] = 0xff000000u | quint32(x * 7 ^ y * 13);
    }
    const QString path = folder.filePath("large.jpg");
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
  }

  // An index whose one album lists paths, in that order.
  QString albumOf(const QStringList& paths) {
    QString keys, entries;
    for (int key = 0; key < paths.size(); ++key) {
      keys += QString("<string>%1</string>").arg(key);
      entries += QString("<key>%1</key><dict><key>ImagePath</key><string>%2</string>"
                         "<key>ThumbPath</key><string>%2</string></dict>")
                     .arg(key)
                     .arg(paths[key]);
    }
    const QString path = folder.filePath("AlbumData.xml");
    QFile index(path);
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(("<plist><dict><key>List of Albums</key><array><dict><key>AlbumName</key><string>A</string>"
                 "<key>KeyList</key><array>" + keys + "</array></dict></array>"
                 "<key>Master Image List</key><dict>" + entries + "</dict></dict></plist>")
                    .toUtf8());
    return path;
  }

  // The import window on the index at indexPath, showing its first album
  // with row chosen and ready to open; null (and closed) when it never gets
  // there.
  static frmiPhoto* readyToOpen(int row) {
    frmiPhoto* window = frmiPhoto::instance();
    window->show();
    if (loaded(window)) {
      chooseRow(window->ListBox1, 0);
      chooseRow(window->ListBox2, row);
      if (TestSupport::waitUntil([window] { return window->PushButton2->isEnabled(); })) return window;
    }
    window->PushButton1_Action();
    return nullptr;
  }

  // An enabled GroupBox1 is the sign that a load has ended. It also comes on after a broken index,
  // so true does not mean that the index was sound; it stays off when no index was chosen.
  static bool loaded(frmiPhoto* window) {
    return TestSupport::waitUntil([window] { return window->GroupBox1->isEnabled(); }, 10000);
  }
  // Use this where the row's thumbnail matters: painting is what asks for thumbnails, so a row
  // that is merely made current may not have one on the way.
  static void chooseRow(QListWidget* list, int row) {
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
    // The list lays its rows out from the event loop, then paints them.
    QApplication::processEvents();
    // repaint() paints before it returns, whereas update() would leave it to a later turn of the
    // event loop.
    list->viewport()->repaint();
  }

  // Removed with its contents when the fixture is destroyed, which is after TearDown has waited
  // for the workers that may be reading from it.
  QTemporaryDir folder;
  Window1* palette = nullptr;
  QStringList messages, plainMessages;
  QList<int> icons;
};

TEST_F(ImportWindow, ListsAlbumsShowsThumbnailsAndOpensTheChosenPicture) {
  frmiPhoto::indexPath = library();
  bool ran = false;
  // The checks run inside trigger(), while the window is modal. A failed ASSERT in here leaves the
  // lambda and not the test, so the code after trigger() still runs; ran shows that the hook was
  // reached at all.
  frmiPhoto::modalHook = [&](frmiPhoto* window) {
    ran = true;
    EXPECT_TRUE(window->isModal());
    EXPECT_FALSE(window->GroupBox2->isEnabled());
    EXPECT_FALSE(window->PushButton2->isEnabled());
    window->show();
    ASSERT_TRUE(loaded(window));
    EXPECT_TRUE(plainMessages.isEmpty()) << plainMessages.join('\n').toStdString();
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    ASSERT_EQ(window->ListBox1->count(), 2);
    EXPECT_EQ(window->ListBox1->item(0)->text(), "Trip");
    EXPECT_EQ(window->ListBox1->item(1)->text(), "Nothing Yet");

    // The empty album comes first, to show that having no pictures still enables the picture
    // group.
    chooseRow(window->ListBox1, 1);
    EXPECT_EQ(window->ListBox2->count(), 0);
    EXPECT_TRUE(window->GroupBox2->isEnabled());

    chooseRow(window->ListBox1, 0);
    ASSERT_EQ(window->ListBox2->count(), 4);
    EXPECT_EQ(window->myThumbP.size(), 4);
    // Painting asked for the visible rows' thumbnails, squeezed to 128 x 128.
    const ThumbnailCache::Entry* first = window->myThumbP.peek(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([first] { return first->state == ThumbnailCache::State::Made; }));
    // The source is 320 x 200, so keeping its proportions would have given 128 x 80; the square
    // result shows that it is stretched to fit.
    EXPECT_EQ(first->thumbnail.size(), QSize(128, 128));
    const int decodes = window->myThumbP.decodes;
    window->ListBox2->viewport()->repaint();
    EXPECT_EQ(window->myThumbP.decodes, decodes) << "a thumbnail is made once";

    // The relative path and the text file show why and cannot be opened.
    for (int row : {2, 3}) {
      // A failure reason is added to the row's text after a line break, so waiting for the break
      // is waiting for the verdict on that row.
      chooseRow(window->ListBox2, row);
      EXPECT_TRUE(TestSupport::waitUntil([&] { return window->ListBox2->item(row)->text().contains('\n'); }))
          << row;
      EXPECT_FALSE(window->PushButton2->isEnabled()) << row;
    }
    EXPECT_TRUE(window->ListBox2->item(2)->text().endsWith("is not an absolute path."));

    // Open comes on once the chosen row's thumbnail is there.
    chooseRow(window->ListBox2, 1);
    ASSERT_TRUE(TestSupport::waitUntil([window] { return window->PushButton2->isEnabled(); }));
    QTest::mouseClick(window->PushButton2, Qt::LeftButton);
  };
  QAction* item = palette->MainMenu()->item("mnuiPhoto");
  ASSERT_TRUE(item->isVisible());
  item->trigger();
  ASSERT_TRUE(ran);
  EXPECT_EQ(frmiPhoto::existing(), nullptr);
  // trigger() returns with the window gone but the picture possibly still being read, so the
  // document has to be waited for. Size and colour then identify it as row 1, the 64 x 48 BMP.
  ASSERT_TRUE(TestSupport::waitUntil([this] { return palette->OpenedPict; }));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_EQ(palette->OPict.size(), QSize(64, 48));
  EXPECT_EQ(palette->OPict.row(0)[0], qRgb(230, 200, 120));
  EXPECT_NE(Dialog1::existing(), nullptr);
}

TEST_F(ImportWindow, APictureThatWillNotOpenIsReportedAndNothingOpens) {
  frmiPhoto::indexPath = library();
  frmiPhoto* window = frmiPhoto::instance();
  window->show();
  ASSERT_TRUE(loaded(window));
  chooseRow(window->ListBox1, 0);
  // Forced past the disabled Open button: the window checks again, and a
  // path that names no file keeps the window and its choice.
  window->ListBox2->setCurrentRow(2);
  window->PushButton2_Action();
  EXPECT_EQ(messages, QStringList({"Error importing from iPhoto."}));
  EXPECT_EQ(frmiPhoto::existing(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->ListBox2->currentRow(), 2);

  // A file that is no picture: the window closes as for any Open, and the
  // open reports it once read.
  window->ListBox2->setCurrentRow(3);
  window->PushButton2_Action();
  EXPECT_EQ(frmiPhoto::existing(), nullptr);
  // The first message is still in the list, so the failed read makes it two. The checks after this
  // show that the failure leaves no picture or view behind and takes the progress bar back to 0.
  ASSERT_TRUE(TestSupport::waitUntil([this] { return messages.size() == 2; }));
  EXPECT_EQ(messages[1], "Unable to open picture: notes.jpg (the file is not a picture of a type the program opens)");
  EXPECT_EQ(icons, QList<int>({2, 2}));
  EXPECT_FALSE(palette->OpenedPict);
  EXPECT_TRUE(palette->OPict.isNull());
  EXPECT_EQ(Dialog1::existing(), nullptr);
  EXPECT_EQ(palette->PBar->value(), 0);
}

TEST_F(ImportWindow, OpenClosesTheWindowAtOnceAndALargePictureBecomesTheDocumentOnceRead) {
  frmiPhoto::indexPath = albumOf({largePicture()});
  frmiPhoto* window = readyToOpen(0);
  ASSERT_NE(window, nullptr);
  // The picture is read on File > Open's worker, which waits until the
  // window has gone and the event loop has turned.
  const auto unhook = qScopeGuard([] { PictureFiles::backgroundOpenStarts = nullptr; });
  WorkerHold hold;
  PictureFiles::backgroundOpenStarts = [&hold](const QString&) { hold.enter(); };
  QTest::mouseClick(window->PushButton2, Qt::LeftButton);
  EXPECT_EQ(frmiPhoto::existing(), nullptr);
  // The result is kept and checked second: had the read happened on the interface thread, that
  // message says more than a failed wait would.
  const bool held = hold.waitUntilEntered(1);
  ASSERT_EQ(hold.enteredOnInterfaceThread(), 0) << "the picture was read on the interface thread";
  ASSERT_TRUE(held);
  EXPECT_EQ(hold.heldTooLong(), 0) << "Open waited for the worker";
  // With the worker still held, the progress bar at 1 shows an open under way while the palette
  // has no document yet.
  EXPECT_FALSE(palette->OpenedPict);
  EXPECT_EQ(palette->PBar->value(), 1);
  hold.release();
  ASSERT_TRUE(TestSupport::waitUntil([this] { return palette->OpenedPict; }, 30000));
  EXPECT_EQ(palette->OPict.size(), QSize(5000, 5000));
  EXPECT_NE(Dialog1::existing(), nullptr);
  EXPECT_EQ(palette->PBar->value(), 0);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ImportWindow, TheLatestOpenWinsWhetherFromTheAlbumOrFromFileOpen) {
  // Each time the earlier open reads the large picture and is still
  // decoding when the later one, of the small picture, has finished.
  const QString large = largePicture();
  const QString small = picture("small.bmp", {64, 48}, qRgb(230, 200, 120));
  // Both orders are needed because the two opens start from different places, yet the later one
  // has to win either way.
  for (const bool albumFirst : {true, false}) {
    SCOPED_TRACE(albumFirst ? "the album's Open, then File > Open" : "File > Open, then the album's Open");
    if (albumFirst) {
      frmiPhoto::indexPath = albumOf({large});
      DocumentDialogs::chooseOpenFile = [&] { return small; };
    } else {
      frmiPhoto::indexPath = albumOf({small});
      DocumentDialogs::chooseOpenFile = [&] { return large; };
    }
    frmiPhoto* window = readyToOpen(0);
    ASSERT_NE(window, nullptr);
    if (albumFirst) {
      // Nothing waits between the two opens, so the second starts before the large picture of the
      // first can have become the document.
      QTest::mouseClick(window->PushButton2, Qt::LeftButton);
      palette->_mnuOpen_Action();
    } else {
      palette->_mnuOpen_Action();
      QTest::mouseClick(window->PushButton2, Qt::LeftButton);
    }
    ASSERT_TRUE(TestSupport::waitUntil([this] { return palette->OpenedPict; }));
    // The small picture is already in place here. Letting the large decode finish and delivering
    // its result is the real test: without these two lines the checks could pass before the late
    // result had a chance to replace the document.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(palette->OPict.size(), QSize(64, 48));
    EXPECT_EQ(palette->OPict.row(0)[0], qRgb(230, 200, 120));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // The next pass waits for OpenedPict again, so this document has to be closed first or that
    // wait would end at once on the old one.
    Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::DontSave; };
    ASSERT_TRUE(Dialog1::existing()->Close());
    Dialog1::savePromptHook = nullptr;
  }
}

TEST_F(ImportWindow, ABrokenIndexIsReportedAndWhatWasReadCanBeBrowsed) {
  const QString path = folder.filePath("AlbumData.xml");
  QFile index(path);
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  // The first album is complete before the mismatched </array> after an open <dict> stops the
  // parser, so "Kept" has been read by the time the error is found.
  index.write("<plist><dict><key>List of Albums</key><array>"
              "<dict><key>AlbumName</key><string>Kept</string></dict><dict></array>");
  index.close();
  frmiPhoto::indexPath = path;
  frmiPhoto* window = frmiPhoto::instance();
  ASSERT_TRUE(loaded(window));
  ASSERT_EQ(plainMessages.size(), 1);
  EXPECT_TRUE(plainMessages[0].startsWith("Error Opening iPhoto Library. - The album index is not well-formed XML"))
      << plainMessages[0].toStdString();
  ASSERT_EQ(window->ListBox1->count(), 1);
  EXPECT_EQ(window->ListBox1->item(0)->text(), "Kept");
  EXPECT_TRUE(window->GroupBox2->isEnabled());

  // Taller, the lists grow and the buttons keep to the bottom; the width stays.
  window->show();
  // The asked width of 600 is refused and stays 494. At a height of 476 the list is 100 less, 376,
  // and the button's top is 34 above the bottom edge, 442.
  window->resize(600, 476);
  EXPECT_EQ(window->size(), QSize(494, 476));
  EXPECT_EQ(window->ListBox2->height(), 376);
  EXPECT_EQ(window->PushButton2->y(), 442);
  window->PushButton1_Action();
}

TEST_F(ImportWindow, AnIndexNotFoundIsAskedForAndCancellingSaysSo) {
  frmiPhoto::indexPath = folder.filePath("missing/AlbumData.xml");
  int asked = 0;
  // An empty result means the chooser was cancelled. The counter shows that the user is asked once
  // and not again after cancelling.
  frmiPhoto::chooseIndexFile = [&asked] {
    ++asked;
    return QString();
  };
  frmiPhoto* window = frmiPhoto::instance();
  ASSERT_TRUE(TestSupport::waitUntil([&] { return messages.size() == 2; }, 5000));
  EXPECT_TRUE(messages[0].startsWith("Unable to automatically find iPhoto library, please locate the file named "
                                     "AlbumData.xml manually."));
  EXPECT_EQ(messages[1], "Unable to open iPhoto library");
  EXPECT_EQ(icons, QList<int>({3, 2}));
  EXPECT_EQ(asked, 1);
  // With no index the window stays up but unusable: the album group is off and the progress bar
  // remains where it stopped.
  EXPECT_FALSE(window->GroupBox1->isEnabled());
  EXPECT_EQ(window->ProgressBar1->value(), 5);

  // A chosen file is read like the usual one.
  delete window;
  messages.clear();
  const QString chosen = library();
  frmiPhoto::chooseIndexFile = [&chosen] { return chosen; };
  window = frmiPhoto::instance();
  ASSERT_TRUE(loaded(window));
  EXPECT_EQ(window->ListBox1->count(), 2);
  window->PushButton1_Action();
}

TEST_F(ImportWindow, ClosingTheWindowDuringTheLoadNeverWaitsForTheLoader) {
  // A large ordinary index, and two hostile ones: one element with two
  // million attributes, and one string of 64 MB.
  QByteArray pictures = "<plist><dict><key>Master Image List</key><dict>";
  for (int key = 0; key < 200000; ++key)
    pictures += "<key>" + QByteArray::number(key) +
                "</key><dict><key>ImagePath</key><string>/a/b.jpg</string><key>ThumbPath</key><string>t</string>"
                "</dict>";
  pictures += "</dict></dict></plist>";
  QByteArray attributes = "<plist><dict><key";
  // The names a0, a1 and so on are all different because XML forbids repeating an attribute in one
  // element; a repeat would end the parse early with an error.
  for (int i = 0; i < 2000000; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
  attributes += "/></dict></plist>";
  const QByteArray string = "<plist><dict><key>Notes</key><string>" + QByteArray(64 << 20, 's') +
                            "</string></dict></plist>";

  for (const QByteArray* text : std::initializer_list<const QByteArray*>{&pictures, &attributes, &string}) {
    const QString path = folder.filePath("AlbumData.xml");
    QFile index(path);
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(*text);
    index.close();
    frmiPhoto::indexPath = path;
    // The loader waits at its first report (one block read, inside the
    // large or hostile part) until Cancel has returned and the window has
    // gone; then it has to notice the stop by itself, at most one report
    // later (one comes with each hundredth of the file read).
    std::atomic<bool> stopped{false};
    std::atomic<int> reportsAfterStop{0};
    const auto unhook = qScopeGuard([] { frmiPhoto::loaderProgressHook = nullptr; });
    WorkerHold hold;
    frmiPhoto::loaderProgressHook = [&](int) {
      // The report that is held arrives before stopped is set and is not counted. After the
      // release one more report gives 1 and passes; a second gives 2 and fails.
      if (stopped) ++reportsAfterStop;
      hold.enter();
    };
    frmiPhoto* window = frmiPhoto::instance();
    window->show();
    const bool held = hold.waitUntilEntered(1);
    ASSERT_EQ(hold.enteredOnInterfaceThread(), 0) << "the index was read on the interface thread";
    ASSERT_TRUE(held) << text->size();
    // Proves that the click below interrupts a load under way and not one already finished.
    ASSERT_TRUE(window->loading());
    QTest::mouseClick(window->PushButton1, Qt::LeftButton);
    // The pointer is used here for the last time: once events are processed the window is gone.
    EXPECT_FALSE(window->loading());
    QApplication::processEvents();
    EXPECT_EQ(frmiPhoto::existing(), nullptr);
    EXPECT_EQ(hold.heldTooLong(), 0) << "closing waited for the loader";
    // Set before the release, or a report made straight after it could go uncounted.
    stopped = true;
    hold.release();
    // The hook refers to locals of this pass, so the loader must have ended before they go out of
    // scope.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_LE(reportsAfterStop, 1) << "the loader read on after the stop; index of " << text->size() << " bytes";
  }
  // A load stopped by Cancel is no error, so none of the three indexes may have produced a
  // message.
  EXPECT_TRUE(plainMessages.isEmpty());
}

TEST_F(ImportWindow, OnlyTheLatestLoadFillsTheWindow) {
  const QString slow = folder.filePath("slow.xml");
  QFile index(slow);
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  // The "Old" album stands ahead of the 32 MB string, so the slow load has something to show that
  // would be noticed if it reached the window.
  index.write("<plist><dict><key>List of Albums</key><array><dict><key>AlbumName</key><string>Old</string></dict>"
              "</array><key>Notes</key><string>" +
              QByteArray(32 << 20, 's') + "</string></dict></plist>");
  index.close();
  frmiPhoto::indexPath = slow;
  frmiPhoto* window = frmiPhoto::instance();
  ASSERT_TRUE(TestSupport::waitUntil([window] { return window->loading(); }, 5000));
  frmiPhoto::indexPath = library();
  // Starts a second load in the same window while the first is under way; the index path was
  // changed just before, so the two read different files.
  window->Timer1_Action();
  ASSERT_TRUE(loaded(window));
  // The slow loader is given time to end and deliver before the lists are checked; otherwise a
  // late "Old" album could arrive after the test had passed.
  QThreadPool::globalInstance()->waitForDone();
  QApplication::processEvents();
  ASSERT_EQ(window->ListBox1->count(), 2);
  EXPECT_EQ(window->ListBox1->item(0)->text(), "Trip");
  window->PushButton1_Action();
}

TEST_F(ImportWindow, AHostilePictureNeverHoldsUpTheList) {
  // A few hundred bytes that claim 16000 x 16000 progressive pixels.
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::gray);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  ASSERT_TRUE(writer.write(small));
  QByteArray bytes = buffer.data();
  // FF C2 marks a progressive JPEG frame. indexOf gives -1 when it is absent, so the check below
  // stops the test if the writer made a baseline file.
  const qsizetype frame = bytes.indexOf("\xff\xc2");
  ASSERT_GT(frame, 0);
  // The marker and the length take two bytes each and the precision one, so height and width start
  // at offset 5, two bytes each with the high byte first. 0x3e80 is 62 * 256 + 128 = 16000.
  bytes.replace(frame + 5, 4, QByteArray("\x3e\x80\x3e\x80", 4));
  QFile huge(folder.filePath("huge.jpg"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write(bytes);
  huge.close();
  const QString path = folder.filePath("AlbumData.xml");
  QFile index(path);
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.write(("<plist><dict><key>List of Albums</key><array><dict><key>AlbumName</key><string>A</string>"
               "<key>KeyList</key><array><string>1</string></array></dict></array>"
               "<key>Master Image List</key><dict><key>1</key><dict><key>ImagePath</key><string>" +
               huge.fileName() + "</string><key>ThumbPath</key><string>t</string></dict></dict></dict></plist>")
                  .toUtf8());
  index.close();
  frmiPhoto::indexPath = path;
  frmiPhoto* window = frmiPhoto::instance();
  window->show();
  ASSERT_TRUE(loaded(window));
  // The thumbnail's worker waits until the row has been chosen and painted
  // and the event loop has turned.
  const auto unhook = qScopeGuard([] { ThumbnailCache::workerStarts = nullptr; });
  WorkerHold hold;
  // Set after the load but before the album is chosen, so the first thumbnail asked for is sure to
  // be held.
  ThumbnailCache::workerStarts = [&hold](int) { hold.enter(); };
  window->ListBox1->setCurrentRow(0);
  QApplication::processEvents();
  window->ListBox2->setCurrentRow(0);
  window->ListBox2->viewport()->repaint();
  const bool held = hold.waitUntilEntered(1);
  ASSERT_EQ(hold.enteredOnInterfaceThread(), 0) << "the thumbnail was made on the interface thread";
  ASSERT_TRUE(held);
  // While the worker is held the row is listed with its thumbnail pending and no reason added,
  // which shows that choosing and painting did not wait for the result.
  EXPECT_EQ(window->myThumbP.peek(0)->state, ThumbnailCache::State::Pending);
  EXPECT_FALSE(window->ListBox2->item(0)->text().contains('\n'));
  hold.release();
  ASSERT_TRUE(TestSupport::waitUntil([window] { return window->ListBox2->item(0)->text().contains('\n'); }));
  // The size in the reason is the one written into the header, not the 16 x 16 that the pixel data
  // holds.
  EXPECT_TRUE(window->ListBox2->item(0)->text().endsWith("(16000 x 16000) is more than the program opens."));
  EXPECT_FALSE(window->PushButton2->isEnabled());
  window->PushButton1_Action();
}

}  // namespace
