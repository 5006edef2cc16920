#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>
#include <cstdio>

#include "app/AboutSettings.h"

namespace CommandLine {

namespace {

const QString kProgramName = QStringLiteral("voxtrope");

// What Qt's application objects read from the command line (QGuiApplication,
// QApplication and the X platform's documented options); true: takes a value.
struct QtOption {
  const char* name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},          {"qmljsdebugger", true},      {"qwindowgeometry", true},
    {"qwindowicon", true},     {"qwindowtitle", true},       {"reverse", false},
    {"session", true},         {"display", true},            {"geometry", true},
    {"style", true},           {"stylesheet", true},         {"widgetcount", false},
};

// A path as given, relative to the working folder, or a file:// URL as a
// desktop entry passes it; empty for a file:// URL of another machine.
QString absolutePath(const QString& argument, const QString& workingFolder) {
  if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    QUrl url(argument);
    if (url.isValid() && url.isLocalFile()) {
      if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) url.setHost(QString());
      // Qt gives another machine's file as "//host/path", which the file
      // system would read as the local "/host/path".
      if (!url.host().isEmpty()) return QString();
      return QDir::cleanPath(url.toLocalFile());
    }
  }
  return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
}

}  // namespace

Request parse(const QStringList& arguments, const QString& workingFolder) {
  QCommandLineParser parser;
  // Qt's own options are single-dash words (-platform, -display).
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral("Voxtrope, a picture tool: opens the picture or 3DMF model named."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the program's version."));
  parser.addOption(help);
  parser.addOption(version);
  for (const QtOption& qtOption : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qtOption.name), QString(),
                              qtOption.takesValue ? QStringLiteral("value") : QString());
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("A picture or a 3DMF model, as a path or a file:// URL. One file "
                                              "opens at a time."),
                               QStringLiteral("[file…]"));

  // The parser names the program by the application object's first
  // argument, or "<executable_name>" before there is one: the usage names
  // the command as it is installed.
  QString usage = parser.helpText();
  const QString usagePrefix = QStringLiteral("Usage: ");
  const qsizetype nameEnd = usage.indexOf(QLatin1String(" [options]"));
  if (usage.startsWith(usagePrefix) && nameEnd > 0)
    usage.replace(usagePrefix.size(), nameEnd - usagePrefix.size(), kProgramName);

  Request request;
  if (!parser.parse(arguments)) {
    request.exitStatus = 2;
    request.standardError = kProgramName + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n') + usage;
    return request;
  }
  if (parser.isSet(help)) {
    request.exitStatus = 0;
    request.standardOutput = usage;
    return request;
  }
  if (parser.isSet(version)) {
    request.exitStatus = 0;
    request.standardOutput = QStringLiteral("Voxtrope ") + AboutSettings::kShortVersion + QLatin1Char('\n');
    return request;
  }
  request.display = parser.value(QStringLiteral("display"));
  request.platform = parser.value(QStringLiteral("platform"));
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) {
    request.file = absolutePath(files.first(), workingFolder);
    if (request.file.isEmpty())
      request.standardError += kProgramName + QStringLiteral(": not a file of this computer: ") + files.first() +
                               QLatin1Char('\n');
  }
  for (qsizetype i = 1; i < files.size(); ++i)
    request.standardError += kProgramName + QStringLiteral(": one file opens at a time; not opened: ") + files[i] +
                             QLatin1Char('\n');
  return request;
}

QStringList arguments(int argc, char** argv) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
  return list;
}

void print(const Request& request) {
  if (!request.standardOutput.isEmpty()) {
    std::fputs(request.standardOutput.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
  }
  if (!request.standardError.isEmpty()) std::fputs(request.standardError.toLocal8Bit().constData(), stderr);
}

}  // namespace CommandLine
