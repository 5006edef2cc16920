#pragma once
// The command line: `voxtrope [options] [file…]`. It is read before the
// application object exists, so that --help, --version and a wrong option
// answer without a display and before any window opens.
//
// The options that Qt's application objects take for themselves (-platform,
// -display, -style, -session, ...) are known here too, hidden from the
// usage: the application object consumes them later. -display and
// -platform are kept: they name the display and the window system the
// program runs on.

#include <QString>
#include <QStringList>
#include <optional>

namespace CommandLine {

struct Request {
  // Set when the program ends at once with this status: after --help or
  // --version (0) or a wrong option (2, the usage on standard error).
  std::optional<int> exitStatus;
  QString standardOutput;
  QString standardError;  // the usage after a wrong option; the files that do not open
  // The file to open, absolute (a file:// URL made a path); empty for none.
  // The program holds one document, so only the first file named opens.
  QString file;
  QString display;   // the value of -display, empty when not given
  QString platform;  // the value of -platform, empty when not given
};

// Reads arguments (the program's name first, as in argv); relative paths
// are taken from workingFolder.
Request parse(const QStringList& arguments, const QString& workingFolder);

// argv as Qt's application object decodes it.
QStringList arguments(int argc, char** argv);

// Prints what request has for the two streams.
void print(const Request& request);

}  // namespace CommandLine
