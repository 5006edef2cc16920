#pragma once
// The framework's font sizes on this platform. Window layouts give sizes in
// the framework's points, which are screen pixels (72 per inch), so each size
// becomes a pixel size here; size 0 is the control's standard size.
#include <QFont>
#include <QString>

class QMenuBar;
class QWidget;

namespace Widgets {

// The layouts are measured for Liberation Sans (and its narrow face for
// captions that need it), which ship with the program: registers every font
// file in `folder` with the application and makes the face the
// application's font (its size unchanged). False when the measured face is
// still not to be had afterwards; DejaVu Sans then stands in, and the
// menu bars shrink their titles to fit (fitMenuTitles).
bool loadInterfaceFonts(const QString& folder);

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

// The wider stand-in face can push a menu bar's last titles into the overflow
// button: shrinks the bar's font a pixel at a time (to 9 at least) until all
// its titles fit `width` in one row.
void fitMenuTitles(QMenuBar* bar, int width);

// Keeps a control to the framework's sizes from then on: a font later given
// a point size shows that many pixels (code that sets a control's text size
// to 10 means the framework's 10), and a check box's or radio button's
// caption is fitted to its width again.
void followFrameworkTextSizes(QWidget* control);

}  // namespace Widgets
