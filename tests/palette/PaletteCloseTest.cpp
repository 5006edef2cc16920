// Closing the palette: the settings go to the preferences file (every key,
// in the file's order), a running conversion is waited for, and a close the
// picture window calls off writes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "convert/ConvertThread.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentWrites.h"
#include "picture/Window1Hooks.h"
#include "platform/PictureFiles.h"
#include "support/TestSupport.h"

namespace {

// Gives each test its own temporary folder and preferences file. The file does not exist until
// writePreferences or a closing palette creates it, so a test can tell that nothing was written by
// the file's absence.
class PaletteClose : public ::testing::Test {
protected:
  QString path() const { return folder.filePath("Voxtrope.ini"); }
  // The file uses carriage returns as line ends, while the tests write theirs with newlines;
  // fileText converts back. The text is taken by value because replace() changes it in place.
  void writePreferences(QString lines) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.replace('\n', '\r').toUtf8());
  }
  // A file that is missing or can't be opened reads as empty text, so tests that expect no file
  // ask QFile::exists instead.
  QString fileText() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).replace('\r', '\n');
  }
  // The preferences object goes with the fixture; what runs after the test
  // (the windows' deletion) finds none rather than a freed one.
  ~PaletteClose() override { Module1::myINI = nullptr; }

  Window1* open() {
    preferences = std::make_unique<iniClass>(path());
    // The global is a plain pointer and `preferences` owns the object. It is set before the window
    // is fetched and shown, so whatever runs then finds this test's preferences.
    Module1::myINI = preferences.get();
    Window1* palette = Window1::instance();
    palette->show();
    return palette;
  }
  // Asks the live preferences object, not the file, so it needs open() to have run and the global
  // not to be null.
  QString stored(const QString& section, const QString& key) const {
    QString value;
    Module1::myINI->GetPreference(section, key, value);
    return value;
  }

  QTemporaryDir folder;
  // Declared after `folder` and so destroyed before it: the preferences object is gone by the time
  // the directory is removed.
  std::unique_ptr<iniClass> preferences;
};

// The order of sections and keys is part of the expectation, since the tests compare the whole
// text. Colours are in hexadecimal without leading zeros.
const char* const kDefaults =
    "[Startup]\nFilter=0\n"
    "[DropShadow]\nOpacity=75\nAngle=135\nDistance=5\nBlur=2\nBorder=0\n"
    "[Stereo]\nColor1=0\nColor2=FFFFFF\n"
    "[3DCube]\nLight=100\nBackColor=FFFFFF\nShape=0\nUseLarge=0\nUsePicture=0\n"
    "[DoOnce]\nHelp=1\n"
    "[Misc]\nFilter=0\nFillColor=FFFFFF\nFillOpacity=100\nGradColor1=FFFFFF\nGradColor2=0\n"
    "GradOpacity=100\nGradDir=0\nMosaicVert=3\nMosaicHorz=3\nDiffVert=5\nDiffHorz=5\n"
    "[Rotate]\nRotateIndex=0\n"
    "[3DDeform]\nBackColor=FFFFFF\nUseLarge=0\n"
    "[Flag]\nWind=100\nGravity=100\n"
    "[3DText]\nTracking=125\nColor=FF\n";

}  // namespace

TEST_F(PaletteClose, FirstCloseWritesEveryDefaultInFileOrder) {
  Window1* palette = open();
  EXPECT_TRUE(palette->close());
  EXPECT_EQ(fileText(), kDefaults);
  EXPECT_FALSE(palette->isVisible());
}

TEST_F(PaletteClose, SectionsOfOtherWindowsStayFirst) {
  writePreferences("[Prefs]\nOptimize=2\nDisableUndo=0\nDisableRevert=1\n");
  Window1* palette = open();
  palette->close();
  // The palette has no [Prefs] section of its own, so that text must survive unchanged, with the
  // palette's sections added after it.
  EXPECT_EQ(fileText(), QString("[Prefs]\nOptimize=2\nDisableUndo=0\nDisableRevert=1\n") + kDefaults);
}

