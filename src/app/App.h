#pragma once
// App: the application object. run() starts the event loop, whose first
// event is Open() (settings folder, preferences, shared state, the hidden 3D
// window, the palette); when the loop ends the shared state is released.
//
// Exceptions that nothing caught while an event was handled end in
// UnhandledException(): a plain message box shows "Error: ", the
// exception's kind and where it was thrown, and the program runs on.

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "platform/InstanceChannel.h"

class EndSignals;
class QTimer;

class App : public QApplication {
  Q_OBJECT
public:
  App(int& argc, char** argv);
  ~App() override;

  // The application object; null when the running application is not an App.
  static App* instance();

  // Runs the program: Open() first, then the event loop until the palette
  // quits; then releases the shared state. Returns the exit code.
  // When the program already runs for this user and display, it is handed
  // request's file instead (or only shown) and run returns at once: 0 when
  // it took the request, 1 (with a message on standard error) when not.
  // Otherwise request's file opens after Open(), and files handed over by
  // later starts open as they come. SIGTERM, SIGINT and SIGHUP end the run
  // as Quit does, without questions (endOnSignal).
  int run(const CommandLine::Request& request = {});

  // A file given to the running program: the palette comes to the front
  // and the file opens (Window1::OpenGivenFile). While a modal dialog is
  // up (a message, the save prompt, a file dialog) it waits for its end.
  void openGivenFile(const QString& path);
  // Brings the palette to the front.
  void showPalette();

  // The start-up steps, in order.
  void Open();
  // Creates the settings folder and moves a stray "Voxtrope.ini" into it.
  void CheckINILocation();

  // Reports error, which nothing caught, and returns true: the program runs
  // on. Call it on the thread that caught the exception (the report reads
  // that thread's record of the throw); from another thread than the event
  // loop's the message box is shown later by the event loop.
  static bool UnhandledException(const std::exception_ptr& error);

  // Tests: when set, the report text goes here instead of a message box.
  static inline std::function<void(const QString& report)> reportHook;

  // Lets the event loop handle pending events (long loops of the 3D and
  // stereo code call it).
  static void DoEvents();

  // Drops the shared state of Module1 and deletes the undo and revert
  // temporary files.
  static void ReleaseSharedState();

  // The hidden 3D window made by Open(); null before.
  QWidget* hidden3DWindow() const { return hidden3DWindow_; }

  bool notify(QObject* receiver, QEvent* event) override;

private:
  void CreateHidden3DWindow();
  static void showReport(const QString& report);
  // The channel to later starts; false when this start handed its request
  // to a program that runs already (*exitCode is then its exit code).
  bool startChannel(const CommandLine::Request& request, int* exitCode);
  void openWaitingFiles();
  // A signal asked the program to end: every event loop ends, open
  // questions with it, and run() then ends the program as Quit does
  // (EndWithoutQuestions), outside of any of them.
  void endOnSignal(int signal);
  void endWithoutQuestions();

  QPointer<QWidget> hidden3DWindow_;
  std::unique_ptr<InstanceChannel> channel_;
  std::unique_ptr<EndSignals> endSignals_;
  bool endingOnSignal_ = false;
  QStringList waitingFiles_;    // given before Open() or during a modal dialog
  QTimer* waitingTimer_ = nullptr;
};
