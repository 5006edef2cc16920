/*
 * Feeds argument lists to CommandLine::parse and checks the Request it returns: the file to open,
 * the display and platform taken from Qt's options, the texts for standard output and standard
 * error, and the exit status. An empty exitStatus means the program goes on to start; a value
 * means it ends with that status, and then no file is handed on. The cases run from plain paths
 * and file URLs through several files at once to help, version and wrong options.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// The folder that relative paths are resolved against. Nothing here creates it or the files named
// below, so parse has to return a path without needing the file to exist.
const QString kWorking = QStringLiteral("/home/user/pictures");

// Puts the program's name in front, since parse expects the list as main receives it, with the
// first entry not an argument.
CommandLine::Request parse(const QStringList& arguments) {
  return CommandLine::parse(QStringList{QStringLiteral("voxtrope")} + arguments, kWorking);
}

struct FileCase {
  const char* name;
  QStringList arguments;
  QString file;
  QString display;
  // Has a default so that rows without a -platform option can leave it out; empty then means that
  // none was given.
  QString platform = {};
};

}  // namespace

TEST(CommandLine, FileToOpen) {
  // In the qt_options row, fusion and xcb are swallowed as values of the options before them,
  // while -reverse takes no value, so d.jpg after it is the file. In relative_up, the path joined
  // to the working folder is also cleaned: pictures/../shots/./a.jpg becomes shots/a.jpg.
  const FileCase cases[] = {
      {"none", {}, "", ""},
      {"relative", {"photo.png"}, "/home/user/pictures/photo.png", ""},
      {"relative_up", {"../shots/./a.jpg"}, "/home/user/shots/a.jpg", ""},
      {"absolute", {"/tmp/b.gif"}, "/tmp/b.gif", ""},
      {"file_url", {"file:///tmp/with%20space.bmp"}, "/tmp/with space.bmp", ""},
      {"file_url_localhost", {"file://localhost/tmp/c.pic"}, "/tmp/c.pic", ""},
      // Only a file:// URL is one; anything else is a path.
      {"colon_in_name", {"http:odd.png"}, "/home/user/pictures/http:odd.png", ""},
      {"dash_after_double_dash", {"--", "-dash.png"}, "/home/user/pictures/-dash.png", ""},
      // Qt's own options are taken and their values are no files.
      {"qt_options",
       {"-display", ":7", "-style", "fusion", "-platform", "xcb", "-reverse", "d.jpg"},
       "/home/user/pictures/d.jpg",
       ":7",
       "xcb"},
      {"qt_option_with_equals", {"--session=abc", "e.jpg"}, "/home/user/pictures/e.jpg", ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine::Request request = parse(c.arguments);
    EXPECT_FALSE(request.exitStatus.has_value());
    EXPECT_EQ(request.file, c.file);
    EXPECT_EQ(request.display, c.display);
    EXPECT_EQ(request.platform, c.platform);
    EXPECT_TRUE(request.standardOutput.isEmpty());
    EXPECT_TRUE(request.standardError.isEmpty()) << request.standardError.toStdString();
  }
}

// A file manager hands files over as file:// URLs whose path is the file
// name's UTF-8 bytes, each byte outside the unreserved set and "/" written
// as %XX (RFC 3986, RFC 8089). The names below are worked out by hand.
TEST(CommandLine, FileURLsAsFileManagersEscapeThem) {
  // A plus sign stays a plus whether it is escaped or bare, unlike in web form data, where it
  // would mean a space. Escapes are bytes, not characters: %C3%A9 is two bytes forming one é, and
  // %F0%9F%93%B7 is four bytes forming one character, so the bytes must be put together before
  // they are read as UTF-8.
  const struct {
    const char* url;
    const char* file;
  } cases[] = {
      {"file:///tmp/100%25.png", "/tmp/100%.png"},
      {"file:///tmp/%2541.png", "/tmp/%41.png"},  // decoded once, not twice
      {"file:///tmp/with%20space.bmp", "/tmp/with space.bmp"},
      {"file:///tmp/take%231.png", "/tmp/take#1.png"},
      {"file:///tmp/why%3F.png", "/tmp/why?.png"},
      {"file:///tmp/a%2Bb%26c%3Bd%3De%2Cf.png", "/tmp/a+b&c;d=e,f.png"},
      {"file:///tmp/a+b&c;d=e,f.png", "/tmp/a+b&c;d=e,f.png"},
      {"file:///tmp/%5Bdraft%5D%20%7Bv2%7D.png", "/tmp/[draft] {v2}.png"},
      {"file:///tmp/it%27s%20%22here%22.png", "/tmp/it's \"here\".png"},
      {"file:///tmp/50%25%20off%21%40home.png", "/tmp/50% off!@home.png"},
      {"file:///tmp/back%5Cslash%60tick%5E.png", "/tmp/back\\slash`tick^.png"},
      {"file:///tmp/%C3%A9t%C3%A9.png", "/tmp/\u00e9t\u00e9.png"},
      {"file:///tmp/%E5%86%99%E7%9C%9F/%F0%9F%93%B7.png", "/tmp/\u5199\u771f/\U0001F4F7.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const CommandLine::Request request = parse({QString::fromUtf8(c.url)});
    EXPECT_FALSE(request.exitStatus.has_value());
    EXPECT_EQ(request.file, QString::fromUtf8(c.file));
  }
}

// Of the hosts tried in these tests, localhost counts as this computer and server does not. The
// refusal is only a message: exitStatus stays empty, so the program still starts, without a file.
TEST(CommandLine, AnotherMachinesFileURLOpensNothing) {
  // Read as a path, it would be the local file /server/share/a.png.
  const CommandLine::Request request = parse({"file://server/share/a.png"});
  EXPECT_FALSE(request.exitStatus.has_value());
  EXPECT_TRUE(request.file.isEmpty());
  EXPECT_EQ(request.standardError, "voxtrope: not a file of this computer: file://server/share/a.png\n");
}

TEST(CommandLine, SeveralFilesOpenTheFirstAndNameTheOthers) {
  const CommandLine::Request request = parse({"a.png", "file:///tmp/b.png", "c.3dmf"});
  EXPECT_FALSE(request.exitStatus.has_value());
  EXPECT_EQ(request.file, "/home/user/pictures/a.png");
  // The files left over are named as they were typed, neither decoded nor made absolute, one line
  // each and in their order on the command line.
  EXPECT_EQ(request.standardError, "voxtrope: one file opens at a time; not opened: file:///tmp/b.png\n"
                                   "voxtrope: one file opens at a time; not opened: c.3dmf\n");
}

TEST(CommandLine, HelpAndVersionEndTheProgram) {
  for (const char* option : {"--version", "-v"}) {
    SCOPED_TRACE(option);
    // The file after the option is dropped, because the program ends before it could open
    // anything.
    const CommandLine::Request request = parse({option, "a.png"});
    EXPECT_EQ(request.exitStatus, 0);
    EXPECT_EQ(request.standardOutput, "Voxtrope " VOX_VERSION "\n");
    // Pins the number itself, where the line above follows VOX_VERSION. A new version therefore
    // needs this line changed too.
    EXPECT_EQ(request.standardOutput, "Voxtrope 1.0.0\n");
    EXPECT_TRUE(request.file.isEmpty());
  }
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const CommandLine::Request request = parse({option});
    EXPECT_EQ(request.exitStatus, 0);
    EXPECT_TRUE(request.standardOutput.startsWith("Usage: voxtrope [options] [file…]\n"))
        << request.standardOutput.toStdString();
    EXPECT_TRUE(request.standardOutput.contains("--version"));
    // Qt's options stay out of the usage.
    EXPECT_FALSE(request.standardOutput.contains("platform"));
    EXPECT_TRUE(request.standardError.isEmpty());
  }
}

// Unknown options are named without their dashes, but a missing value names the option as typed.
// The last case shows that a valid file given before the mistake is dropped as well.
TEST(CommandLine, WrongOptionGivesTheUsageOnStandardErrorAndStatusTwo) {
  const struct {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{"--bogus", "a.png"}, "voxtrope: Unknown option 'bogus'.\n"},
      {{"-x"}, "voxtrope: Unknown option 'x'.\n"},
      {{"a.png", "-display"}, "voxtrope: Missing value after '-display'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const CommandLine::Request request = parse(c.arguments);
    EXPECT_EQ(request.exitStatus, 2);
    EXPECT_TRUE(request.standardOutput.isEmpty());
    // The reason comes first and the usage follows directly on the next line, all on standard
    // error, so that output piped to another program stays empty.
    EXPECT_TRUE(request.standardError.startsWith(QString::fromUtf8(c.error) + "Usage: voxtrope [options] [file…]\n"))
        << request.standardError.toStdString();
    EXPECT_TRUE(request.file.isEmpty());
  }
}