TEST_F(PaletteClose, ValuesAtTheMomentOfClosingAreWritten) {
  Window1* palette = open();
  palette->BevelButton1->setMenuValue(14);
  palette->DoBevelButtonChange();
  // Not a number, yet expected back word for word: the field is saved as text, whatever it holds.
  palette->EditField2->setText("sideways");
  palette->CheckBox1->setChecked(true);
  // Blue alone is 0x0000FF and is stored as "FF"; the next colour needs all six digits and comes
  // back as "123456".
  palette->Rectangle7->setFillColor(QColor(0, 0, 255));
  palette->Rectangle3->setFillColor(QColor(0x12, 0x34, 0x56));
  palette->ShapeIndex = 3;
  palette->PopupMenu2->setCurrentIndex(8);
  palette->RadioButton1[1]->setChecked(true);
  // Zero must be written as "0" and not be taken for an unset value, which would bring back the
  // default of 100.
  palette->Slider13->setValue(0);
  palette->close();

  EXPECT_EQ(stored("Startup", "Filter"), "14");
  EXPECT_EQ(stored("DropShadow", "Angle"), "sideways");
  EXPECT_EQ(stored("DropShadow", "Border"), "1");
  EXPECT_EQ(stored("Misc", "GradColor1"), "FF");
  EXPECT_EQ(stored("Stereo", "Color2"), "123456");
  EXPECT_EQ(stored("3DCube", "Shape"), "3");
  EXPECT_EQ(stored("Misc", "Filter"), "8");
  EXPECT_EQ(stored("Misc", "GradDir"), "1");
  EXPECT_EQ(stored("Flag", "Gravity"), "0");
  EXPECT_EQ(stored("DoOnce", "Help"), "1");
}

TEST_F(PaletteClose, ARunningConversionIsWaitedForBeforeTheSettingsAreWritten) {
  Window1* palette = open();
  palette->ThreadIsRunning = true;
  bool wasRunningWhenWritten = false;
  // No thread exists here; only this timer clears the flag. close() must therefore keep handling
  // events while it waits, or the timer would never fire and the test would hang.
  QTimer::singleShot(60, [palette] { palette->ThreadIsRunning = false; });
  QElapsedTimer clock;
  clock.start();
  palette->close();
  // Read once close() has returned, to show that the wait ended because the run did and not
  // because it was given up.
  wasRunningWhenWritten = palette->ThreadIsRunning;
  // The timer is set to 60 ms; the lower bound leaves some room for timer inaccuracy.
  EXPECT_GE(clock.elapsed(), 50);
  EXPECT_FALSE(wasRunningWhenWritten);
  EXPECT_EQ(fileText(), kDefaults);
}

