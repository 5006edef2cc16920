#include "platform/widgets/Fonts.h"

#include <QStringList>
#include <QWidget>

namespace Widgets {
namespace {
// The standard size of controls and the small system font, in pixels.
constexpr int kStandardSize = 13;
constexpr int kSmallSystemSize = 11;

QFont baseFont() {
  QFont font;
  // Liberation Sans has the narrow metrics the layouts' caption widths were
  // measured with; DejaVu Sans stands in where it is missing.
  font.setFamilies(QStringList{"Liberation Sans", "Arial", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  return font;
}
}  // namespace

QFont systemFont(int size) {
  QFont font = baseFont();
  font.setPixelSize(size > 0 ? size : kStandardSize);
  return font;
}

QFont smallSystemFont() { return systemFont(kSmallSystemSize); }

void fitCaptionToWidth(QWidget* control) {
  constexpr int kSmallestSize = 9;
  if (control->sizeHint().width() <= control->width()) return;
  // The narrow face of the same font first, then smaller sizes.
  QFont font = control->font();
  font.setFamilies(QStringList{"Liberation Sans Narrow", "DejaVu Sans Condensed"});
  control->setFont(font);
  while (control->sizeHint().width() > control->width() && font.pixelSize() > kSmallestSize) {
    font.setPixelSize(font.pixelSize() - 1);
    control->setFont(font);
  }
}

}  // namespace Widgets
