#include "picture/Dialog1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app/Module1.h"
#include "app/Resources.h"
#include "palette/MenuBar.h"
#include "palette/Window1.h"
#include "picture/DocumentIdentity.h"
#include "picture/DocumentWrites.h"
#include "picture/Overlay.h"
#include "picture/PictureWindowLayout.h"
#include "picture/SelectionMask.h"
#include "picture/Window1Hooks.h"
#include "platform/KeyState.h"
#include "platform/widgets/WindowPlacement.h"

namespace {

Dialog1* thePictureWindow = nullptr;

Window1* paletteWindow() { return Window1::instance(); }

// Keys typed in the palette that no control took go to the palette's key
// event, while a picture window exists to act on them.
class PaletteKeyRouter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == Window1::existing()) {
      Window1::existing()->Event_KeyDown(keyString(static_cast<QKeyEvent*>(event)));
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

QCursor canvasCursor(int which) {
  const std::optional<QCursor> cursor = which == 2 ? Resources::crosshairw() : Resources::crosshair();
  return cursor ? *cursor : QCursor(Qt::CrossCursor);
}

}  // namespace

// ---- Canvas ----------------------------------------------------------------

PictureCanvas::PictureCanvas(Dialog1* window) : QWidget(window), window_(window) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);  // pointer moves drive the click polygon's rubber band
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PictureCanvas::graphics() {
  if (image_.size() != size()) {
    image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
    stale_ = true;
  }
  return image_;
}

void PictureCanvas::paintEvent(QPaintEvent*) {
  if (image_.size() != size() || stale_) {
    graphics();
    stale_ = false;
    window_->Canvas1_Paint();
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void PictureCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  stale_ = true;
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  tracking_ = window_->Canvas1_MouseDown(at.x(), at.y());
}

void PictureCanvas::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  window_->Timer1->request();
}

void PictureCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->buttons() & Qt::LeftButton) {
    if (tracking_) window_->Canvas1_MouseDrag(at.x(), at.y());
  } else {
    window_->Canvas1_MouseMove(at.x(), at.y());
  }
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !tracking_) return;
  tracking_ = false;
  const QPoint at = event->position().toPoint();
  window_->Canvas1_MouseUp(at.x(), at.y());
}

// ---- Window ----------------------------------------------------------------

Dialog1* Dialog1::instance() {
  if (!thePictureWindow) {
    thePictureWindow = new Dialog1();
    thePictureWindow->Event_Open();
    thePictureWindow->show();
    // Where the frame is known as soon as the window is shown.
    thePictureWindow->placeWithinScreen(thePictureWindow->geometry());
    thePictureWindow->DrawPict();
  }
  return thePictureWindow;
}

Dialog1* Dialog1::existing() { return thePictureWindow; }

// A floating window: above the palette, which owns it.
Dialog1::Dialog1() : QWidget(Window1::instance(), Qt::Tool) {
  KeyState::install();
  setWindowTitle("Untitled");
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  resize(287, 258);
  setAcceptDrops(true);

  ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
  ScrollBar2 = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setTracking(true);
    bar->setFocusPolicy(Qt::NoFocus);
  }
  Canvas1 = new PictureCanvas(this);
  Canvas1->move(0, 0);
  Timer1 = new NextPassCall(this, [this] { Timer1_Action(); });
  connect(KeyState::changes(), &KeyState::Changes::mayHaveChanged, Timer1, &NextPassCall::request);

  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1_ValueChanged(); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2_ValueChanged(); });

  layoutScrollBars();
  Canvas1_Open();
  // The palette's "New Text Picture" follows the modified flag, and the
  // window's coming and going.
  isDirty.whenChanged([] {
    if (Window1* palette = Window1::existing()) palette->documentStateChanged();
  });
  paletteWindow()->documentStateChanged();
  // A window manager frames the window only after it is shown (each time
  // it is shown anew, or much later): the frame must fit too.
  WindowPlacement::whenFramedAnew(this, [this] { placeWithinScreen(geometry()); });
  paletteWindow()->installEventFilter(new PaletteKeyRouter(this));
  paletteWindow()->bindSelectionTools();
  // The menu bar's shortcuts work while the picture window is in front.
  if (Menu* bar = paletteWindow()->MainMenu()) bar->shareShortcutsWith(this);
}

