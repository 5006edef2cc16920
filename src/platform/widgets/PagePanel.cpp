#include "platform/widgets/PagePanel.h"

namespace Widgets {

PagePanel::PagePanel(int pageCount, QWidget* parent) : QStackedWidget(parent) {
  for (int index = 0; index < pageCount; ++index) addWidget(new QWidget(this));
  setCurrentIndex(0);
}

}  // namespace Widgets
