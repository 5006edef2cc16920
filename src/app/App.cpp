#include "app/App.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <numbers>

#include "app/AboutSettings.h"
#include "app/ExceptionReport.h"
#include "app/Module1.h"
#include "app/Resources.h"
#include "app/SecondStart.h"
#include "app/Startup.h"
#include "app/iniClass.h"
#include "palette/Window1.h"
#include "platform/EndSignals.h"
#include "platform/ScratchFolder.h"
#include "platform/widgets/Fonts.h"
#include "shapes3d/frm3DBugWorkaround.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(Startup::kFolderName);
  setApplicationVersion(AboutSettings::kShortVersion);
  // The installed desktop entry's name (packaging/): task bars match the
  // windows to the entry by it, and every window shows the entry's icon.
  setDesktopFileName(QStringLiteral("io.github.voxtrope.Voxtrope"));
  setWindowIcon(Resources::applicationIcon());
  // Before any window: the layouts are measured for these faces.
  if (!Widgets::loadInterfaceFonts(QStringLiteral(":/fonts")))
    qWarning("The interface font is missing from the program's resources; DejaVu Sans stands in");
  // The first stack capture loads the unwinder; do it now rather than
  // inside the first throw.
  ExceptionReport::currentStack();
}

App::~App() { delete hidden3DWindow_.data(); }

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

int App::run(const CommandLine::Request& request) {
  // Before the channel: from its socket on, there is something to remove.
  endingOnSignal_ = false;
  endSignals_ = std::make_unique<EndSignals>();
  connect(endSignals_.get(), &EndSignals::endAsked, this, &App::endOnSignal);
  int handedOverExit = 0;
  if (!startChannel(request, &handedOverExit)) {
    endSignals_.reset();
    return handedOverExit;
  }
  QTimer::singleShot(0, this, [this, file = request.file] {
    Open();
    if (!file.isEmpty()) waitingFiles_.prepend(file);
    openWaitingFiles();
  });
  const int exitCode = exec();
  if (endingOnSignal_) endWithoutQuestions();
  // A further signal from here on finds nothing to do but end.
  endSignals_.reset();
  // Later starts find no program from here on (and start one of their own).
  channel_.reset();
  ReleaseSharedState();
  return exitCode;
}

void App::endOnSignal(int) {
  if (endingOnSignal_) return;
  endingOnSignal_ = true;
  // exit(), not quit(): Qt's quit first asks every window to close, and the
  // picture window would ask its question.
  exit(0);
}

void App::endWithoutQuestions() {
  // Only an open palette has settings to write and a document to close.
  if (Window1* palette = Window1::existing(); palette && palette->isVisible()) palette->EndWithoutQuestions();
}

bool App::startChannel(const CommandLine::Request& request, int* exitCode) {
  const std::optional<QString> name = SecondStart::channelName(request, platformName());
  if (!name) return true;
  channel_ = std::make_unique<InstanceChannel>(InstanceChannel::defaultFolder(), *name);
  // Temporary files of a program of the user's that was killed are removed
  // by the next start, once no program of the user's runs.
  const InstanceChannel::Start answer = channel_->start(request.file, [] { ScratchFolder::removeLeftovers(); });
  switch (answer) {
    case InstanceChannel::Start::Listening:
      connect(channel_.get(), &InstanceChannel::showAsked, this, &App::showPalette);
      connect(channel_.get(), &InstanceChannel::openAsked, this, &App::openGivenFile);
      connect(channel_.get(), &InstanceChannel::peerRefused, this,
              [](const QString& why) { qWarning("A message to the running program was refused: %s", qPrintable(why)); });
      return true;
    case InstanceChannel::Start::NoChannel:
      qWarning("No channel to later starts of Voxtrope: each will run on its own");
      channel_.reset();
      return true;
    default:
      // A program started since this start looked (SecondStart::handOver).
      *exitCode = SecondStart::endAfter(answer, request.file);
      return false;
  }
}

