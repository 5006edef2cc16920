#include "platform/widgets/Fonts.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

namespace Widgets {
namespace {
// The standard size of controls and the small system font, in pixels.
constexpr int kStandardSize = 13;
constexpr int kSmallSystemSize = 11;
// Shrinking a caption or a menu title stops here: smaller is unreadable.
constexpr int kSmallestSize = 9;
constexpr const char* kMeasuredFamily = "Liberation Sans";

class FrameworkTextSizes : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FontChange || adjusting_) return false;
    // The adjustments below change the font again.
    adjusting_ = true;
    auto* control = static_cast<QWidget*>(watched);
    QFont font = control->font();
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0) {
      font.setPixelSize(qRound(font.pointSizeF()));
      control->setFont(font);
    }
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
      fitCaptionToWidth(control);
    adjusting_ = false;
    return false;
  }

private:
  bool adjusting_ = false;
};

QFont baseFont() {
  QFont font;
  // Liberation Sans (loadInterfaceFonts) has the narrow metrics the layouts'
  // caption widths were measured with; DejaVu Sans stands in where it is
  // missing.
  font.setFamilies(QStringList{kMeasuredFamily, "Arial", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  return font;
}
}  // namespace

bool loadInterfaceFonts(const QString& folder) {
  const QDir fonts(folder);
  for (const QString& name : fonts.entryList({"*.ttf"}, QDir::Files, QDir::Name))
    if (QFontDatabase::addApplicationFont(fonts.filePath(name)) < 0)
      qWarning("The interface font %s could not be loaded", qPrintable(fonts.filePath(name)));
  // Windows that keep the application's font (the About box, message boxes,
  // popup menus) get the same face instead of the machine's default.
  QFont application = QGuiApplication::font();
  application.setFamilies(baseFont().families());
  QGuiApplication::setFont(application);
  return QFontDatabase::hasFamily(kMeasuredFamily);
}

QFont systemFont(int size) {
  QFont font = baseFont();
  font.setPixelSize(size > 0 ? size : kStandardSize);
  return font;
}

QFont smallSystemFont() { return systemFont(kSmallSystemSize); }

QFont menuBarFont() { return systemFont(kStandardSize); }

void fitCaptionToWidth(QWidget* control) {
  if (control->sizeHint().width() <= control->width()) return;
  // The narrow face of the same font first, then smaller sizes.
  QFont font = control->font();
  if (font.pixelSize() <= 0) return;  // sizes here are pixels
  font.setFamilies(QStringList{"Liberation Sans Narrow", "DejaVu Sans Condensed"});
  control->setFont(font);
  while (control->sizeHint().width() > control->width() && font.pixelSize() > kSmallestSize) {
    font.setPixelSize(font.pixelSize() - 1);
    control->setFont(font);
  }
}

void fitMenuTitles(QMenuBar* bar, int width) {
  QFont font = bar->font();
  if (font.pixelSize() <= 0) return;  // sizes here are pixels
  // The size hint lays every visible title out in one row.
  while (bar->sizeHint().width() > width && font.pixelSize() > kSmallestSize) {
    font.setPixelSize(font.pixelSize() - 1);
    bar->setFont(font);
  }
}

void followFrameworkTextSizes(QWidget* control) {
  static FrameworkTextSizes* const filter = new FrameworkTextSizes();
  control->installEventFilter(filter);
}

}  // namespace Widgets
