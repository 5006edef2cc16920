#pragma once
// The file dialogs of every command that reads or writes a file the user
// picks. An empty or bare proposal would leave Qt's dialog in the program's
// working folder, wherever the program was started from: an open dialog
// starts where the user last went (DocumentPlace::openFolder), a save
// dialog at the path its command proposes (DocumentPlace::proposedPath),
// and the folder of the file chosen becomes the last one used.
//
// Tests answer through the command's hook instead of the dialog; a
// hook's answer counts as the user's choice, so it is remembered too.

#include <QString>
#include <functional>

class QWidget;

namespace DocumentDialogs {

using OpenHook = std::function<QString()>;
using SaveHook = std::function<QString(const QString& proposedPath)>;

// The file chosen to open, empty for Cancel.
QString askForFileToOpen(QWidget* parent, const QString& title, const QString& filter = QString(),
                         const OpenHook& hook = {});

// The file chosen to write, proposing proposedPath; empty for Cancel.
// chosenFilter, when given, receives the filter the user picked.
QString askForFileToSave(QWidget* parent, const QString& title, const QString& proposedPath,
                         const QString& filter, const SaveHook& hook = {}, QString* chosenFilter = nullptr);

}  // namespace DocumentDialogs
