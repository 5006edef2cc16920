#pragma once
// ProgressBar: value of maximum. Callers may set any value: one above the
// maximum shows a full bar, one below the minimum an empty one, and value()
// returns what was set.
//
// A run (beginRun .. endRun) is shown as one bar that only moves forward,
// however its stages count: its preparation fills the first tenth of the
// bar and its work the rest, and a stage that counts again from 0 holds the
// bar where it stands. value() and maximum() stay what was set.
#include <QProgressBar>

namespace Widgets {

class ProgressBar : public QProgressBar {
  Q_OBJECT
public:
  explicit ProgressBar(QWidget* parent = nullptr);

  int value() const { return value_; }
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  void setValue(int value);
  void setMaximum(int maximum);
  void setMinimum(int minimum);
  void setRange(int minimum, int maximum);
  // Redraws now (callers in long loops).
  void Refresh() { repaint(); }

  void beginRun();   // the values that follow prepare the run
  void beginWork();  // the values that follow count the run's work
  void endRun();     // back to plain value of maximum
  bool inRun() const { return stage_ != Stage::Idle; }

  // The bar's own scale: what it shows is a share of this.
  static constexpr int kScale = 10000;

private:
  enum class Stage { Idle, Preparing, Working };
  void applyValue();
  int value_ = 0;
  int minimum_ = 0;
  int maximum_ = 100;
  Stage stage_ = Stage::Idle;
};

}  // namespace Widgets
