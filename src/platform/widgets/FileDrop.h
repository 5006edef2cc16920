#pragma once
// Lets a widget take picture files dropped from the desktop: only drags that
// carry at least one local file with a picture extension the program opens
// are accepted, and the handler gets the first such file.
#include <QString>
#include <functional>

class QWidget;

namespace Widgets {

void acceptPictureDrops(QWidget* target, std::function<void(const QString& path)> onDrop);

}  // namespace Widgets
