/*
 * Builds the window that holds a left and a right picture, and the black window that paints one
 * picture centred on a display. A file chosen by button and a file dropped on a thumbnail both end
 * in loadSide, which replaces pLeft or pRight and asks for a repaint; the paint callbacks then
 * read the picture afresh. Starting the show is left to the subclass through PushButton4_Action.
 * The full-screen window stores no picture: it asks its picture callback at each paint and passes
 * mouse releases to onClick.
 */
#include "picture/FileDialogs.h"
#include "stereo/StereoPairViewer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app/Module1.h"
#include "platform/PictureFiles.h"
#include "stereo/StereoPairs.h"

namespace {

constexpr int kThumbnailSide = 100;

QFont labelFont(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

// Lays out the controls at fixed pixel positions, so the window size is fixed too.
// PushButton4_Action is pure virtual and must not run during construction; here it is only
// connected.
StereoPairViewer::StereoPairViewer(const Look& look, const char* objectName) : QWidget(nullptr, Qt::Window) {
  setObjectName(objectName);
  setWindowTitle(look.title);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(227, 200);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);

  // The pointers are taken by reference so that the helper fills in the members themselves. The
  // canvas is a child of the frame, placed 2 pixels in: 104 - 2 * 2 leaves exactly the 100-pixel
  // thumbnail, with its left edge at `left`.
  auto side = [&](Widgets::StaticText*& label, const char* caption, int left, Widgets::ColorRectangle*& frame,
                  int frameTop, Widgets::Canvas*& canvas) {
    label = new Widgets::StaticText(this);
    label->setText(caption);
    label->setFont(labelFont(look.labelPixels));
    label->setGeometry(left, 5, 100, 20);
    frame = new Widgets::ColorRectangle(this);
    frame->setFillColor(Qt::white);
    frame->setGeometry(left - 2, frameTop, 104, 104);
    canvas = new Widgets::Canvas(frame);
    canvas->setGeometry(2, 2, kThumbnailSide, kThumbnailSide);
  };
  side(StaticText1, "Left Picture", 10, Rectangle1, 24, Canvas1);
  side(StaticText2, "Right Picture", 120, Rectangle2, 25, Canvas2);
  StaticText1->setObjectName("StaticText1");
  StaticText2->setObjectName("StaticText2");
  Canvas1->setObjectName("Canvas1");
  Canvas2->setObjectName("Canvas2");

  auto button = [&](QPushButton*& control, const char* name, const char* caption, QRect box) {
    control = new QPushButton(caption, this);
    control->setObjectName(name);
    control->setGeometry(box);
  };
  button(PushButton1, "PushButton1", "Load Left", {10, 136, 100, 20});
  button(PushButton2, "PushButton2", "Load Right", {120, 136, 100, 20});
  Separator1 = new QFrame(this);
  Separator1->setObjectName("Separator1");
  Separator1->setFrameShape(QFrame::HLine);
  Separator1->setGeometry(10, 162, 207, 3);
  button(PushButton3, "PushButton3", look.closeCaption, look.closeButton);
  button(PushButton4, "PushButton4", look.displayCaption, look.displayButton);
  PushButton4->setDefault(true);

  Canvas1->onPaint = [this](QPainter& graphics) { Canvas1_Paint(graphics); };
  Canvas2->onPaint = [this](QPainter& graphics) { Canvas2_Paint(graphics); };
  // The drop filter goes by file extension, so a file that passes may still fail to open; loadSide
  // copes with that.
  Canvas1->AcceptFileDrop(&PictureFiles::hasPictureExtension);
  Canvas2->AcceptFileDrop(&PictureFiles::hasPictureExtension);
  Canvas1->onDropObject = [this](const QString& path) { Canvas1_DropObject(path); };
  Canvas2->onDropObject = [this](const QString& path) { Canvas2_DropObject(path); };
  connect(PushButton1, &QPushButton::clicked, this, &StereoPairViewer::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &StereoPairViewer::PushButton2_Action);
  connect(PushButton3, &QPushButton::clicked, this, &StereoPairViewer::PushButton3_Action);
  connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
}

// An empty path, as after Cancel, skips the loading and keeps the side's picture.
void StereoPairViewer::loadSide(Picture& side, const QString& path, Widgets::Canvas* thumbnail) {
  if (!path.isEmpty()) {
    QString error;
    const Picture opened = PictureFiles::open(path, &error);
    // A file that holds no picture keeps the side as it was, without a word.
    if (!opened.isNull()) side = opened;
  }
  thumbnail->update();
}

void StereoPairViewer::chooseSide(Picture& side, Widgets::Canvas* thumbnail, const char* title) {
  const QString path = DocumentDialogs::askForFileToOpen(this, title, PictureFiles::openDialogFilter(), chooseFileHook);
  loadSide(side, path, thumbnail);
}

void StereoPairViewer::Canvas1_DropObject(const QString& path) { loadSide(pLeft, path, Canvas1); }
void StereoPairViewer::Canvas2_DropObject(const QString& path) { loadSide(pRight, path, Canvas2); }

// Stretched over the whole thumbnail, each side scaled on its own.
void StereoPairViewer::Canvas1_Paint(QPainter& graphics) {
  // A 400 x 200 picture becomes 100 x 100, so proportions are not kept.
  if (!pLeft.isNull()) graphics.drawImage(QRect(0, 0, kThumbnailSide, kThumbnailSide), pLeft.image());
}
void StereoPairViewer::Canvas2_Paint(QPainter& graphics) {
  if (!pRight.isNull()) graphics.drawImage(QRect(0, 0, kThumbnailSide, kThumbnailSide), pRight.image());
}

void StereoPairViewer::PushButton1_Action() { chooseSide(pLeft, Canvas1, "Load Left"); }
void StereoPairViewer::PushButton2_Action() { chooseSide(pRight, Canvas2, "Load Right"); }
void StereoPairViewer::PushButton3_Action() { close(); }

// The Display click does not check this by itself, so a PushButton4_Action that needs both
// pictures has to call it first.
bool StereoPairViewer::bothPicturesLoaded() const {
  if (!pLeft.isNull() && !pRight.isNull()) return true;
  Module1::ShowMessageBox("Please load two pictures first.", 0);
  return false;
}

// Escape is the Close button's key, as Return is Display's.
void StereoPairViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    PushButton3->click();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    PushButton4->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

FullScreenPicture::FullScreenPicture(const char* objectName) : QWidget(nullptr, Qt::Window) {
  setObjectName(objectName);
  setWindowTitle("Untitled");
  // Closing destroys the object, so it must be created with new, and a plain pointer to it must
  // not be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(300, 300);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
}

// On a screen whose corner is (1920, 0) the window first goes to (1970, 50), inside that screen,
// before it fills it. A window already visible has its native handle and is only moved.
void FullScreenPicture::showOn(QScreen* screen) {
  const QPoint corner = screen->geometry().topLeft() + QPoint(50, 50);
  if (!isVisible()) {
    setGeometry(QRect(corner, size()));
    winId();  // the native window must exist before it can be given a screen
  }
  // windowHandle() is null until the native window exists, so this must follow winId().
  windowHandle()->setScreen(screen);
  move(corner);
  showFullScreen();
  raise();
}

void FullScreenPicture::paintEvent(QPaintEvent*) {
  // The picture behind the pointer must stay alive until this paint ends. With no callback or no
  // picture the window stays black.
  const Picture* shown = picture ? picture() : nullptr;
  if (!shown || shown->isNull()) return;
  QPainter painter(this);
  // A 2000 x 1000 picture on a 1920 x 1080 window is drawn at (-40, 40), losing 40 columns on each
  // side.
  painter.drawImage(StereoPairs::centredOffset(size(), shown->size()), shown->image());
}

bool FullScreenPicture::Event_MouseDown(int, int) { return true; }

// Position and button are not looked at: a release anywhere counts as a click.
void FullScreenPicture::Event_MouseUp(int, int) {
  if (onClick) onClick();
}

void FullScreenPicture::mousePressEvent(QMouseEvent* event) {
  if (Event_MouseDown(event->position().x(), event->position().y())) event->accept();
}

void FullScreenPicture::mouseReleaseEvent(QMouseEvent* event) {
  Event_MouseUp(event->position().x(), event->position().y());
}