Dialog1::~Dialog1() {
  if (thePictureWindow == this) thePictureWindow = nullptr;
}

QPoint Dialog1::scrollOffset() const { return QPoint(ScrollBar1->value(), ScrollBar2->value()); }

SelectionBox Dialog1::box() const {
  SelectionBox result;
  result.StartX = StartX;
  result.StartY = StartY;
  result.oldx = oldx;
  result.oldy = oldy;
  result.xwidth = xwidth;
  result.yheight = yheight;
  result.MinX = MinX;
  result.MinY = MinY;
  result.MaxX = MaxX;
  result.MaxY = MaxY;
  return result;
}

QRect Dialog1::clippedBox(QPoint offset) const {
  return SelectionGeometry::clippedBox(box(), offset, paletteWindow()->OPict.size());
}

QRect Dialog1::coveredArea() const {
  return SelectionGeometry::coveredArea(box(), scrollOffset(), paletteWindow()->OPict.size());
}

void Dialog1::showAfter3DPreview() {
  show();
  // Shown anew, the window may have a frame it did not have while hidden.
  placeWithinScreen(geometry());
  activateWindow();
}

namespace {

QMargins frameMargins(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

// The palette's content and frame as they are about to be: its window takes
// a new size (a wider palette) only when its layout next runs, its content
// at once.
PictureWindowLayout::PaletteArea paletteArea() {
  const Window1* palette = Window1::existing();
  if (!palette) return {};
  const QRect content(palette->Left(), palette->Top(), palette->Width(), palette->Height());
  const QRect window(palette->geometry().topLeft(), content.bottomRight());
  return {content, window.marginsAdded(frameMargins(palette))};
}

}  // namespace

void Dialog1::placeWithinScreen(QRect wanted) {
  wanted.setSize(wanted.size().boundedTo(maximumSize()).expandedTo(minimumSize()));
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect placed = PictureWindowLayout::withinScreen(wanted, frameMargins(this),
                                                         screen ? screen->availableGeometry() : QRect(), paletteArea());
  if (placed != geometry()) setGeometry(placed);
}

void Dialog1::SizeToPicture() {
  const QSize size = paletteWindow()->OPict.size() + QSize(kScrollBand, kScrollBand);
  setMaximumSize(size);
  placeWithinScreen(QRect(geometry().topLeft(), size));
  FitToPicture();
}

void Dialog1::Event_Open() {
  Window1* w = paletteWindow();
  w->CanOpen = false;
  startPict = w->OPict;

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
  const PictureWindowPlacement placement =
      PictureWindowLayout::place(screenSize, w->Left(), w->Width(), w->OPict.size());
  setMaximumSize(32000, 32000);
  placeWithinScreen(placement.window);
  // The canvas and the scroll ranges follow the size the window really
  // got (never below its minimum of 64 x 64).
  layoutScrollBars();
  ResetScrollBars();
  setMaximumSize(placement.maximumSize);
  myRadioIndex = w->RadioIndex;
}

void Dialog1::Canvas1_Open() {
  Canvas1->setCursor(canvasCursor(1));
  currentcursor = 1;
}

void Dialog1::layoutScrollBars() {
  ScrollBar1->setGeometry(0, height() - kScrollBand, width() - kScrollBand, kScrollBand);
  ScrollBar2->setGeometry(width() - kScrollBand, 0, kScrollBand, height() - kScrollBand);
}

void Dialog1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutScrollBars();
  Event_Resized();
}

void Dialog1::Event_Resized() { ResetScrollBars(); }

void Dialog1::ResetScrollBars() {
  Canvas1->resize(std::max(1, width() - kScrollBand), std::max(1, height() - kScrollBand));
  const Picture& document = paletteWindow()->OPict;
  if (document.isNull()) return;
  // A canvas larger than the picture scrolls nowhere: Qt would otherwise
  // lower the minimum to a negative maximum and let the view scroll off.
  ScrollBar1->setMaximum(PictureWindowLayout::scrollMaximum(document.Width(), Canvas1->width()));
  ScrollBar2->setMaximum(PictureWindowLayout::scrollMaximum(document.Height(), Canvas1->height()));
}

