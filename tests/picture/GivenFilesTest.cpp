// Files dropped on the palette or the picture window, or given by name
// (the command line, a second start): they open as Open Picture opens a
// file, a 3DMF model in the 3DMF viewer.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>
#include <optional>
#include <ostream>

#include "palette/MenuEnabling.h"
#include "picture/DocumentPlace.h"
#include "picture/Window1Hooks.h"
#include "picture/PictureTestFixture.h"
#include "platform/PictureFiles.h"
#include "support/WorkerHold.h"
#include "tools3d/tdViewer.h"

namespace {

// Tests write their files into a temporary folder, hand them over with drop() or OpenGivenFile,
// and wait with opened(), because a picture is read on a pool thread and its result is taken in
// later from posted events. The hooks and mode flags they set are shared with the program and
// outlive a test, so TearDown puts them back even when a failed ASSERT has left the test early.
class GivenFiles : public PictureWindowTest {
protected:
  void TearDown() override {
    // The workers end before the hook they call is cleared; clearing it first could replace the
    // function while a worker is inside it.
    QThreadPool::globalInstance()->waitForDone();
    PictureFiles::backgroundOpenStarts = nullptr;
    DocumentDialogs::chooseOpenFile = nullptr;
    // Results the finished workers have posted are delivered here, before the base fixture's own
    // teardown starts.
    QCoreApplication::sendPostedEvents();
    Module1::IsIn3DMode = false;
    // The test of a running conversion leaves this set, as no real thread is there to clear it.
    palette->ThreadIsRunning = false;
    DocumentPlace::forgetFolder();
    PictureWindowTest::TearDown();
  }

  QString file(const QString& name) { return folder.filePath(name); }
  // The tests tell by size which file has opened, so pictures used together need different sizes.
  // A failed save is reported, but the path is still returned.
  QString picture(const QString& name, int width, int height) {
    const QString path = file(name);
    EXPECT_TRUE(TestSupport::makePicture(width, height, [](int x, int) { return qRgb(x, 1, 2); }).image().save(path));
    return path;
  }
  // Writes a square of two triangles, 300 units on a side. The name may have any extension, so a
  // test can give a model a name that does not look like one. The file is closed, and so flushed,
  // when out goes out of scope on return.
  QString model(const QString& name) {
    const QString path = file(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("3DMetafile ( 1 6 Normal NULL )\r"
              "TriMesh ( 2 0 0 0 4 0  0 1 2  0 2 3  -150 -150 0  150 -150 0  150 150 0  -150 150 0 )\r");
    return path;
  }

  // A drag that enters target with urls and is dropped there, as the
  // platform delivers it; false when the drag was not taken.
  static bool drop(QWidget* target, const QList<QUrl>& urls) {
    // The events only point to this data, and it is gone when drop() returns: a target that opens
    // the files later must have taken the URLs out by then.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the drag gets no drop event, just as on the desktop.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  }
  // The open the drop asked for has read its file and reported.
  bool opened() {
    // True means that nothing is under way any more, not that a picture has opened: the tests of
    // cancelled and unreadable files wait with it too. Posted events are delivered before each
    // look, since an idle pool alone does not mean that the worker's result has been taken in.
    return TestSupport::waitUntil([this] {
      QCoreApplication::sendPostedEvents();
      return palette->PBar->value() == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0;
    });
  }

  QTemporaryDir folder;
};

}  // namespace

TEST_F(GivenFiles, DroppedOnThePaletteOrThePictureWindowTheFirstPictureOpensAfterTheSavePrompt) {
  const QString first = picture("first.bmp", 30, 20);
  const QString second = picture("second.bmp", 40, 10);
  for (const bool onPictureWindow : {false, true}) {
    SCOPED_TRACE(onPictureWindow ? "picture window" : "palette");
    open(50, 50);
    view()->setModified(true);
    int prompts = 0;
    Dialog1::savePromptHook = [&] {
      ++prompts;
      return Dialog1::SaveAnswer::DontSave;
    };
    // The window is asked for after open(), because the round before closed its own. The cast
    // gives both branches one pointer type.
    QWidget* target = onPictureWindow ? static_cast<QWidget*>(view()) : palette;
    // The remote address stands first in the list, so the picture expected is the first local
    // file, 30 x 20, and not simply the first URL.
    ASSERT_TRUE(drop(target, {QUrl("https://example.org/remote.png"), QUrl::fromLocalFile(first),
                              QUrl::fromLocalFile(second)}));
    // The question comes after the drop has returned.
    EXPECT_EQ(prompts, 0);
    ASSERT_TRUE(opened());
    EXPECT_EQ(prompts, 1);
    ASSERT_TRUE(palette->OpenedPict);
    EXPECT_EQ(palette->OPict.size(), QSize(30, 20));
    EXPECT_EQ(palette->documentFolder, folder.path());
    EXPECT_EQ(DocumentPlace::lastFolder(), folder.path());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    view()->Close();
    // Deferred deletions are asked for by type, since a plain delivery of posted events outside an
    // event loop leaves them waiting; the next round then starts with a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(GivenFiles, CancelInTheSavePromptKeepsTheDocumentAndOpensNothing) {
  open(50, 50);
  const Picture document = palette->OPict;
  view()->setModified(true);
  // The file is a readable picture, so the open gets as far as the question, and only the answer
  // stops it.
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Cancel; };
  ASSERT_TRUE(drop(palette, {QUrl::fromLocalFile(picture("other.bmp", 30, 20))}));
  ASSERT_TRUE(opened());
  EXPECT_EQ(palette->OPict, document);
  EXPECT_TRUE(view()->Modified());
  EXPECT_TRUE(view()->isVisible());
}

// What a user sees of the document and the palette.
struct Seen {
  Picture document;
  bool opened = false;
  // Compared as a pointer, so a window closed and replaced by another counts as a change even if
  // it looks the same.
  Dialog1* window = nullptr;
  bool windowShown = false;
  QRect windowPlace;
  QString title;
  bool modified = false;
  int bar = 0;
  QHash<QString, bool> menu;  // Zoom, Select All and the rest

