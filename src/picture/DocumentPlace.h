#pragma once
// Where the save and export dialogs open. The document's own folder is the
// one it was opened from or last saved to; a picture made in the program
// has none, and its dialogs open in the folder a document dialog last went
// to, else in the user's Pictures folder. The 3DMF tools work on a model
// file, not the document: the model's folder stands first for them.

#include <QString>

namespace DocumentPlace {

// The path a save or export dialog proposes for the document named name
// whose own folder is documentFolder (empty for a picture made in the
// program). Every document dialog that writes a file asks this.
QString proposedPath(const QString& documentFolder, const QString& name);
// The same for a file of another kind (a 3D model, a movie, a drawing):
// name followed by extension (".3dmf"), in ownFolder (the document's
// folder, or the model's) else where the rule above says. A bare name would
// leave the dialog in the program's working folder.
QString proposedPath(const QString& ownFolder, const QString& name, const QString& extension);

// The folder an open dialog starts in: the one a dialog last went to, else
// the user's Pictures folder, else home; never the program's working folder.
QString openFolder();

// A document dialog chose filePath: its folder becomes the last one used.
void rememberFolder(const QString& filePath);

// The folder a document dialog last went to, empty before the first.
QString lastFolder();
// For tests: as when the program starts.
void forgetFolder();

}  // namespace DocumentPlace
