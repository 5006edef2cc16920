#pragma once
// The framework's font sizes on this platform. Window layouts give sizes in
// the framework's points, which are screen pixels (72 per inch), so each size
// becomes a pixel size here; size 0 is the control's standard size.
#include <QFont>

class QWidget;

namespace Widgets {

// The system font at a framework size (0: standard size).
QFont systemFont(int size);
// The framework's small system font at its default size.
QFont smallSystemFont();
// The titles of a menu bar shown inside a window: all six of the program's
// titles fit the 257-pixel palette (the popup menus keep the standard font).
QFont menuBarFont();

// Our check and radio indicators are wider than the framework's, so a caption
// that fits the framework's box can overflow ours: gives such a control the
// narrow face of its font and, if that is not enough, shrinks it a pixel at
// a time (to 9 at least) until its caption fits its width.
void fitCaptionToWidth(QWidget* control);

// Keeps a control to the framework's sizes from then on: a font later given
// a point size shows that many pixels (code that sets a control's text size
// to 10 means the framework's 10), and a check box's or radio button's
// caption is fitted to its width again.
void followFrameworkTextSizes(QWidget* control);

}  // namespace Widgets
