#pragma once
// Handing a file, a folder or a web page to the system to open (the user's
// web browser, PDF viewer or file manager).

#include <QString>
#include <QUrl>
#include <functional>

namespace Desktop {

// Asks the system to open url; false when it could not (no program to open
// it is installed, or none could be started).
bool open(const QUrl& url);

// The message when open() fails; what names the thing ("the help PDF").
QString cannotOpenMessage(const QString& what);

// Tests: when set, answers in place of the system.
inline std::function<bool(const QUrl&)> openHook;

}  // namespace Desktop
