#pragma once
// Which widgets take typed text: a focused one owns every key typed,
// letters, arrows for its caret and the editing shortcuts (Ctrl+Z undoes
// its typing), so code that routes keys or hands the focus around asks here.

class QWidget;

namespace Widgets {

// True for an editable line edit, text edit, spin box or editable combo box.
bool takesText(const QWidget* widget);

}  // namespace Widgets
