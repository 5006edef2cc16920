#pragma once
// Saving the Preferences dialog's choice: where the undo and revert copies
// are kept (Module1::Optimize) and whether they are kept at all
// (Module1::disableUndo, Module1::disableRevert).
//
// A change of place moves each stored copy to its new place and removes it
// from the old one, so nothing is lost and no stale copy stays behind (in
// memory or on disk). A copy whose keeping is switched off is deleted. The
// whole save is one step: when a copy cannot be read or written, or the
// preferences file cannot be written, everything stays as it was and the
// reason is reported, as is any part of that undoing that fails.

#include <QString>
#include <functional>

class iniClass;

namespace StoredCopies {

struct Choice {
  int optimize = 1;       // 1..4
  bool disableUndo = false;
  bool disableRevert = false;
};

struct Outcome {
  QString error;          // empty when the choice was saved
  // When the choice was saved but an old copy stayed in its file: the
  // message saying which and why.
  QString leftBehind;
  bool restartNeeded = false;
  bool saved() const { return error.isEmpty(); }
};

// Keeping a copy back on takes a restart: the switches then keep their
// values until the next start (the preferences file holds the new ones).
bool restartNeeded(const Choice& choice);

// Saves the choice: moves the copies, writes "Optimize", "DisableUndo" and
// "DisableRevert" in the "Prefs" section of preferences (when given), and
// puts it into Module1. progress is told 1 and 2 as the copies are read, 3
// and 4 as they are stored, and 0 at the end.
Outcome save(const Choice& choice, iniClass* preferences, const std::function<void(int)>& progress = {});

}  // namespace StoredCopies
