#include "palette/Window1.h"

#include <QLayout>
#include <algorithm>

#include "platform/widgets/WindowPlacement.h"

namespace {
Window1* thePalette = nullptr;

// The palette's content size at creation; the open step narrows it.
constexpr QSize kCreationSize(1051, 625);
constexpr int kMinimumSide = 64;
constexpr int kMaximumSide = 32000;
}  // namespace

Window1* Window1::instance() {
  if (!thePalette) thePalette = new Window1();
  return thePalette;
}

Window1* Window1::existing() { return thePalette; }

// Cleared before the controls go, so that nothing torn down with them
// reaches the palette being destroyed.
Window1::~Window1() {
  if (thePalette == this) thePalette = nullptr;
}

Window1::Window1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Voxtrope");
  // A document window with close and minimise buttons but no zoom button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  content_ = new QWidget(this);
  content_->setObjectName("PaletteContent");
  content_->setFixedSize(kCreationSize);
  setCentralWidget(content_);
  // The user cannot resize the palette: the window always fits the menu bar
  // and the content area, whose size only code sets.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Files dropped anywhere on it open (Window1GivenFiles.cpp).
  setAcceptDrops(true);
  createControls();
  bindHandlers();
  followDocumentState();
}

int Window1::Left() const { return geometry().x() + content_->x(); }
int Window1::Top() const { return geometry().y() + content_->y(); }
int Window1::Width() const { return content_->width(); }
int Window1::Height() const { return content_->height(); }

// By the content's left edge, as Left() reads it and the other windows place
// themselves by it; the frame is kept wholly on the screen.
void Window1::setLeft(int left) { WindowPlacement::placeByContentLeft(this, left - content_->x()); }
void Window1::setTop(int top) {
  // Placed by its content, as if the menu bar lay outside the window.
  move(x(), top - content_->y() - (geometry().y() - y()));
}

void Window1::setWidth(int width) {
  width = std::clamp(width, kMinimumSide, kMaximumSide);
  const int change = width - content_->width();
  if (change == 0) return;
  content_->setFixedSize(width, content_->height());
  // Controls locked to the right edge keep their distance from it.
  for (QWidget* locked : {static_cast<QWidget*>(PushButton1), static_cast<QWidget*>(Canvas3)})
    locked->move(locked->x() + change, locked->y());
  Event_Resized();
}

void Window1::setHeight(int height) {
  height = std::clamp(height, kMinimumSide, kMaximumSide);
  if (height == content_->height()) return;
  content_->setFixedSize(content_->width(), height);
  Event_Resized();
}