// Open() ends by showing the palette: from then on it takes files.
static bool paletteOpen() {
  const Window1* palette = Window1::existing();
  return palette && palette->isVisible();
}

void App::showPalette() {
  if (!paletteOpen()) return;
  Window1* palette = Window1::instance();
  palette->setWindowState(palette->windowState() & ~Qt::WindowMinimized);
  palette->show();
  palette->raise();
  palette->activateWindow();
}

void App::openGivenFile(const QString& path) {
  waitingFiles_.append(path);
  openWaitingFiles();
}

void App::openWaitingFiles() {
  if (!paletteOpen() || waitingFiles_.isEmpty()) return;
  // A file handed over while a modal dialog asks something (the save
  // prompt among them) waits: opening it would close the document under
  // the question.
  if (activeModalWidget()) {
    if (!waitingTimer_) {
      waitingTimer_ = new QTimer(this);
      waitingTimer_->setInterval(200);
      connect(waitingTimer_, &QTimer::timeout, this, &App::openWaitingFiles);
    }
    waitingTimer_->start();
    return;
  }
  if (waitingTimer_) waitingTimer_->stop();
  showPalette();
  while (!waitingFiles_.isEmpty()) Window1::instance()->OpenGivenFile(waitingFiles_.takeFirst());
}

void App::Open() {
  modINICheck::CheckINILocation(Startup::kFolderName);
  CheckINILocation();

  delete Module1::myINI;
  Module1::myINI = new iniClass(Startup::preferencesFile());

  Module1::SetSelectionColors();

  if (PictureRef help = Resources::helppic()) {
    help->Transparent = 1;
  } else {
    // A missing icon is no reason to stop the start-up.
    Module1::ShowMessageBox(QStringLiteral("The help icon is missing from the program's resources."), 1);
  }

  Module1::pie = std::numbers::pi;

  CreateHidden3DWindow();

  Window1::instance()->show();
}

void App::CheckINILocation() { Startup::CheckINILocation(); }

// ---- The hidden 3D window ------------------------------------------------
// The 3D layer keeps one 3D view alive, unseen, for the whole run; this is
// the one place that makes it.
void App::CreateHidden3DWindow() {
  if (hidden3DWindow_) return;
  hidden3DWindow_ = frm3DBugWorkaround::instance();
  hidden3DWindow_->setVisible(false);
}

bool App::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    UnhandledException(std::current_exception());
    return false;
  }
}

bool App::UnhandledException(const std::exception_ptr& error) {
  QString report = QStringLiteral("Error: ");
  // The report must not fail itself: whatever goes wrong while it is built,
  // what was built so far is shown.
  try {
    report = ExceptionReport::text(ExceptionReport::describe(error));
  } catch (...) {
  }
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) {
    showReport(report);
  } else {
    QMetaObject::invokeMethod(application, [report] { showReport(report); }, Qt::QueuedConnection);
  }
  return true;
}

void App::showReport(const QString& report) {
  if (reportHook) {
    reportHook(report);
    return;
  }
  // A failure that repeats while its report is up (a paint event, a timer)
  // would otherwise stack one box on another without end.
  static bool showing = false;
  if (showing) {
    qWarning("%s", qPrintable(report));
    return;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qWarning("%s", qPrintable(report));
    return;
  }
  showing = true;
  QMessageBox box(QMessageBox::NoIcon, applicationName(), report, QMessageBox::Ok);
  box.exec();
  showing = false;
}

void App::DoEvents() { QCoreApplication::processEvents(); }

void App::ReleaseSharedState() {
  delete Module1::myINI;
  Module1::myINI = nullptr;
  Module1::g2Full = Picture();
  Module1::globalPicture = Picture();
  Module1::Stored3DMF.clear();
  Module1::mySelectionColors.clear();
  Module1::DeleteTemporaryFiles();
  Module1::KeepPict = Picture();
  Module1::OriginalPicture = Picture();
  Module1::g15Full = Picture();
}
