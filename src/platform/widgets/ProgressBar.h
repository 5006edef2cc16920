#pragma once
// ProgressBar: value of maximum. Callers may set any value: one above the
// maximum shows a full bar, one below the minimum an empty one, and value()
// returns what was set.
#include <QProgressBar>

namespace Widgets {

class ProgressBar : public QProgressBar {
  Q_OBJECT
public:
  explicit ProgressBar(QWidget* parent = nullptr);

  int value() const { return value_; }
  void setValue(int value);
  void setMaximum(int maximum);
  void setMinimum(int minimum);
  void setRange(int minimum, int maximum);
  // Redraws now (callers in long loops).
  void Refresh() { repaint(); }

private:
  void applyValue();
  int value_ = 0;
};

}  // namespace Widgets
