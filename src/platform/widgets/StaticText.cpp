#include "platform/widgets/StaticText.h"

namespace Widgets {

StaticText::StaticText(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StaticText::setText(const QString& text) {
  text_ = text;
  QString shown = text;
  while (shown.endsWith('\r') || shown.endsWith('\n')) shown.chop(1);
  QLabel::setText(shown);
}

void StaticText::mousePressEvent(QMouseEvent* event) {
  if (!pressed(event)) QLabel::mousePressEvent(event);
}

void StaticText::mouseReleaseEvent(QMouseEvent* event) {
  if (!released(event)) QLabel::mouseReleaseEvent(event);
}

}  // namespace Widgets