  static Seen now(Window1* palette) {
    Seen seen;
    seen.document = palette->OPict;
    seen.opened = palette->OpenedPict;
    seen.window = Dialog1::existing();
    // Without a window the fields below keep their defaults, so two snapshots taken with no window
    // agree on them.
    if (seen.window) {
      seen.windowShown = seen.window->isVisible();
      seen.windowPlace = seen.window->geometry();
      seen.title = seen.window->windowTitle();
      seen.modified = seen.window->Modified();
    }
    seen.bar = palette->PBar->value();
    seen.menu = MenuEnabling::compute(palette->menuState());
    return seen;
  }
  // Compares every field, so one added to the struct is checked without further code, provided
  // now() fills it.
  bool operator==(const Seen&) const = default;
};

// Gives a failed comparison readable text. It prints only some of the fields: two snapshots that
// differ in title or place alone are unequal yet print alike.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << (seen.opened ? "a document" : "no document") << (seen.windowShown ? " shown" : " not shown")
             << ", bar at " << seen.bar << ", Select All " << (seen.menu.value("mnuSelectAll") ? "on" : "off")
             << ", Zoom In " << (seen.menu.value("mnuZoomIn") ? "on" : "off");
}

// A file that is no picture, given in each way a file reaches the program:
// before, the document closed first (its window gone, Zoom and Select All
// off) and the message came over an empty desktop with the bar at 2 of 5.
TEST_F(GivenFiles, AFileThatIsNoPictureLeavesTheDocumentAndThePaletteAsTheyWereWithTheReason) {
  palette->show();
  const QString text = file("text.png");
  QFile out(text);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("Some words, no picture.\n");
  // Closed by hand because out stays in scope for the whole test, and the text must be on disk
  // before the program reads it.
  out.close();
  const QString reason = " (the file is not a picture of a type the program opens)";
  // The functions look up view() when they are called, not when the table is built; the document
  // window they need is opened only after it.
  const struct {
    const char* way;
    QString path;
    std::function<void(const QString&)> give;
    QString message;
  } ways[] = {
      {"dropped on the palette", text, [this](const QString& path) { drop(palette, {QUrl::fromLocalFile(path)}); },
       "Unable to open picture: text.png" + reason},
      {"dropped on the picture window", text,
       [this](const QString& path) { drop(view(), {QUrl::fromLocalFile(path)}); },
       "Unable to open picture: text.png" + reason},
      // The command line and a second start hand their file to the palette so.
      {"named on the command line or by a second start", text,
       [this](const QString& path) { palette->OpenGivenFile(path); }, "Unable to open picture: text.png" + reason},
      {"a missing file, named", file("missing.png"), [this](const QString& path) { palette->OpenGivenFile(path); },
       "Unable to open picture: missing.png (no such file or directory)"},
      {"chosen in Open's dialog", text,
       [this](const QString& path) {
         // The path is copied into the hook, which stays set after this function has returned.
         DocumentDialogs::chooseOpenFile = [path] { return path; };
         palette->_mnuOpen_Action();
       },
       "Unable to open picture: text.png" + reason},
  };
  open(50, 40);
  // With unsaved changes, a close of the document would ask first, so the count of prompts shows
  // whether one was tried.
  view()->setModified(true);
  palette->CanSave = true;
  palette->mSelectAll();
  int prompts = 0;
  Dialog1::savePromptHook = [&] {
    ++prompts;
    return Dialog1::SaveAnswer::DontSave;
  };
  const Seen before = Seen::now(palette);
  // Two empty states would also compare equal, so the test first makes sure there is a document to
  // lose.
  ASSERT_TRUE(before.opened && before.windowShown && before.menu.value("mnuSelectAll") &&
              before.menu.value("mnuZoomIn"));
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    std::optional<Seen> whileTheMessageIsUp;
    // Takes the snapshot inside the message call, because a document closed before the message and
    // restored after it would pass a check made only at the end.
    Module1::messageBoxHook = [&](const QString& message, int) {
      messages << message;
      whileTheMessageIsUp = Seen::now(palette);
    };
    messages.clear();
    way.give(way.path);
    ASSERT_TRUE(opened());
    EXPECT_EQ(messages, QStringList{way.message});
    ASSERT_TRUE(whileTheMessageIsUp);
    EXPECT_EQ(*whileTheMessageIsUp, before);
    // Stops the test rather than going on, since the next way is compared with the same snapshot
    // and the document is not opened afresh between them.
    ASSERT_EQ(Seen::now(palette), before);
    EXPECT_EQ(prompts, 0) << "asked about the changes to a document that stays";
  }
  DocumentDialogs::chooseOpenFile = nullptr;
}

