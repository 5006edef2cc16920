#pragma once
// The question a window with unsaved changes asks before it closes.
#include <QString>

class QWidget;

namespace Widgets {

enum class SaveAnswer { Save, DontSave, Cancel };

// A modal question with "Save" (the default), "Don't Save" and "Cancel"
// (also Escape and closing the box).
SaveAnswer askToSave(QWidget* parent, const QString& title, const QString& question);

}  // namespace Widgets
