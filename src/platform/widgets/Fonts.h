#pragma once
// The framework's font sizes on this platform. Window layouts give sizes in
// the framework's points, which are screen pixels (72 per inch), so each size
// becomes a pixel size here; size 0 is the control's standard size.
#include <QFont>

namespace Widgets {

// The system font at a framework size (0: standard size).
QFont systemFont(int size);
// The framework's small system font at its default size.
QFont smallSystemFont();

}  // namespace Widgets