TEST_F(PaletteClose, MissingPreferencesObjectWritesNothingAndStillCloses) {
  Window1* palette = open();
  // The fixture still owns the object, so clearing the global loses nothing; it only leaves the
  // closing palette without preferences to write to.
  Module1::myINI = nullptr;
  EXPECT_TRUE(palette->close());
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(PaletteClose, CancelCloseStartsFromAClearedCancel) {
  Window1* palette = open();
  palette->HitCancel = true;  // left from an earlier close attempt: cleared first
  // False means that nothing calls the close off.
  EXPECT_FALSE(palette->Event_CancelClose(false));
  EXPECT_FALSE(palette->HitCancel);
}

// ---- With a document in the picture window ---------------------------------

namespace {

// Adds an open picture and replaces the save prompt with a hook that counts its calls and returns
// `answer`, so no dialog waits for a user.
class PaletteCloseWithDocument : public PaletteClose {
protected:
  Window1* openWithDocument(bool modified) {
    Window1* palette = open();
    palette->CreateThisPicture(TestSupport::makePicture(40, 30, [](int, int) { return 0x336699u; }));
    EXPECT_TRUE(palette->OpenedPict);
    if (Dialog1* pictureWindow = Dialog1::existing()) pictureWindow->setModified(modified);
    // The hook reads `answer` when the prompt comes up, not now, so tests can choose it after
    // opening and change it between two closes.
    Dialog1::savePromptHook = [this] {
      ++prompts;
      return answer;
    };
    return palette;
  }
  // The hooks are shared by the whole program and can hold references to this fixture or to a
  // test's locals. Left in place, they would be called in a later test after those are gone.
  void TearDown() override {
    Dialog1::savePromptHook = nullptr;
    DocumentDialogs::chooseSaveFile = nullptr;
    ConvertThread::workPictureMaker = nullptr;
  }

  // With Cancel as the default, an unexpected prompt keeps the palette open and so fails any test
  // that expects it to close.
  Dialog1::SaveAnswer answer = Dialog1::SaveAnswer::Cancel;
  int prompts = 0;
};

}  // namespace

TEST_F(PaletteCloseWithDocument, UnchangedPictureClosesWithoutAPrompt) {
  Window1* palette = openWithDocument(false);
  EXPECT_TRUE(palette->close());
  EXPECT_EQ(prompts, 0);
  EXPECT_FALSE(palette->OpenedPict);
  EXPECT_EQ(fileText(), kDefaults);
}

TEST_F(PaletteCloseWithDocument, CancelInTheSavePromptKeepsEverythingOpen) {
  Window1* palette = openWithDocument(true);
  answer = Dialog1::SaveAnswer::Cancel;
  EXPECT_FALSE(palette->close());
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(palette->isVisible());
  EXPECT_TRUE(palette->OpenedPict);
  // The flag stays set after a close that was called off; the next attempt clears it first.
  EXPECT_TRUE(palette->HitCancel);
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(PaletteCloseWithDocument, DontSaveClosesThePictureAndQuits) {
  Window1* palette = openWithDocument(true);
  answer = Dialog1::SaveAnswer::DontSave;
  EXPECT_TRUE(palette->close());
  EXPECT_FALSE(palette->OpenedPict);
  EXPECT_EQ(fileText(), kDefaults);
}

TEST_F(PaletteCloseWithDocument, ASaveThatDoesNotHappenCallsTheQuitOff) {
  Window1* palette = openWithDocument(true);
  answer = Dialog1::SaveAnswer::Save;
  DocumentDialogs::chooseSaveFile = [](const QString&) { return QString(); };  // dialog cancelled
  EXPECT_FALSE(palette->close());
  EXPECT_TRUE(palette->isVisible());
  EXPECT_TRUE(palette->OpenedPict);
  // The picture must still count as modified, or the next close would drop the changes without
  // asking.
  EXPECT_TRUE(Dialog1::existing()->Modified());
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(PaletteCloseWithDocument, QuitGoesThroughTheSameCloseAndCanBeCalledOff) {
  Window1* palette = openWithDocument(true);
  QAction* quit = palette->MainMenu()->item("FileQuit");
  answer = Dialog1::SaveAnswer::Cancel;
  quit->trigger();
  EXPECT_TRUE(palette->isVisible());
  EXPECT_FALSE(QFile::exists(path()));

  // Quitting again on the same palette shows that the earlier refusal left nothing behind that
  // blocks a later quit.
  answer = Dialog1::SaveAnswer::DontSave;
  quit->trigger();
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(fileText(), kDefaults);
}

TEST_F(PaletteCloseWithDocument, QuittingWithASaveStillQueuedWaitsForItAndAsksNothing) {
  Window1* palette = openWithDocument(true);
  // A slow export ahead of the save, ending while the quit waits.
  std::atomic<bool> release{false};
  DocumentWrites::start(
      palette,
      [&release](QString*) {
        while (!release) QThread::msleep(1);
        return true;
      },
      [](bool, const QString&) {});
  // This has to be a thread of its own, because the test's thread is inside close() by then. The
  // 300 ms give the save time to be queued and the close time to begin waiting.
  std::thread releaser([&release] {
    QThread::msleep(300);
    release = true;
  });
  const QString saved = folder.filePath("saved.pic");
  DocumentDialogs::chooseSaveFile = [&saved](const QString&) { return saved; };
  // Copied up front, so the comparison at the end does not depend on what closing does to OPict.
  const Picture document = palette->OPict;
  palette->_mnuSave_Action();
  const bool quit = palette->close();
  // A std::thread destroyed without being joined ends the program, and both the thread and the
  // slow job refer to the local `release`.
  releaser.join();
  // Even if close() had not waited, no job may outlive the locals it refers to, and the file must
  // be complete before it is read back.
  DocumentWrites::waitForWrites();
  EXPECT_TRUE(quit);
  EXPECT_EQ(prompts, 0) << "the save had landed before the picture window was asked to close";
  QString error;
  EXPECT_EQ(PictureFiles::open(saved, &error), document) << error.toStdString();
}

TEST_F(PaletteCloseWithDocument, ARunningConversionIsStoppedAndHasEndedBeforeThePictureCloses) {
  Window1* palette = openWithDocument(false);
  // Slow work pictures keep the run going while the palette closes.
  ConvertThread::workPictureMaker = [](QSize size) {
    QThread::msleep(150);
    return Picture(size.width(), size.height());
  };
  palette->BevelButton1->setMenuValue(8);  // Miscellaneous, Blur
  palette->DoBevelButtonChange();
  palette->PushButton19_Action();  // Select All
  // Brings the Convert button up to date at once, since no event loop runs between these calls.
  palette->Timer1_Action();
  ASSERT_TRUE(palette->PushButton1->isEnabled());
  palette->Convert();
  ASSERT_TRUE(palette->ThreadIsRunning);
  // Closing may delete the thread object. QPointer then turns null instead of dangling, and the
  // checks on the thread below are skipped.
  QPointer<ConvertThread> thread = palette->myThread;

  EXPECT_TRUE(palette->close());
  EXPECT_FALSE(palette->ThreadIsRunning);
  if (thread) {
    EXPECT_TRUE(thread->ExitNow);
    EXPECT_TRUE(thread->isFinished());
  }
  EXPECT_EQ(prompts, 0);  // the cancelled run left the picture unmodified
  EXPECT_FALSE(palette->OpenedPict);
  EXPECT_EQ(stored("Startup", "Filter"), "8");
}
