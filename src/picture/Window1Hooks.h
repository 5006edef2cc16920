#pragma once
// Entry points of neighbouring subsystems that the picture window and the
// document commands call. Each owner sets its hook when it starts up (or
// when its window opens); an unset hook does nothing, so the picture view
// works and is testable without the 3D windows or the conversion thread.

#include <QString>
#include <functional>

class QPrinter;

namespace PictureHooks {

// Deform editor open (3D mode, effect 9): Select All (true) and Deselect
// (false) set every tile's look, reset TDDeform.oldtile and redraw its view.
inline std::function<void(bool selected)> selectAllDeformTiles;
// Deform editor open: Undo runs TDDeform.undo; Revert closes the editor and
// rebuilds it (Window1.doDeform3D) from the unchanged picture.
inline std::function<void()> deformUndo;
inline std::function<void()> deformRevert;
// 3D mode: every key typed in the palette (Module1.Movement3D).
inline std::function<void(const QString& key)> movement3D;
// The picture window closes: raise ExitNow of Window1::myThread.
inline std::function<void()> stopConversion;
// Gel Button chosen, no selection: draw the gel preview into
// Dialog1::Canvas1->graphics() over the plain picture (Window1.DrawButton).
inline std::function<void()> drawGelPreview;

}  // namespace PictureHooks

// The file dialogs of the document commands (DocumentDialogs::askForFileToOpen
// and askForFileToSave). Tests set these to answer without a dialog; an
// empty answer is a cancelled dialog.
namespace DocumentDialogs {
inline std::function<QString()> chooseOpenFile;
inline std::function<QString(const QString& proposedPath)> chooseSaveFile;
inline std::function<QString(const QString& proposedPath)> chooseExportFile;
// The print dialog: sets up the printer, false for Cancel.
inline std::function<bool(QPrinter& printer)> choosePrinter;
}  // namespace DocumentDialogs
