// The second pictures of two anaglyph effects: the other eye's frame of
// "3D Glasses - 2 Frame" and the grey-level depth map of "3D Glasses
// Depthmap". Each is kept twice: at full size for the conversion
// (Module1::g2Full, g15Full) and as a thumbnail for the preview
// (g2Canvas, g15Canvas); a set thumbnail means loaded. Clear drops only the
// thumbnail, so the Convert button's rule sees the picture as gone. Also the
// value labels of the offset and depth sliders.
#include <QFileInfo>
#include <QPainter>
#include <QSlider>

#include "app/Module1.h"
#include "dialogs/frmPictDisplay.h"
#include "palette/Window1.h"
#include "picture/FileDialogs.h"
#include "platform/PictureFiles.h"
#include "stereo/FolderBatch.h"

namespace {

constexpr int kThumbnailSide = 72;

// Asks for a picture file and reads it. Null when the dialog is cancelled
// or the file holds no picture the program reads (then with a message).
Picture chooseAndRead(Window1* palette, const QString& title) {
  const QString path = DocumentDialogs::askForFileToOpen(palette, title, PictureFiles::openDialogFilter(),
                                                         Window1::chooseSecondPictureFile);
  if (path.isEmpty()) return Picture();
  QString error;
  Picture picture = PictureFiles::open(path, &error);
  if (picture.isNull()) Module1::ShowMessageBox(error, 2);
  return picture;
}

// Each side clamped to 72 on its own: the aspect ratio is not kept.
Picture thumbnailOf(const Picture& full) {
  Picture thumbnail(std::min(full.Width(), kThumbnailSide), std::min(full.Height(), kThumbnailSide));
  if (!thumbnail.isNull()) thumbnail.drawPicture(full, thumbnail.rect(), full.rect());
  return thumbnail;
}

// The preview always fills its square, stretching a smaller thumbnail.
void paintThumbnail(QPainter& graphics, const Picture& thumbnail) {
  if (thumbnail.isNull()) return;
  graphics.drawImage(QRect(0, 0, kThumbnailSide, kThumbnailSide), thumbnail.image());
}

void showFullSize(const Picture& full) {
  Module1::globalPicture = full.copy();
  frmPictDisplay* window = frmPictDisplay::instance();
  window->show();
  window->raise();
  window->pictUpdate();
}

void closeDisplay() {
  if (frmPictDisplay* window = frmPictDisplay::existing()) window->Close();
}

void showValue(Widgets::StaticText* label, const QSlider* slider) { label->setText(QString::number(slider->value())); }

}  // namespace

void Window1::bindSecondPictureHandlers() {
  connect(PushButton5, &QPushButton::clicked, this, &Window1::PushButton5_Action);
  connect(PushButton6, &QPushButton::clicked, this, &Window1::PushButton6_Action);
  connect(PushButton31, &QPushButton::clicked, this, &Window1::PushButton31_Action);
  G2Preview->onPaint = [this](QPainter& graphics) { G2Preview_Paint(graphics); };
  G2Preview->onMouseDown = [this](int x, int y) { return G2Preview_MouseDown(x, y); };
  StaticText13->onMouseDown = [this](int x, int y) { return StaticText13_MouseDown(x, y); };
  connect(PushButton29, &QPushButton::clicked, this, &Window1::PushButton29_Action);
  connect(PushButton30, &QPushButton::clicked, this, &Window1::PushButton30_Action);
  G15Preview->onPaint = [this](QPainter& graphics) { G15Preview_Paint(graphics); };
  G15Preview->onMouseDown = [this](int x, int y) { return G15Preview_MouseDown(x, y); };
  StaticText66->onMouseDown = [this](int x, int y) { return StaticText66_MouseDown(x, y); };
  connect(Slider1, &QSlider::valueChanged, this, &Window1::Slider1_ValueChanged);
  connect(Slider2, &QSlider::valueChanged, this, &Window1::Slider2_ValueChanged);
  connect(Slider29, &QSlider::valueChanged, this, &Window1::Slider29_ValueChanged);
}

void Window1::PushButton5_Action() {
  if (OPict.isNull()) {
    Module1::ShowMessageBox("You must open the first frame before loading the second frame.", 0);
    return;
  }
  const Picture frame = chooseAndRead(this, "Load Second Frame");
  if (frame.isNull()) return;
  // The conversion reads both frames at the same coordinates.
  if (frame.Width() != OPict.Width() || frame.Height() != OPict.Height()) {
    Module1::ShowMessageBox("The two frames must be the same size.", 0);
    return;
  }
  setSecondFrame(frame);
}

void Window1::setSecondFrame(const Picture& frame) {
  g2Canvas = thumbnailOf(frame);
  G2Preview->update();
  Module1::g2Full = frame;
  PushButton6->setEnabled(!g2Canvas->isNull());
  StaticText13->setEnabled(!g2Canvas->isNull());
}

void Window1::PushButton31_Action() {
  // Any file of the folder names the folder.
  const QString chosen =
      DocumentDialogs::askForFileToOpen(this, "Choose a frame of the folder", QString(), chooseBatchFile);
  if (chosen.isEmpty()) return;
  FolderBatch::start(*this, QFileInfo(chosen).absolutePath());
}

void Window1::PushButton6_Action() {
  g2Canvas = Picture();
  G2Preview->update();
  PushButton6->setEnabled(false);
  StaticText13->setEnabled(false);
  closeDisplay();
}

void Window1::G2Preview_Paint(QPainter& graphics) { paintThumbnail(graphics, g2Canvas); }

bool Window1::G2Preview_MouseDown(int, int) {
  if (PushButton6->isEnabled() && !Module1::g2Full.isNull()) showFullSize(Module1::g2Full);
  return false;
}

bool Window1::StaticText13_MouseDown(int x, int y) { return G2Preview_MouseDown(x, y); }

void Window1::PushButton29_Action() {
  if (OPict.isNull()) {
    Module1::ShowMessageBox("You must open a picture before loading the depth map.", 0);
    return;
  }
  // Any size serves: the conversion stretches the map to the picture.
  const Picture map = chooseAndRead(this, "Load Depthmap");
  if (map.isNull()) return;
  g15Canvas = thumbnailOf(map);
  G15Preview->update();
  Module1::g15Full = map;
  PushButton30->setEnabled(!g15Canvas->isNull());
  StaticText66->setEnabled(!g15Canvas->isNull());
}

void Window1::PushButton30_Action() {
  g15Canvas = Picture();
  G15Preview->update();
  PushButton30->setEnabled(false);
  StaticText66->setEnabled(false);
  closeDisplay();
}

void Window1::G15Preview_Paint(QPainter& graphics) { paintThumbnail(graphics, g15Canvas); }

bool Window1::G15Preview_MouseDown(int, int) {
  if (PushButton30->isEnabled() && !Module1::g15Full.isNull()) showFullSize(Module1::g15Full);
  return false;
}

bool Window1::StaticText66_MouseDown(int x, int y) { return G15Preview_MouseDown(x, y); }

void Window1::Slider1_ValueChanged() { showValue(StaticText2, Slider1); }
void Window1::Slider2_ValueChanged() { showValue(StaticText4, Slider2); }
void Window1::Slider29_ValueChanged() { showValue(StaticText68, Slider29); }
