#include "platform/widgets/ProgressBar.h"

#include <algorithm>

namespace Widgets {

namespace {
constexpr int kPreparationShare = ProgressBar::kScale / 10;
}

// QProgressBar works on its own fixed scale: it ignores values outside its
// range, resets itself when the range shrinks below the value and turns
// into a busy indicator when minimum and maximum meet.
ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  QProgressBar::setRange(0, kScale);
  QProgressBar::setValue(0);
}

void ProgressBar::setValue(int value) {
  value_ = value;
  applyValue();
}

void ProgressBar::setMaximum(int maximum) { setRange(minimum_, maximum); }

void ProgressBar::setMinimum(int minimum) { setRange(minimum, std::max(minimum, maximum_)); }

void ProgressBar::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  applyValue();
}

void ProgressBar::beginRun() {
  stage_ = Stage::Preparing;
  QProgressBar::setValue(0);
}

// The work counts from its own start, whatever the preparation left.
void ProgressBar::beginWork() {
  if (stage_ != Stage::Preparing) return;
  stage_ = Stage::Working;
  value_ = 0;
}

void ProgressBar::endRun() {
  stage_ = Stage::Idle;
  applyValue();
}

void ProgressBar::applyValue() {
  const double span = double(maximum_) - double(minimum_);
  const double fraction = span > 0 ? (std::clamp(double(value_), double(minimum_), double(maximum_)) - minimum_) / span : 0.0;
  int shown = int(fraction * kScale);
  if (stage_ == Stage::Preparing) shown = int(fraction * kPreparationShare);
  if (stage_ == Stage::Working) shown = kPreparationShare + int(fraction * (kScale - kPreparationShare));
  if (stage_ != Stage::Idle) shown = std::max(shown, QProgressBar::value());
  QProgressBar::setValue(shown);
}

}  // namespace Widgets
