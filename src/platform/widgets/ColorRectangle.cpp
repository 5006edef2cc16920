#include "platform/widgets/ColorRectangle.h"

#include <QColorDialog>
#include <QPainter>

namespace Widgets {

ColorRectangle::ColorRectangle(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void ColorRectangle::setFillColor(const QColor& colour) {
  if (colour == fill_) return;
  fill_ = colour;
  update();
  emit fillColorChanged(fill_);
}

void ColorRectangle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A disabled swatch keeps its colour, as the framework draws it.
  painter.fillRect(rect(), fill_);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorRectangle::mousePressEvent(QMouseEvent* event) {
  if (!pressed(event)) QWidget::mousePressEvent(event);
}

void ColorRectangle::mouseReleaseEvent(QMouseEvent* event) {
  if (!released(event)) QWidget::mouseReleaseEvent(event);
}

std::optional<QColor> askForColour(QWidget* parent, const QColor& start, const QString& prompt,
                                   const ColourAnswer& answer) {
  if (answer) return answer(start);
  const QColor picked = QColorDialog::getColor(start, parent, prompt);
  if (!picked.isValid()) return std::nullopt;
  return picked;
}

}  // namespace Widgets