void Dialog1::KeepClearOfPalette() { placeWithinScreen(geometry()); }

void Dialog1::FitToPicture() {
  const Picture& document = paletteWindow()->OPict;
  // The document was replaced (Crop, Image Size, Undo, Revert, a turn).
  // The overlay's copy serves a shown selection only and a new selection
  // takes a fresh one; kept, it would hold the old picture's pixels once a
  // save replaced the undo and revert copies.
  if (!paletteWindow()->didDrag) startPict = Picture();
  setMaximumSize(document.Width() + kScrollBand, document.Height() + kScrollBand);
  if (maximumHeight() < height()) resize(width(), maximumHeight());
  if (maximumWidth() < width()) resize(maximumWidth(), height());
  ResetScrollBars();
  DrawPict();
}

void Dialog1::ScrollBar1_ValueChanged() {
  const int value = ScrollBar1->value();
  // From Convert until the run writes its result back, the polygons and
  // LassoPict belong to the run; only the view follows the scroll bar.
  if (!paletteWindow()->ThreadIsRunning) HorzSelectionMove(lastHorzValue - value);
  lastHorzValue = value;
  DrawPict();
}

void Dialog1::ScrollBar2_ValueChanged() {
  const int value = ScrollBar2->value();
  if (!paletteWindow()->ThreadIsRunning) VertSelectionMove(lastVertValue - value);
  lastVertValue = value;
  DrawPict();
}

// ---- Painting ----------------------------------------------------------------

QRgb Dialog1::tint() const {
  if (Module1::mySelectionColors.size() < 16) {
    Module1::mySelectionColors.clear();
    Module1::SetSelectionColors();
  }
  if (myRadioIndex < 0 || myRadioIndex >= Module1::mySelectionColors.size()) return qRgb(0, 255, 0);
  return Module1::mySelectionColors[myRadioIndex];
}

void Dialog1::Canvas1_Paint() { DrawPict(); }

void Dialog1::DrawPict() {
  Window1* w = paletteWindow();
  QImage& canvas = Canvas1->graphics();
  if (w->didDrag) {
    DrawMask();
    DrawMyRect();
    return;
  }
  Overlay::plain(w->OPict, scrollOffset(), canvas);
  if (w->RadioIndex == 13 && PictureHooks::drawGelPreview) PictureHooks::drawGelPreview();
  Canvas1->present();
}

void Dialog1::DrawMask() {
  pictureMask = Picture(Canvas1->width(), Canvas1->height());
  pictureMask.fill(tint());
}

void Dialog1::DrawMyRect() {
  if (pictureMask.isNull() || pictureMask.size() != Canvas1->size()) DrawMask();
  if (pictureMask.isNull()) return;
  QImage& mask = pictureMask.Mask();
  SelectionMask::drawOverlay(selections, mask);
  Overlay::compose(startPict, scrollOffset(), mask, tint(), Canvas1->graphics());
  Canvas1->present();
}

void Dialog1::Refresh() {
  DrawPict();
  update();
}

// ---- Selection model ---------------------------------------------------------

void Dialog1::setMaxMin() {
  const SelectionBox result = SelectionGeometry::boundingBox(selections, paletteWindow()->OPict.Width());
  StartX = result.StartX;
  StartY = result.StartY;
  oldx = result.oldx;
  oldy = result.oldy;
  xwidth = result.xwidth;
  yheight = result.yheight;
  MinX = result.MinX;
  MinY = result.MinY;
  MaxX = result.MaxX;
  MaxY = result.MaxY;
}

void Dialog1::CreateLassoPict() { LassoPict = SelectionMask::build(selections, Canvas1->size()); }

void Dialog1::CreateBigLassoPict() { LassoPict = SelectionMask::build(selections, paletteWindow()->OPict.size()); }

void Dialog1::HorzSelectionMove(int delta) {
  SelectionGeometry::move(selections, delta, 0);
  setMaxMin();
  CreateLassoPict();
}

