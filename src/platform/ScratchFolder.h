#pragma once
// ScratchFolder: the user's private folder for the program's temporary
// files (the undo and revert copies), "voxtrope-<user id>" in the system's
// temporary folder ($TMPDIR, else /tmp), only the user's (0700).
//
// Every program that uses it holds a shared lock (flock) on the folder for
// the rest of its run; the system lets the lock go when the process ends,
// however it ends. A program that finds nobody holding it (it gets the
// lock for itself alone) knows that no program of the user's runs, so
// that what the folder holds was left by one that was killed: it removes
// that, then holds its shared lock like the others.

#include <QString>

namespace ScratchFolder {

// The folder, made when missing, with this process's shared lock held;
// empty when the folder is not safe to use (another user's, open to
// others, not a folder): the temporary files then go to the system's
// temporary folder itself, and are never removed by another start.
QString path();

// Removes what the folder holds when no other program of the user's holds
// it; returns the number of entries removed (0 when another program runs).
// The shared lock is held afterwards, as after path().
int removeLeftovers();

}  // namespace ScratchFolder
