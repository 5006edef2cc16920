// The stereogram page: the background kind (Random Static or Tiled
// Texture), the two dot colours, the tile well (a dropped or opened picture,
// or a tile from the Colors window), the depth range kept at least 4 apart,
// and "New Text Picture", a quick depth picture for a hidden word.
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/FileDialogs.h"
#include "platform/PictureFiles.h"
#include "platform/widgets/ColorRectangle.h"
#include "stereo/PatternTile.h"
#include "stereo/StereogramGenerator.h"
#include "stereo/frmStereoColor.h"

namespace {

// The far end stays at least this far behind the near end.
constexpr int kMinimumGap = 4;

}  // namespace

void Window1::bindStereogramPageHandlers() {
  connect(btnNewTextPicture, &QPushButton::clicked, this, &Window1::btnNewTextPicture_Action);
  connect(btnNewTextPicture1, &QPushButton::clicked, this, &Window1::btnNewTextPicture1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &Window1::PushButton2_Action);
  connect(BevelButtonRS, &Widgets::BevelButton::Action, this, &Window1::BevelButtonRS_Action);
  connect(BevelButtonTT, &Widgets::BevelButton::Action, this, &Window1::BevelButtonTT_Action);
  connect(BevelButton5, &Widgets::BevelButton::Action, this, &Window1::BevelButton5_Action);
  connect(Slider27, &QSlider::valueChanged, this, &Window1::Slider27_ValueChanged);
  connect(Slider28, &QSlider::valueChanged, this, &Window1::Slider28_ValueChanged);
  Rectangle2->onMouseDown = [this](int x, int y) { return Rectangle2_MouseDown(x, y); };
  Rectangle3->onMouseDown = [this](int x, int y) { return Rectangle3_MouseDown(x, y); };
  Canvas1->onPaint = [this](QPainter& graphics) { Canvas1_Paint(graphics); };
  Canvas1->onDropObject = [this](const QString& path) { Canvas1_DropObject(path); };
  Canvas1_Open();
}

void Window1::Canvas1_Open() { Canvas1->AcceptFileDrop(PictureFiles::hasPictureExtension); }

void Window1::btnNewTextPicture_Action() {
  newPictureFlag = true;
  CreateNewPicture();
}

void Window1::btnNewTextPicture1_Action() {
  Slider27->setValue(8);
  Slider28->setValue(14);
}

void Window1::Slider27_ValueChanged() {
  if (Slider28->value() - Slider27->value() < kMinimumGap) Slider28->setValue(Slider27->value() + kMinimumGap);
}

void Window1::Slider28_ValueChanged() {
  if (Slider28->value() - Slider27->value() < kMinimumGap) Slider27->setValue(Slider28->value() - kMinimumGap);
}

void Window1::BevelButtonRS_Action() {
  BevelButtonTT->setValue(false);
  PushButton2->setEnabled(false);
  Canvas1->setEnabled(false);
}

void Window1::BevelButtonTT_Action() {
  BevelButtonRS->setValue(false);
  PushButton2->setEnabled(true);
  Canvas1->setEnabled(true);
}

void Window1::BevelButton5_Action() {
  // OK, the Colors window's only way out, has put its tile in tileCanvas.
  frmStereoColor::instance()->ShowModal();
  BevelButtonRS->setValue(false);
  BevelButtonTT->setValue(true);
  PushButton2->setEnabled(true);
  Canvas1->setEnabled(true);
  Canvas1->update();
}

bool Window1::Rectangle2_MouseDown(int, int) {
  chooseDotColour(Rectangle2);
  return false;
}

bool Window1::Rectangle3_MouseDown(int, int) {
  chooseDotColour(Rectangle3);
  return false;
}

// The dot colours matter only to Random Static: while the tile is chosen a
// click does nothing.
void Window1::chooseDotColour(Widgets::ColorRectangle* swatch) {
  if (!BevelButtonRS->Value()) return;
  const QColor start = swatch->FillColor();
  const std::optional<QColor> chosen = Widgets::askForColour(this, start, "Select a Color", colorDialogHook);
  swatch->setFillColor(chosen.value_or(start));
}

void Window1::Canvas1_Paint(QPainter& graphics) {
  if (tileCanvas->isNull()) return;
  graphics.drawImage(QRect(0, 0, PatternTile::kSide, PatternTile::kSide), tileCanvas->image());
}

// A file that is no picture the program reads changes nothing, without a
// message: the well simply keeps its tile.
bool Window1::loadTilePicture(const QString& path) {
  QString error;
  const Picture picture = PictureFiles::open(path, &error);
  if (picture.isNull()) return false;
  const Picture tile = PatternTile::wellTile(picture);
  if (tile.isNull()) return false;
  tileCanvas = tile;
  return true;
}

void Window1::Canvas1_DropObject(const QString& path) {
  // Drops count only while the tile is chosen ("Open Picture" enabled).
  if (!PushButton2->isEnabled()) return;
  loadTilePicture(path);
  Canvas1->update();
}

void Window1::PushButton2_Action() {
  const QString path =
      DocumentDialogs::askForFileToOpen(this, "Open Picture", PictureFiles::openDialogFilter(), chooseTileFile);
  if (path.isEmpty()) return;
  if (loadTilePicture(path)) Canvas1->update();
}

StereogramSettings Window1::stereogramSettings() const {
  StereogramSettings settings;
  settings.minDistance = Slider27->value();
  settings.maxDistance = Slider28->value();
  settings.randomStatic = BevelButtonRS->Value();
  settings.dotColour1 = Rectangle2->FillColor().rgb() & 0xffffffu;
  settings.dotColour2 = Rectangle3->FillColor().rgb() & 0xffffffu;
  settings.tile = tileCanvas;
  return settings;
}

std::function<bool(const Picture& depth, Picture& work, const QRect& box, const EffectRun& run)>
Window1::stereogramBranch() const {
  return [settings = stereogramSettings()](const Picture& depth, Picture& work, const QRect& box, const EffectRun& run) {
    if (makeStereogram(settings, depth, work, box, run) != StereogramEnding::BuffersFailed) return true;
    Module1::ShowMessageBox("Error creating buffers!", 2);
    return false;
  };
}
