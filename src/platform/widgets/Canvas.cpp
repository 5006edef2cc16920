#include "platform/widgets/Canvas.h"

#include <QPainter>

#include "platform/widgets/DisplayImage.h"

namespace Widgets {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(PictureRef picture) {
  backdrop_ = std::move(picture);
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backdrop_ && !backdrop_->isNull()) painter.drawImage(0, 0, displayImage(*backdrop_));
  if (onPaint) onPaint(painter);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  if (!pressed(event)) QWidget::mousePressEvent(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!released(event)) QWidget::mouseReleaseEvent(event);
}

void Canvas::enterEvent(QEnterEvent* event) {
  entered();
  QWidget::enterEvent(event);
}

}  // namespace Widgets
