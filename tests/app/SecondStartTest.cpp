// The program started while it already runs: it hands its file over before
// it builds its application object. The display these starts name has no X
// server, which an application object on X could not open: a start that
// built one would end in Qt's fatal error instead.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <climits>

#include "platform/InstanceChannel.h"
#include "support/TestSupport.h"

namespace {

const QString kDisplay = QStringLiteral(":vox-no-x-server");

struct HandOverCase {
  const char* name;
  QStringList arguments;
  int exitCode;
  QString opened;  // relative to the start's working folder; empty: none
  QString standardError;
};

}  // namespace

TEST(SecondStart, HandsItsFileOverBeforeItNeedsADisplay) {
  QTemporaryDir runtime;  // private, as $XDG_RUNTIME_DIR must be
  QTemporaryDir work;
  const std::optional<QString> name = InstanceChannel::nameFor(QStringLiteral("xcb"), kDisplay, QString());
  ASSERT_TRUE(name);
  InstanceChannel running(runtime.path(), *name);
  ASSERT_EQ(running.start(QString()), InstanceChannel::Start::Listening);
  QStringList opened;
  int shown = 0;
  QObject::connect(&running, &InstanceChannel::openAsked, [&](const QString& path) { opened << path; });
  QObject::connect(&running, &InstanceChannel::showAsked, [&] { ++shown; });

  // The limit is Linux's PATH_MAX, in bytes.
  const QString longest = QLatin1Char('/') + QString(PATH_MAX - 1, QLatin1Char('a'));
  const QString tooLong = longest + QLatin1Char('a');
  const HandOverCase cases[] = {
      {"a_file", {"a picture.png"}, 0, "a picture.png", ""},
      {"no_file", {}, 0, "", ""},
      {"longest_path", {longest}, 0, longest, ""},
      {"path_past_the_limit", {tooLong}, 1, "", "Voxtrope already runs and refused " + tooLong + "\n"},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    shown = 0;
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The platform is the program's own choice for an X display.
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
      environment.remove(QString::fromLatin1(variable));
    environment.insert("DISPLAY", kDisplay);
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("HOME", work.path());
    start.setProcessEnvironment(environment);
    start.setWorkingDirectory(work.path());
    QSignalSpy ended(&start, &QProcess::finished);
    start.start(QStringLiteral(VOX_PROGRAM), c.arguments);
    // The running channel answers on this event loop, which the wait turns.
    if (!ended.wait(60000)) {
      start.kill();
      start.waitForFinished();
      FAIL() << "the second start did not end";
    }
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), c.exitCode);
    EXPECT_EQ(QString::fromLocal8Bit(start.readAllStandardError()), c.standardError);
    // The start ends once its confirmation is sent; the program acts when it reads it.
    if (c.exitCode == 0) EXPECT_TRUE(TestSupport::waitUntil([&] { return shown == 1; }));
    EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{QDir::isAbsolutePath(c.opened) ? c.opened : work.filePath(c.opened)});
    EXPECT_EQ(shown, c.exitCode == 0 ? 1 : 0);
  }
}
