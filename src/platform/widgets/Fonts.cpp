#include "platform/widgets/Fonts.h"

#include <QStringList>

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

}  // namespace Widgets
