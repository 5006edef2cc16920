#include <QDir>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/SecondStart.h"
#include "platform/DisplayPlatform.h"

int main(int argc, char** argv) {
  // Before the application object: --help, --version and a wrong option
  // need no display and open no window.
  const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv), QDir::currentPath());
  CommandLine::print(request);
  if (request.exitStatus) return *request.exitStatus;
  // The program already runs for this user and display: it takes the file,
  // and this start ends before it maps any window system.
  if (const std::optional<int> status = SecondStart::handOver(request)) return *status;

  DisplayPlatform::chooseBeforeApplication();
  App application(argc, argv);
  DisplayPlatform::forgetChoice();
  return application.run(request);
}
