#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace Desktop {

namespace {

// The openers still running. An opener may run as long as the program it
// started (xdg-open waits for a browser it starts itself), and a QProcess
// deleted while its process runs kills it: the browser would close with the
// program. So an opener is deleted only once it has ended, and one still
// running when the program quits is left to run on.
QSet<QProcess*>& running() {
  static auto* openers = new QSet<QProcess*>;
  return *openers;
}

}  // namespace

void open(const QUrl& url, QObject* context, std::function<void()> failed) {
  if (openHook) {
    if (!openHook(url)) failed();
    return;
  }
  // Qt's own opener (QDesktopServices) starts xdg-open and forgets it: it
  // says yes as soon as xdg-open starts, even when xdg-open then finds no
  // program for the page and gives up. Started here, its exit status is
  // seen.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    // No xdg-utils: Qt looks for a browser of its own ($BROWSER, the usual ones).
    if (!QDesktopServices::openUrl(url)) failed();
    return;
  }
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({QString::fromLatin1(url.toEncoded())});
  // Nothing to read from it, and a browser's chatter goes where ours does.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  const QPointer<QObject> asker(context);
  const auto ended = [process, asker, failed](bool ok) {
    running().remove(process);
    process->deleteLater();
    if (!ok && asker) failed();
  };
  QObject::connect(process, &QProcess::errorOccurred, process, [process, ended](QProcess::ProcessError error) {
    // Other errors come with finished() as well.
    if (error == QProcess::FailedToStart) ended(false);
  });
  QObject::connect(process, &QProcess::finished, process, [ended](int exitCode, QProcess::ExitStatus status) {
    ended(status == QProcess::NormalExit && exitCode == 0);
  });
  running().insert(process);
  process->start();
}

int openersRunning() { return int(running().size()); }

QString cannotOpenMessage(const QString& what, const QUrl& url) {
  const QString place = url.isLocalFile() ? url.toLocalFile() : url.toString();
  return QStringLiteral("Unable to open ") + what + QStringLiteral(": no program on this system could open it. ") +
         QStringLiteral("You can open it yourself: ") + place;
}

}  // namespace Desktop
