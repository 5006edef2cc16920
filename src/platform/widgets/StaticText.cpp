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

// A label without mouse handlers lets clicks through to the controls it
// overlaps (several labels reach over their slider's left end).
void StaticText::showEvent(QShowEvent* event) {
  setAttribute(Qt::WA_TransparentForMouseEvents, !onMouseDown && !onMouseUp && !onMouseEnter);
  QLabel::showEvent(event);
}

void StaticText::mousePressEvent(QMouseEvent* event) {
  if (!pressed(event)) QLabel::mousePressEvent(event);
}

void StaticText::mouseReleaseEvent(QMouseEvent* event) {
  if (!released(event)) QLabel::mouseReleaseEvent(event);
}

}  // namespace Widgets
