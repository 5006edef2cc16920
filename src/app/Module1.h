#pragma once
// Module1: the state shared by windows that do not own each other, and the
// program's one message box. Plain globals, read and written directly.

#include <QColor>
#include <QString>
#include <QVector>
#include <functional>

#include "platform/Picture.h"

class iniClass;

namespace Module1 {

// The preferences object on "Voxtrope.ini" (created at start-up).
inline iniClass* myINI = nullptr;

// Undo and revert store. Optimize: 1 both in memory, 2 undo in memory and
// revert in a file, 3 undo in a file and revert in memory, 4 both in files;
// any other value: the store does nothing.
inline int Optimize = 0;
inline bool disableUndo = false;
inline bool disableRevert = false;
inline Picture KeepPict;           // undo copy when kept in memory
inline Picture OriginalPicture;    // revert copy when kept in memory
inline QString fKeepPict;          // temporary file of the undo copy
inline QString fOriginalPicture;   // temporary file of the revert copy

// Selection tint of each effect code 0..15, as 0xffRRGGBB.
inline QVector<QRgb> mySelectionColors;

inline bool IsIn3DMode = false;      // a 3D preview window is open
inline QString Stored3DMF;           // last 3DMF text of the 3D shape
inline bool UseStored3DMF = false;   // the 3DMF viewer shows Stored3DMF
inline Picture g2Full;               // full-size second frame (two-frame effect)
inline Picture g15Full;              // full-size depth map (depth-map effect)
inline Picture globalPicture;        // picture of the full-size display window
inline int HelpIndex = 0;            // -1 index page, else an effect's topic
inline int LineToolMode = 0;         // click-polygon tool: 0 not drawing, 1 and 2 drawing
inline double pie = 0.0;             // pi, set at start-up
inline int gTransparencyValue = 0;   // alpha chosen in the transparency dialog

// Appends the sixteen selection tints in effect-code order.
void SetSelectionColors();

// The one modal message box: text, icon (0 note, 1 caution, 2 stop,
// 3 question) and a single "Close Message" button. Called from another
// thread (the conversion thread), it hands the box to the event loop and
// returns at once.
void ShowMessageBox(const QString& message, int icon);

// Tests: when set, ShowMessageBox calls this (on the event-loop thread)
// instead of showing the box.
inline std::function<void(const QString& message, int icon)> messageBoxHook;

// Undo and revert store (see Optimize). Each returns false and leaves
// everything as it was when the copy could not be stored or restored (and
// then shows a message itself). The stores return true when they stored
// the copy or were told not to (disableUndo/disableRevert, a mode outside
// 1..4); the restores return true only when OPict was replaced.
bool SetKeepPicture(const Picture& picture);
bool SetOriginalPicture(const Picture& picture);
bool SetOpictAsKeepPicture();
bool SetOpictAsOriginalPicture();

// Takes two new temporary files for fKeepPict and fOriginalPicture (a new
// document does this before storing its first copies), deleting the old
// ones. False when they cannot be made.
bool MakeTemporaryFiles();
// Deletes both temporary files and clears fKeepPict and fOriginalPicture.
void DeleteTemporaryFiles();

}  // namespace Module1
