#include "platform/widgets/TextFields.h"

#include <QWidget>

namespace Widgets {

// Qt enables input methods exactly on the widgets that take typed text and
// turns them off again when such a widget is made read-only.
bool takesText(const QWidget* widget) { return widget && widget->testAttribute(Qt::WA_InputMethodEnabled); }

}  // namespace Widgets
