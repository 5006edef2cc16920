#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QEvent>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "app/App.h"
#include "app/Module1.h"
#include "app/Resources.h"
#include "app/Startup.h"
#include "app/iniClass.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"

const QEvent::Type kThrowOutOfRange = QEvent::Type(QEvent::User + 1);
const QEvent::Type kThrowInt = QEvent::Type(QEvent::User + 2);
const QEvent::Type kFine = QEvent::Type(QEvent::User + 3);

class Thrower : public QObject {
public:
  int handled = 0;
  bool event(QEvent* event) override {
    if (event->type() == kThrowOutOfRange) (this->*throwSite)();
    if (event->type() == kThrowInt) throw 42;
    if (event->type() == kFine) {
      ++handled;
      return true;
    }
    return QObject::event(event);
  }
  void throwOutOfRange() { throw std::out_of_range("row 7 of 3"); }
  // Called through a pointer no compiler can see through, so the throw site
  // keeps a frame (and a name) of its own with gcc and clang alike.
  static void (Thrower::*volatile throwSite)();
};

void (Thrower::*volatile Thrower::throwSite)() = &Thrower::throwOutOfRange;

namespace {

class ExceptionReportTest : public ::testing::Test {
protected:
  QStringList reports;
  void SetUp() override {
    App::reportHook = [this](const QString& report) { reports << report; };
  }
  void TearDown() override { App::reportHook = nullptr; }
};

}  // namespace

// Before any window: the program's name, and the interface fonts the
// layouts are measured for, loaded from its own resources.
TEST(AppObject, NamesItselfAndLoadsItsInterfaceFonts) {
  EXPECT_EQ(QCoreApplication::applicationName(), "Voxtrope");
  QStringList loaded;
  for (int id = 0; id < 3; ++id) loaded += QFontDatabase::applicationFontFamilies(id);
  loaded.sort();
  EXPECT_EQ(loaded, (QStringList{"Liberation Sans", "Liberation Sans", "Liberation Sans Narrow"}));
}

// The desktop entry's id, by which task bars match the windows to the
// installed entry (packaging/), and its icon drawn at every size the
// desktop asks for, so none is scaled from another; every window has it.
TEST(AppObject, CarriesItsDesktopEntrysIdAndIcon) {
  EXPECT_EQ(QGuiApplication::desktopFileName(), "io.github.voxtrope.Voxtrope");
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral(VOX_SOURCE_DIR "/packaging/%1.desktop")
                                    .arg(QGuiApplication::desktopFileName())));
  const QIcon icon = QApplication::windowIcon();
  for (int size : {16, 32, 48, 64, 128, 256, 512}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
  }
  QWidget window;
  EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(ExceptionReportTest, NamesKindMessageAndThrowSiteAndRunsOn) {
  Thrower thrower;
  QEvent failing(kThrowOutOfRange);
  QCoreApplication::sendEvent(&thrower, &failing);
  ASSERT_EQ(reports.size(), 1);
  const QString& report = reports[0];
  EXPECT_TRUE(report.startsWith("Error: std::out_of_range\nrow 7 of 3\n")) << qPrintable(report);
  EXPECT_TRUE(report.contains("Thrower::throwOutOfRange")) << qPrintable(report);
  // The frames follow one another, each closed by "***", on one line.
  EXPECT_TRUE(report.endsWith("***"));
  EXPECT_FALSE(report.contains("***\n"));
  EXPECT_GE(report.count("***"), 2);
  EXPECT_EQ(report.count('\n'), 2);

  // The program runs on: the next event is handled, a second failure gives
  // a second report.
  QEvent fine(kFine);
  QCoreApplication::sendEvent(&thrower, &fine);
  EXPECT_EQ(thrower.handled, 1);
  QCoreApplication::postEvent(&thrower, new QEvent(kThrowInt));
  QCoreApplication::processEvents();
  ASSERT_EQ(reports.size(), 2);
  EXPECT_TRUE(reports[1].startsWith("Error: int\n")) << qPrintable(reports[1]);
}

TEST_F(ExceptionReportTest, FailureInATimerIsReported) {
  bool ranAfter = false;
  QTimer::singleShot(0, [] { throw std::runtime_error("timer went wrong"); });
  QTimer::singleShot(0, [&] { ranAfter = true; });
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].startsWith("Error: std::runtime_error\ntimer went wrong\n"));
  EXPECT_TRUE(ranAfter);
}

TEST_F(ExceptionReportTest, ReportFromAnotherThreadWaitsForTheEventLoop) {
  std::thread worker([] {
    try {
      throw std::logic_error("in the worker");
    } catch (...) {
      App::UnhandledException(std::current_exception());
    }
  });
  worker.join();
  EXPECT_TRUE(reports.isEmpty());
  QCoreApplication::processEvents();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].startsWith("Error: std::logic_error\nin the worker\n"));
}

