#pragma once
// StaticText: a one-line label (or several lines when it wraps) that can
// answer mouse presses. The framework keeps a caption's trailing carriage
// return, so Text() returns the caption as set; the label shows it without.
#include <QLabel>

#include "platform/widgets/MouseHooks.h"

namespace Widgets {

class StaticText : public QLabel, public MouseHooks {
  Q_OBJECT
public:
  explicit StaticText(QWidget* parent = nullptr);

  QString Text() const { return text_; }
  void setText(const QString& text);
  // Index of the control-array member, -1 for a single control.
  int Index = -1;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString text_;
};

}  // namespace Widgets
