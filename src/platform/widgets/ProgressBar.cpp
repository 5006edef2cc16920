#include "platform/widgets/ProgressBar.h"

#include <algorithm>

namespace Widgets {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  QProgressBar::setRange(0, 100);
  QProgressBar::setValue(0);
}

void ProgressBar::setValue(int value) {
  value_ = value;
  applyValue();
}

void ProgressBar::setMaximum(int maximum) { setRange(minimum(), maximum); }

void ProgressBar::setMinimum(int minimum) { setRange(minimum, std::max(minimum, maximum())); }

void ProgressBar::setRange(int minimum, int maximum) {
  QProgressBar::setRange(minimum, maximum);
  applyValue();
}

// QProgressBar ignores values outside its range (and resets itself when its
// range shrinks below the value), so it is only ever given a clamped value.
void ProgressBar::applyValue() {
  QProgressBar::setValue(std::clamp(value_, minimum(), std::max(minimum(), maximum())));
}

}  // namespace Widgets
