#pragma once
// Handing a file, a folder or a web page to the system to open (the user's
// web browser, PDF viewer or file manager).

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

namespace Desktop {

// Asks the system to open url. When it cannot (no opener is installed, none
// could be started, or the opener found no program for the url's type, as
// xdg-open does with nothing registered for HTML), calls failed on context's
// thread: at once, or when the opener ends. Nothing is called when context
// is gone by then.
void open(const QUrl& url, QObject* context, std::function<void()> failed);

// The message when open() fails; what names the thing ("the help PDF"), and
// the message names url's path (its address, for a web page) so that the
// user can open it by hand.
QString cannotOpenMessage(const QString& what, const QUrl& url);

// Tests: how many openers open() started have not ended yet.
int openersRunning();

// Tests: when set, answers in place of the system (false: it could not open
// url).
inline std::function<bool(const QUrl&)> openHook;

}  // namespace Desktop