// The save prompt comes only once the worker has read the file as a picture.
TEST_F(GivenFiles, TheOpenDocumentMakesWayOnlyOnceTheNewFileWasReadAsAPicture) {
  const QString next = picture("next.bmp", 30, 20);
  WorkerHold hold;
  hold.hold();
  // Runs on the worker and blocks it there, which keeps the file unread while the checks below
  // look at the old document.
  PictureFiles::backgroundOpenStarts = [&](const QString&) { hold.enter(); };
  open(50, 50);
  const Picture document = palette->OPict;
  view()->setModified(true);
  int prompts = 0;
  Dialog1::savePromptHook = [&] {
    ++prompts;
    return Dialog1::SaveAnswer::DontSave;
  };
  ASSERT_TRUE(drop(palette, {QUrl::fromLocalFile(next)}));
  ASSERT_TRUE(hold.waitUntilEntered(1)) << "the file was not read on a worker";
  // A question already posted would come up now, so the zero below is not just a matter of looking
  // too early.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(palette->OPict, document);
  ASSERT_NE(view(), nullptr);
  EXPECT_TRUE(view()->isVisible());
  EXPECT_TRUE(view()->Modified());
  // Must come before opened(), which waits for the pool to be idle and would not see that while
  // the worker is held.
  hold.release();
  ASSERT_TRUE(opened());
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(palette->OPict.size(), QSize(30, 20));
  EXPECT_FALSE(view()->Modified());
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Another file given while the save prompt of the first is up: it is the
// latest asked for, and it opens once the user has answered, without a
// second question about the document already closed.
TEST_F(GivenFiles, AFileGivenWhileTheSavePromptIsUpOpensAfterTheAnswer) {
  const QString first = picture("first.bmp", 30, 20);
  const QString later = picture("later.bmp", 40, 10);
  for (const bool readDuringThePrompt : {true, false}) {
    SCOPED_TRACE(readDuringThePrompt ? "read during the prompt" : "read after the prompt");
    WorkerHold hold;
    hold.hold();
    PictureFiles::backgroundOpenStarts = [&](const QString& path) {
      // Only the later file is held; the first must be read freely, or its save prompt would never
      // come up.
      if (path == later) hold.enter();
    };
    open(50, 50);
    view()->setModified(true);
    int prompts = 0;
    Dialog1::savePromptHook = [&] {
      // Only the first question gives the later file. A second one would raise the count to 2 and
      // fail the check below, without starting yet another open.
      if (++prompts == 1) {
        palette->OpenGivenFile(later);
        EXPECT_TRUE(hold.waitUntilEntered(1));
        if (readDuringThePrompt) {
          // Its picture comes back while the question is still up.
          hold.release();
          // The main thread waits for the worker, then delivers its result from inside the prompt,
          // so the 40 x 10 picture arrives before the first file's question has its answer.
          QThreadPool::globalInstance()->waitForDone();
          QCoreApplication::sendPostedEvents();
        }
      }
      return Dialog1::SaveAnswer::DontSave;
    };
    palette->OpenGivenFile(first);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return prompts > 0; }));
    // In the second round this lets the later file be read, after the prompt has been answered; in
    // the first round it was released inside the prompt.
    hold.release();
    ASSERT_TRUE(opened());
    EXPECT_EQ(prompts, 1);
    ASSERT_TRUE(palette->OpenedPict);
    EXPECT_EQ(palette->OPict.size(), QSize(40, 10));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The hook refers to hold, which ends with this round, so no worker may still be in it when
    // the hook is cleared.
    QThreadPool::globalInstance()->waitForDone();
    PictureFiles::backgroundOpenStarts = nullptr;
    view()->setModified(false);
    ASSERT_TRUE(view()->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(GivenFiles, A3DMFModelOpensInTheViewerByItsContent) {
  open(50, 50);
  const Picture document = palette->OPict;
  view()->setModified(true);
  // Cancel is the answer that would keep a file from opening, so a viewer that comes up shows that
  // no question stood in its way.
  Dialog1::savePromptHook = [] { return Dialog1::SaveAnswer::Cancel; };
  ASSERT_TRUE(drop(view(), {QUrl::fromLocalFile(model("square.txt"))}));
  QCoreApplication::sendPostedEvents();
  tdViewer* viewer = tdViewer::existing();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(viewer->ob2->Visible) << "the logo box gave way to the model";
  EXPECT_EQ(viewer->modelFolder, folder.path());
  // The document was not touched, nor asked about.
  EXPECT_EQ(palette->OPict, document);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GivenFiles, NothingOpensUnderA3DWindowOrARunningConversion) {
  open(50, 50);
  const Picture document = palette->OPict;
  const QString other = picture("other.bmp", 30, 20);
  Module1::IsIn3DMode = true;
  // The drag is refused on entering, so this try adds no message; the first of the two expected
  // below comes from the model given by name.
  EXPECT_FALSE(drop(palette, {QUrl::fromLocalFile(other)})) << "the cube's face wells take no drop";
  palette->OpenGivenFile(model("square.3dmf"));
  EXPECT_EQ(tdViewer::existing(), nullptr);
  Module1::IsIn3DMode = false;
  // Set by hand to stand for a conversion, with no thread behind it, so opened() can still find
  // the pool idle.
  palette->ThreadIsRunning = true;
  palette->OpenGivenFile(other);
  ASSERT_TRUE(opened());
  EXPECT_EQ(palette->OPict, document);
  EXPECT_EQ(messages, QStringList({"Close the 3D window before opening another file.",
                                   "Wait for the conversion to end, or cancel it, before opening another picture."}));
}

TEST_F(GivenFiles, TheStereogramTileWellKeepsItsDrop) {
  palette->show();
  palette->PushButton2->setEnabled(true);
  // Sent to the well itself and not to the palette around it, which would open the picture as a
  // document; the checks below tell the two apart.
  ASSERT_TRUE(drop(palette->Canvas1, {QUrl::fromLocalFile(picture("tile.bmp", 30, 20))}));
  ASSERT_TRUE(opened());
  EXPECT_FALSE(palette->tileCanvas.isNull());
  EXPECT_FALSE(palette->OpenedPict);
  palette->tileCanvas = Picture();
}