void Dialog1::VertSelectionMove(int delta) {
  SelectionGeometry::move(selections, 0, delta);
  setMaxMin();
  CreateLassoPict();
}

// ---- Keys and cursor ----------------------------------------------------------

QString keyString(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Return: return QString(QChar(13));
    default: return event->text();
  }
}

void Dialog1::keyPressEvent(QKeyEvent* event) {
  Event_KeyDown(keyString(event));
  event->accept();
}

bool Dialog1::Event_KeyDown(const QString& key) {
  selectionKeys(key);
  return true;
}

void Dialog1::selectionKeys(const QString& key) {
  if (key.isEmpty()) return;
  const int code = key.at(0).unicode();
  if (paletteWindow()->didDrag && code >= 28 && code <= 31) {
    if (code == 28) HorzSelectionMove(-1);
    if (code == 29) HorzSelectionMove(1);
    if (code == 30) VertSelectionMove(-1);
    if (code == 31) VertSelectionMove(1);
    DrawPict();
  }
  if (Module1::LineToolMode > 0 && (code == 3 || code == 13)) FinalizeLineTool();
}

void Dialog1::Timer1_Action() {
  const bool held = KeyState::isHeld(Qt::Key_QuoteLeft);
  if (held && currentcursor == 1) {
    currentcursor = 2;
    Canvas1->setCursor(canvasCursor(2));
  } else if (!held && currentcursor == 2) {
    currentcursor = 1;
    Canvas1->setCursor(canvasCursor(1));
  }
}

// ---- Closing -------------------------------------------------------------------

bool Dialog1::Close() { return close(); }

void Dialog1::closeEvent(QCloseEvent* event) {
  if (Event_CancelClose()) {
    event->ignore();
    return;
  }
  Event_Close();
  event->accept();
  // The next use makes a fresh window at once, while this one is deleted
  // when control returns to the event loop.
  if (thePictureWindow == this) thePictureWindow = nullptr;
  paletteWindow()->documentStateChanged();
  deleteLater();
}

void Dialog1::dragEnterEvent(QDragEnterEvent* event) { Window1::GivenFileDrag(event); }
void Dialog1::dragMoveEvent(QDragMoveEvent* event) { Window1::GivenFileDrag(event); }
void Dialog1::dropEvent(QDropEvent* event) { Window1::GivenFileDrop(event); }

Dialog1::SaveAnswer Dialog1::askToSave() {
  if (savePromptHook) return savePromptHook();
  return Widgets::askToSave(this, "Save Picture", "Save Picture ?");
}

bool Dialog1::Event_CancelClose() {
  Window1* w = paletteWindow();
  if (w->ThreadIsRunning) return true;
  // Saves and exports still queued end first and report: a Save that lands
  // leaves nothing to ask about, one that fails has said why before the
  // prompt asks, and nothing is left half written when the program quits.
  DocumentWrites::waitForWrites();
  if (!Modified() || w->endingWithoutQuestions) return false;
  switch (askToSave()) {
    case SaveAnswer::Save: return !w->mSave();
    case SaveAnswer::DontSave: return false;
    case SaveAnswer::Cancel:
      w->HitCancel = true;
      return true;
  }
  return true;
}

void Dialog1::Event_Close() {
  Window1* w = paletteWindow();
  if (w->myThread && PictureHooks::stopConversion) PictureHooks::stopConversion();
  setModified(false);
  w->CanApply = false;
  w->CanSave = false;
  w->CanOpen = true;
  w->OpenedPict = false;
  w->didDrag = false;
  w->HaveSavedSelection = false;
  w->OPict = Picture();
  DocumentIdentity::renew();
  Module1::DeleteTemporaryFiles();
  Module1::KeepPict = Picture();
  Module1::OriginalPicture = Picture();
  w->HaveLastSelection = false;
  w->ZoomedIn = false;
  // A click polygon being drawn ends with its window: the tool group it
  // disabled is usable again for the next picture.
  if (Module1::LineToolMode > 0) {
    Module1::LineToolMode = 0;
    w->BevelButton4->setIconPicture(Resources::LineToolPict());
    w->GroupBox2->setEnabled(true);
  }
}