namespace {

class StartUp : public ::testing::Test {
protected:
  QTemporaryDir root;
  QStringList messages;
  void SetUp() override {
    Startup::setSettingsFoldersForTesting(
        SettingsFolders{root.filePath("data"), root.filePath("prefs"), root.filePath("program")});
    Module1::messageBoxHook = [this](const QString& text, int) { messages << text; };
  }
  void TearDown() override {
    Startup::setSettingsFoldersForTesting(std::nullopt);
    Module1::messageBoxHook = nullptr;
  }
};

}  // namespace

TEST_F(StartUp, OpenSetsUpTheSharedStateAndShowsThePalette) {
  QDir(root.path()).mkpath("prefs/Voxtrope");
  Module1::pie = 0;
  App::instance()->Open();

  EXPECT_TRUE(QFileInfo(root.filePath("data/Voxtrope")).isDir());
  ASSERT_NE(Module1::myINI, nullptr);
  EXPECT_EQ(Module1::myINI->iniFileName, root.filePath("data/Voxtrope/Voxtrope.ini"));
  EXPECT_EQ(Module1::mySelectionColors.size(), 16);
  EXPECT_EQ(Module1::pie, 3.141592653589793) << "Open sets the shared constant";
  ASSERT_NE(Resources::helppic(), nullptr);
  EXPECT_EQ(Resources::helppic()->Transparent, 1);
  ASSERT_NE(App::instance()->hidden3DWindow(), nullptr);
  EXPECT_FALSE(App::instance()->hidden3DWindow()->isVisible());
  ASSERT_NE(Window1::existing(), nullptr);
  EXPECT_TRUE(Window1::existing()->isVisible());
  EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
}

TEST_F(StartUp, RunStartsAndEndingReleasesTheSharedState) {
  QStringList temporaryFiles;
  // Queued from a first event, so it runs after the Open() that run() queues.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      ASSERT_NE(Window1::existing(), nullptr);
      EXPECT_TRUE(Window1::existing()->isVisible());
      ASSERT_TRUE(Module1::MakeTemporaryFiles());
      temporaryFiles << Module1::fKeepPict << Module1::fOriginalPicture;
      Module1::KeepPict = Picture(2, 2);
      QCoreApplication::quit();
    });
  });
  EXPECT_EQ(App::instance()->run(), 0);
  EXPECT_EQ(Module1::myINI, nullptr);
  EXPECT_TRUE(Module1::mySelectionColors.isEmpty());
  EXPECT_TRUE(Module1::KeepPict.isNull());
  EXPECT_TRUE(Module1::fKeepPict.isEmpty());
  ASSERT_EQ(temporaryFiles.size(), 2);
  for (const QString& file : temporaryFiles) EXPECT_FALSE(QFileInfo::exists(file)) << qPrintable(file);
}

// SIGTERM, SIGINT and SIGHUP end the run as Quit does, without a question:
// here with the picture changed and not saved, and a question up when the
// signal comes (its own event loop ends too). The changes are given up; the
// temporary files go and the settings are written.
TEST_F(StartUp, SignalEndsTheRunAsQuitDoesWithoutQuestions) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int prompts = 0;
    Dialog1::savePromptHook = [&prompts] {
      ++prompts;
      return Dialog1::SaveAnswer::Cancel;
    };
    const QString settings = root.filePath("data/Voxtrope/Voxtrope.ini");
    QStringList temporaryFiles;
    bool questionUp = false;
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, [&] {
        Window1* palette = Window1::existing();
        ASSERT_TRUE(palette && palette->isVisible());
        palette->CreateThisPicture(Picture(8, 8));
        ASSERT_NE(Dialog1::existing(), nullptr);
        Dialog1::existing()->setModified(true);
        temporaryFiles << Module1::fKeepPict << Module1::fOriginalPicture;
        QFile::remove(settings);
        QTimer::singleShot(0, [&] {
          questionUp = QApplication::activeModalWidget() != nullptr;
          std::raise(signal);
        });
        QMessageBox question(QMessageBox::Question, "Voxtrope", "Up when the signal comes", QMessageBox::Ok);
        question.exec();
      });
    });
    EXPECT_EQ(App::instance()->run(), 0);
    Dialog1::savePromptHook = nullptr;
    EXPECT_TRUE(questionUp);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(Dialog1::existing(), nullptr);
    ASSERT_EQ(temporaryFiles.size(), 2);
    for (const QString& file : temporaryFiles) EXPECT_FALSE(QFileInfo::exists(file)) << qPrintable(file);
    EXPECT_GT(QFileInfo(settings).size(), 0) << "the settings were not written";
  }
}
