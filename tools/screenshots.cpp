// Pictures of the program's windows for looking at by eye, written as PNG
// into the folder given: the palette once per page with every group shown
// at its creation place (palette-page0.png ... palette-page6.png), and the
// picture window with a gel button over a grey ramp (gel-button.png).
// Offscreen the pictures are drawn by Qt alone; under a real display server
// (or /work/shared/tools/with-desktop) they show the window manager's style.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "effects/EffectChooser.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "platform/widgets/Fonts.h"

namespace {

constexpr int kGelButton = 13;

// Lets the windows lay out and paint for a while.
void settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

bool savePalettePages(Window1* palette, const QDir& folder) {
  palette->setHeight(930);
  for (QGroupBox* group : {palette->GroupBox1, palette->GroupBox2, palette->GroupBox3, palette->GroupBox4,
                           palette->GroupBox5, palette->GroupBox6, palette->GroupBox7, palette->GroupBox8,
                           palette->GroupBox9, palette->GroupBox10})
    group->show();
  palette->Canvas3->show();
  palette->show();
  bool saved = true;
  for (int page = 0; page < 7; ++page) {
    palette->PagePanel2->setValue(page);
    palette->PagePanel1->setValue(page % 5 + 1);
    settle(100);
    saved = palette->grab().save(folder.filePath(QString("palette-page%1.png").arg(page))) && saved;
  }
  return saved;
}

bool saveGelButton(Window1* palette, const QDir& folder) {
  // Fresh layout: the page-by-page pictures above showed every group.
  palette->setHeight(625);
  palette->setWidth(257);
  palette->setLeft(0);
  Picture ramp(360, 200);
  for (int y = 0; y < ramp.Height(); ++y)
    for (int x = 0; x < ramp.Width(); ++x) {
      const int level = 40 + (x + y) % 60;
      ramp.row(y)[x] = qRgb(level, level, level);
    }
  palette->CreateThisPicture(ramp);
  palette->BevelButton1->setMenuValue(*EffectChooser::rowForCode(kGelButton));
  palette->DoBevelButtonChange();
  Dialog1* view = Dialog1::existing();
  if (!view) return false;
  palette->Slider16->setValue(220);
  palette->Slider15->setValue(60);
  palette->Slider25->setValue(70);
  palette->Slider26->setValue(60);
  palette->EditField6->setText("Download");
  palette->PopupMenu5->setCurrentIndex(palette->PopupMenu5->findText("24"));
  view->raise();
  settle(300);
  view->Refresh();
  settle(300);
  return view->grab().save(folder.filePath("gel-button.png"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshots <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
    return 1;
  }
  Widgets::loadInterfaceFonts(QStringLiteral(":/fonts"));
  // Preferences in a folder of their own, so the user's stay untouched.
  QTemporaryDir settings;
  Module1::myINI = new iniClass(settings.filePath("Voxtrope.ini"));
  Module1::Optimize = 1;
  Module1::SetSelectionColors();
  Module1::messageBoxHook = [](const QString& message, int) {
    std::fprintf(stderr, "message: %s\n", qPrintable(message));
  };
  Window1* palette = Window1::instance();
  const bool saved = savePalettePages(palette, folder) && saveGelButton(palette, folder);
  if (!saved) std::fprintf(stderr, "a picture could not be written into %s\n", argv[1]);
  return saved ? 0 : 1;
}
