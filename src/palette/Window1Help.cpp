// Help: the pages of the "HTMLHelp" folder, the help PDF, the samples folder
// (beside the program or where it is installed, DataFolder) and the web page
// on 3D glasses, each handed to the system to open.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/DataFolder.h"
#include "app/Module1.h"
#include "palette/Window1.h"
#include "platform/Desktop.h"

namespace {

const QString kFind3DGlassesPage = QStringLiteral("https://voxtrope.example.org/3d-glasses.html");

QString dataFolder() {
  return DataFolder::of(Window1::programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                         : Window1::programFolder);
}

// what names the thing for the message when the system cannot open it.
void launch(const QUrl& url, const QString& what) {
  Desktop::open(url, Window1::existing(), [url, what] {
    Module1::ShowMessageBox(Desktop::cannotOpenMessage(what, url), 2);
  });
}

}  // namespace

// The page of a help topic: -1 the index, else an effect code; the four
// effects for 3D glasses share one page.
QString Window1::helpPageForTopic(int topic) {
  static const char* const pages[16] = {
      "3d_glasses.htm",     "3d_glasses.htm",      "emboss.htm",
      "stereogram.htm",     "drop_shadow.htm",     "3d_glasses.htm",
      "3d_shapes.htm",      "miscellaneous.htm",   "rotate_canvas.htm",
      "3d_deform.htm",      "animated_flag.htm",   "3d_text.htm",
      "black_and_white_cutout.htm", "gel_button.htm", "6_sided_3d_cube.htm",
      "3d_glasses.htm"};
  if (topic < 0 || topic > 15) return "index.htm";
  return pages[topic];
}

void Window1::LaunchHelp() {
  const QDir helpFolder(dataFolder() + "/HTMLHelp");
  if (!helpFolder.exists()) {
    Module1::ShowMessageBox("Unable to find help files.", 1);
    return;
  }
  launch(QUrl::fromLocalFile(helpFolder.filePath(helpPageForTopic(Module1::HelpIndex))), "the help page");
}

void Window1::_mnuHelp_Action() {
  Module1::HelpIndex = -1;
  LaunchHelp();
}

bool Window1::Canvas2_MouseDown(int, int) { return true; }

// Released anywhere, even outside the icon: the page still opens.
void Window1::Canvas2_MouseUp(int, int) {
  Module1::HelpIndex = RadioIndex;
  LaunchHelp();
}

void Window1::Canvas2_MouseEnter() { Canvas2->setCursor(Qt::PointingHandCursor); }

void Window1::_mnuOpenHelpPDF_Action() {
  const QFileInfo pdf(dataFolder() + "/help.pdf");
  if (!pdf.exists()) {
    Module1::ShowMessageBox("Unable to find help PDF.", 2);
    return;
  }
  launch(QUrl::fromLocalFile(pdf.absoluteFilePath()), "the help PDF");
}

void Window1::_mnuShowSamplesFolder_Action() {
  const QFileInfo samples(dataFolder() + "/Samples");
  if (!samples.exists()) {
    Module1::ShowMessageBox("Unable to find samples folder.", 2);
    return;
  }
  launch(QUrl::fromLocalFile(samples.absoluteFilePath()), "the samples folder");
}

void Window1::_mnuFind3D_Action() { launch(QUrl(kFind3DGlassesPage), "the web page"); }
