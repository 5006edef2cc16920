// Help: every topic's page, the two entry points, and the messages when the
// files beside the program are missing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/Window1.h"
#include "platform/Desktop.h"
#include "support/TestSupport.h"

namespace {

// Replaces the two ways out of the program, opening a URL and showing a message, with hooks that
// write into lists. googletest builds a new fixture for each test, so the folder and both lists
// start empty.
class Help : public ::testing::Test {
protected:
  void SetUp() override {
    Window1::programFolder = folder.path();
    // Returning true reports that the URL was opened, so the palette has nothing to complain
    // about. Tests of the failure replace this hook.
    Desktop::openHook = [this](const QUrl& url) {
      opened << url;
      return true;
    };
    Module1::messageBoxHook = [this](const QString& text, int icon) { messages << qMakePair(text, icon); };
  }
  // The hooks hold a pointer to this fixture and are static, so they would outlive it and write
  // into destroyed lists if they were left set.
  void TearDown() override {
    Window1::programFolder.clear();
    Desktop::openHook = nullptr;
    Module1::messageBoxHook = nullptr;
  }
  Window1* open() {
    // The settings object is in place before the palette is first asked for, and its file lies in
    // the temporary folder, away from the user's own settings.
    Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
    Window1* palette = Window1::instance();
    palette->show();
    return palette;
  }
  // HTMLHelp stays empty: the palette looks for the folder and not for the page in it. An ASSERT
  // that fails here ends only this helper, not the test that called it.
  void makeEveryFile() {
    ASSERT_TRUE(QDir(folder.path()).mkdir("HTMLHelp"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Samples"));
    QFile pdf(folder.filePath("help.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  }
  // What the user reads when nothing opens: each names the place, so that
  // the user can open it by hand.
  QList<QPair<QString, int>> cannotOpenMessages() const {
    const QString tail = QStringLiteral(": no program on this system could open it. You can open it yourself: ");
    return {{"Unable to open the help page" + tail + folder.filePath("HTMLHelp/index.htm"), 2},
            {"Unable to open the help PDF" + tail + folder.filePath("help.pdf"), 2},
            {"Unable to open the samples folder" + tail + folder.filePath("Samples"), 2},
            {"Unable to open the web page" + tail + "https://voxtrope.example.org/3d-glasses.html", 2}};
  }
  // Openers that run side by side can report in any order, so both lists are sorted before they
  // are compared. The icon number leads each line, which makes a wrong icon differ as well as a
  // wrong text.
  static std::string sortedText(const QList<QPair<QString, int>>& messages) {
    QStringList lines;
    for (const auto& [text, icon] : messages) lines << QString::number(icon) + " " + text;
    lines.sort();
    return lines.join('\n').toStdString();
  }
  // A path relative to the temporary folder lets tests name fixed places. The index must be below
  // the size of the list, so callers assert the size first.
  QString openedFile(int index = 0) const {
    return QDir(folder.path()).relativeFilePath(opened.at(index).toLocalFile());
  }

  QTemporaryDir folder;
  QList<QUrl> opened;
  QList<QPair<QString, int>> messages;
};

}  // namespace

TEST_F(Help, EveryTopicHasItsPage) {
  // Entry 0 belongs to topic -1, the index page, so topic n is at n + 1: topic 8 reads pages[9],
  // rotate_canvas.htm. A new topic needs an entry here and a higher limit in the loop.
  const char* const pages[] = {"index.htm",
                               "3d_glasses.htm",     "3d_glasses.htm",     "emboss.htm",
                               "stereogram.htm",     "drop_shadow.htm",    "3d_glasses.htm",
                               "3d_shapes.htm",      "miscellaneous.htm",  "rotate_canvas.htm",
                               "3d_deform.htm",      "animated_flag.htm",  "3d_text.htm",
                               "black_and_white_cutout.htm", "gel_button.htm", "6_sided_3d_cube.htm",
                               "3d_glasses.htm"};
  for (int topic = -1; topic <= 15; ++topic)
    EXPECT_EQ(Window1::helpPageForTopic(topic), pages[topic + 1]) << topic;
}

TEST_F(Help, MenuOpensTheIndexPage) {
  ASSERT_TRUE(QDir(folder.path()).mkdir("HTMLHelp"));
  Window1* palette = open();
  palette->_mnuHelp_Action();
  // The menu asks for the index page by leaving -1 in HelpIndex, where the icon leaves the number
  // of an effect.
  EXPECT_EQ(Module1::HelpIndex, -1);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(openedFile(), "HTMLHelp/index.htm");
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Help, IconOpensThePageOfTheChosenEffect) {
  ASSERT_TRUE(QDir(folder.path()).mkdir("HTMLHelp"));
  Window1* palette = open();
  palette->BevelButton1->setMenuValue(2);  // 3D Glasses Depthmap
  palette->DoBevelButtonChange();
  // The press only has to be accepted; the page opens on release, wherever the pointer is by then.
  EXPECT_TRUE(palette->Canvas2_MouseDown(3, 3));
  palette->Canvas2_MouseUp(-40, 90);  // released outside the icon
  palette->BevelButton1->setMenuValue(9);  // Rotate Canvas
  palette->DoBevelButtonChange();
  palette->Canvas2_MouseDown(3, 3);
  palette->Canvas2_MouseUp(3, 3);
  // Two clicks, two pages: choosing an effect opens nothing by itself.
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(openedFile(0), "HTMLHelp/3d_glasses.htm");
  EXPECT_EQ(openedFile(1), "HTMLHelp/rotate_canvas.htm");
  EXPECT_EQ(Module1::HelpIndex, 8);
  palette->Canvas2_MouseEnter();
  EXPECT_EQ(palette->Canvas2->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Help, MissingFilesBesideTheProgramAreReported) {
  Window1* palette = open();
  palette->_mnuHelp_Action();
  // A release without a press before it is enough to reach the lookup, and gives the second of the
  // two equal messages.
  palette->Canvas2_MouseUp(0, 0);
  palette->_mnuOpenHelpPDF_Action();
  palette->_mnuShowSamplesFolder_Action();
  EXPECT_TRUE(opened.isEmpty());
  const QList<QPair<QString, int>> expected{{"Unable to find help files.", 1},
                                            {"Unable to find help files.", 1},
                                            {"Unable to find help PDF.", 2},
                                            {"Unable to find samples folder.", 2}};
  EXPECT_EQ(messages, expected);

  // Put back, they work again without a restart.
  QFile pdf(folder.filePath("help.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  ASSERT_TRUE(QDir(folder.path()).mkdir("Samples"));
  palette->_mnuOpenHelpPDF_Action();
  palette->_mnuShowSamplesFolder_Action();
  // The web page needs no file beside the program, so it adds no message about a missing one.
  palette->_mnuFind3D_Action();
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(openedFile(0), "help.pdf");
  EXPECT_EQ(openedFile(1), "Samples");
  EXPECT_EQ(opened.at(2).scheme(), "https");
}

TEST_F(Help, WhatTheSystemCannotOpenIsReported) {
  // With everything in place the lookup succeeds, so the messages must be about opening and not
  // about finding.
  makeEveryFile();
  Window1* palette = open();
  // No program to open anything is installed.
  Desktop::openHook = [](const QUrl&) { return false; };
  palette->_mnuHelp_Action();
  palette->_mnuOpenHelpPDF_Action();
  palette->_mnuShowSamplesFolder_Action();
  palette->_mnuFind3D_Action();
  EXPECT_EQ(messages, cannotOpenMessages());
}

// The system's opener, xdg-open, as a script alone on PATH: it notes what it
// is asked to open and ends with the status given. xdg-open ends with 3 when
// no program is registered for the type (no browser for HTML), or with 4
// when that program failed; Qt's own opener would take its start for
// success.
TEST_F(Help, TheOpenersAnswerIsHeard) {
  makeEveryFile();
  Window1* palette = open();
  // Without a hook, Desktop starts the real opener, which the script below stands in for.
  Desktop::openHook = nullptr;
  const QByteArray path = qgetenv("PATH");
  QTemporaryDir bin;
  const struct {
    const char* what;
    std::optional<int> exitStatus;  // none: no xdg-open on PATH
    bool reported;
  } cases[] = {
      {"no program for the type", 3, true},
      {"the program failed", 4, true},
      {"opened", 0, false},
      {"no xdg-open at all", std::nullopt, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // The script appends to its notes, so lines of the case before would be counted again, and a
    // script left over would spoil the case that has none.
    QFile::remove(bin.filePath("xdg-open"));
    QFile::remove(bin.filePath("asked"));
    if (each.exitStatus) {
      QFile opener(bin.filePath("xdg-open"));
      ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
      // Only %1 and %2 are filled in by arg(); the %s has no digit and reaches the shell as it is.
      // The shell is named by its full path and printf is normally built into it, so the script
      // runs with nothing else on PATH.
      opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >>'%1'\nexit %2\n")
                       .arg(bin.filePath("asked"))
                       .arg(*each.exitStatus)
                       .toUtf8());
      // Closing writes out the buffered text, and Linux refuses to run a file that is still open
      // for writing.
      opener.close();
      ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Nothing else to find: Qt's own search for a browser reads these too.
    qputenv("PATH", bin.path().toUtf8());
    // An unset variable comes back as a null array, unlike one set to an empty text, so it is put
    // back below only if it was there.
    const QByteArray browser = qgetenv("BROWSER");
    qunsetenv("BROWSER");
    messages.clear();
    palette->_mnuHelp_Action();
    palette->_mnuOpenHelpPDF_Action();
    palette->_mnuShowSamplesFolder_Action();
    palette->_mnuFind3D_Action();
    // The search for xdg-open must be over once the four commands return: a later one would use
    // the real PATH and could open real windows.
    qputenv("PATH", path);
    if (!browser.isNull()) qputenv("BROWSER", browser);
    // The exit status is known only when an opener ends, so the messages cannot be judged before
    // none is running.
    const bool ended = TestSupport::waitUntil([] { return Desktop::openersRunning() == 0; }, 30000);
    ASSERT_TRUE(ended);
    // Delivers what finished openers may still have queued, so that no message is missed by the
    // comparison.
    QCoreApplication::processEvents();
    if (each.exitStatus) {
      QFile asked(bin.filePath("asked"));
      ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
      // The openers run side by side: in any order.
      QStringList places;
      // Trimming drops the last newline, which would otherwise give an empty entry after the
      // split.
      for (const QByteArray& line : asked.readAll().trimmed().split('\n')) {
        const QUrl url = QUrl::fromEncoded(line);
        places << (url.isLocalFile() ? url.toLocalFile() : url.toString());
      }
      places.sort();
      QStringList expected{folder.filePath("HTMLHelp/index.htm"), folder.filePath("help.pdf"),
                           folder.filePath("Samples"), "https://voxtrope.example.org/3d-glasses.html"};
      expected.sort();
      EXPECT_EQ(places.join('\n').toStdString(), expected.join('\n').toStdString());
    }
    EXPECT_EQ(sortedText(messages), sortedText(each.reported ? cannotOpenMessages() : QList<QPair<QString, int>>{}));
  }
}

// Installed, the program is in <prefix>/bin and its help and samples in
// <prefix>/share/voxtrope; in a build tree they are beside it, which wins.
TEST_F(Help, InstalledProgramFindsItsFilesInTheShareFolder) {
  const QDir root(folder.path());
  ASSERT_TRUE(root.mkpath("usr/bin"));
  ASSERT_TRUE(root.mkpath("usr/share/voxtrope/HTMLHelp"));
  ASSERT_TRUE(root.mkpath("usr/share/voxtrope/Samples"));
  QFile pdf(root.filePath("usr/share/voxtrope/help.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  Window1* palette = open();
  // Set after the palette is open, which works because the folder is read at each command. From
  // usr/bin the lookup goes up one level and down into share/voxtrope.
  Window1::programFolder = root.filePath("usr/bin");
  palette->_mnuHelp_Action();
  palette->_mnuOpenHelpPDF_Action();
  palette->_mnuShowSamplesFolder_Action();
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(openedFile(0), "usr/share/voxtrope/HTMLHelp/index.htm");
  EXPECT_EQ(openedFile(1), "usr/share/voxtrope/help.pdf");
  EXPECT_EQ(openedFile(2), "usr/share/voxtrope/Samples");
  EXPECT_TRUE(messages.isEmpty());

  // Both places now hold an HTMLHelp folder, so the fourth URL shows which one is preferred.
  ASSERT_TRUE(root.mkpath("usr/bin/HTMLHelp"));
  palette->_mnuHelp_Action();
  ASSERT_EQ(opened.size(), 4);
  EXPECT_EQ(openedFile(3), "usr/bin/HTMLHelp/index.htm");
}
