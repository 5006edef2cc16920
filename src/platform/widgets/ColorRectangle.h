#pragma once
// ColorRectangle: a colour swatch, filled with its colour inside a 1-pixel
// black border. Other controls may lie on it (a framed preview canvas).
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/widgets/MouseHooks.h"

namespace Widgets {

class ColorRectangle : public QWidget, public MouseHooks {
  Q_OBJECT
public:
  explicit ColorRectangle(QWidget* parent = nullptr);

  QColor FillColor() const { return fill_; }
  // Repaints; emits fillColorChanged when the colour differs.
  void setFillColor(const QColor& colour);

signals:
  void fillColorChanged(const QColor& colour);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QColor fill_ = Qt::white;
};

// Answers a colour question in place of the dialog (tests set one).
using ColourAnswer = std::function<std::optional<QColor>(const QColor& start)>;

// The colour dialog starting at start, or answer when one is set: the
// chosen colour, nothing when the user cancelled.
std::optional<QColor> askForColour(QWidget* parent, const QColor& start, const QString& prompt,
                                   const ColourAnswer& answer = {});

}  // namespace Widgets
