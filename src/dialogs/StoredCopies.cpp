#include "dialogs/StoredCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/Module1.h"
#include "app/RawPictureFile.h"
#include "app/iniClass.h"
#include "platform/SaveFile.h"

namespace StoredCopies {

namespace {

const QString kSection = QStringLiteral("Prefs");

enum class Place { Nothing, Memory, File };

Place undoPlace(int mode) {
  switch (mode) {
    case 1: case 2: return Place::Memory;
    case 3: case 4: return Place::File;
    default: return Place::Nothing;
  }
}

Place revertPlace(int mode) {
  switch (mode) {
    case 1: case 3: return Place::Memory;
    case 2: case 4: return Place::File;
    default: return Place::Nothing;
  }
}

// One of the two copies: its places in the store and what the save does
// with it.
struct Copy {
  QString kind;           // "undo" or "revert"
  Picture& memory;
  const QString& file;
  Place from, to;
  bool drop = false;      // its keeping is switched off
  bool move = false;      // it is stored in `from` and goes to `to`
  Picture picture;        // the copy, read from `from`
  bool wroteFile = false; // `file` was written for the move

  bool storedIn(Place place) const {
    if (place == Place::Memory) return !memory.isNull();
    if (place == Place::File) return !file.isEmpty() && QFileInfo(file).size() > 0;
    return false;
  }
};

// Leaves a temporary file empty, so a copy that moved or was switched off
// does not linger on disk. The system's reason when it cannot.
QString emptyFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return QString();
  QString why;
  return saveFile(path, QByteArray(), &why) ? QString() : why;
}

// A copy left in a temporary file it should have gone from; empty when
// there is none.
QString leftInFile(const Copy& copy, const QString& why) {
  if (why.isEmpty()) return QString();
  return QStringLiteral(" The %1 copy of the picture could not be removed from \"%2\": %3.")
      .arg(copy.kind, QDir::toNativeSeparators(copy.file), why);
}

QString forget(Copy& copy, Place place) {
  if (place == Place::Memory) copy.memory = Picture();
  return place == Place::File ? leftInFile(copy, emptyFile(copy.file)) : QString();
}

QString unableToMove(const Copy& copy, const QString& why) {
  return QStringLiteral("Unable to move the %1 copy of the picture. %2").arg(copy.kind, why);
}

// Reads the copy from its old place; an error text when it cannot.
QString readOld(Copy& copy) {
  if (copy.from == Place::Memory) {
    copy.picture = copy.memory;  // shared pixels: the memory copy is never written into
    return QString();
  }
  QString why;
  copy.picture = RawPictureFile::read(copy.file, &why);
  return copy.picture.isNull() ? unableToMove(copy, why) : QString();
}

// Stores the copy in its new place without touching the old one; a copy
// bound for memory is only put there once the whole save has worked.
QString writeNew(Copy& copy) {
  if (copy.to != Place::File) return QString();
  if (copy.file.isEmpty()) return unableToMove(copy, QStringLiteral("Its temporary file was not made."));
  QString why;
  if (!RawPictureFile::write(copy.file, copy.picture, &why)) return unableToMove(copy, why);
  copy.wroteFile = true;
  return QString();
}

// The preferences file as it was, to put back when a later key fails.
struct PreferencesSnapshot {
  bool existed = false;
  QByteArray bytes;
};

PreferencesSnapshot snapshot(const QString& path) {
  PreferencesSnapshot before;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    before.existed = true;
    before.bytes = file.readAll();
  }
  return before;
}

// The system's reason when the file cannot be put back.
QString restore(const QString& path, const PreferencesSnapshot& before) {
  if (!before.existed) {
    QFile file(path);
    return !file.exists() || file.remove() ? QString() : file.errorString();
  }
  QString why;
  return saveFile(path, before.bytes, &why) ? QString() : why;
}

QString writePreferences(const Choice& choice, iniClass* preferences) {
  if (!preferences) return QString();
  const PreferencesSnapshot before = snapshot(preferences->iniFileName);
  const std::pair<QString, QString> keys[] = {
      {QStringLiteral("Optimize"), QString::number(choice.optimize)},
      {QStringLiteral("DisableUndo"), choice.disableUndo ? QStringLiteral("1") : QStringLiteral("0")},
      {QStringLiteral("DisableRevert"), choice.disableRevert ? QStringLiteral("1") : QStringLiteral("0")},
  };
  for (const auto& [key, value] : keys) {
    if (preferences->SetPreference(kSection, key, value)) continue;
    const QString why = QStringLiteral("Unable to save the preferences. ") + preferences->lastError();
    const QString notRestored = restore(preferences->iniFileName, before);
    if (notRestored.isEmpty()) return why;
    return why + QStringLiteral(" The file could not be put back as it was either (%1): it now holds part of the new choice.")
                     .arg(notRestored);
  }
  return QString();
}

}  // namespace

bool restartNeeded(const Choice& choice) {
  return (!choice.disableUndo && Module1::disableUndo) || (!choice.disableRevert && Module1::disableRevert);
}

Outcome save(const Choice& choice, iniClass* preferences, const std::function<void(int)>& progress) {
  auto report = [&progress](int step) {
    if (progress) progress(step);
  };
  Outcome outcome;
  outcome.restartNeeded = restartNeeded(choice);
  const bool disableUndo = outcome.restartNeeded ? Module1::disableUndo : choice.disableUndo;
  const bool disableRevert = outcome.restartNeeded ? Module1::disableRevert : choice.disableRevert;

  const int oldMode = Module1::Optimize;
  Copy copies[] = {
      {QStringLiteral("undo"), Module1::KeepPict, Module1::fKeepPict, undoPlace(oldMode), undoPlace(choice.optimize)},
      {QStringLiteral("revert"), Module1::OriginalPicture, Module1::fOriginalPicture, revertPlace(oldMode),
       revertPlace(choice.optimize)},
  };
  copies[0].drop = disableUndo;
  copies[1].drop = disableRevert;

  auto fail = [&](QString error) {
    for (Copy& copy : copies)
      if (copy.wroteFile) error += leftInFile(copy, emptyFile(copy.file));
    report(0);
    outcome.error = error;
    return outcome;
  };

  bool moving = false;
  for (Copy& copy : copies) {
    copy.move = !copy.drop && copy.from != copy.to && copy.storedIn(copy.from);
    moving |= copy.move;
  }
  // The bar shows a move; with nothing to move it stays at 0.
  int step = 0;
  auto advance = [&] {
    if (moving) report(++step);
  };
  for (Copy& copy : copies) {
    if (copy.move) {
      const QString error = readOld(copy);
      if (!error.isEmpty()) return fail(error);
    }
    advance();
  }
  for (Copy& copy : copies) {
    if (copy.move) {
      const QString error = writeNew(copy);
      if (!error.isEmpty()) return fail(error);
    }
    advance();
  }
  const QString error = writePreferences(choice, preferences);
  if (!error.isEmpty()) return fail(error);

  // The choice is saved and every copy is in its new place. An old place
  // that cannot be emptied leaves a stale copy on disk, which no mode reads
  // any more: the choice stands and the user is told.
  Module1::Optimize = choice.optimize;
  for (Copy& copy : copies) {
    if (copy.drop) {
      forget(copy, Place::Memory);
      outcome.leftBehind += forget(copy, Place::File);
    } else if (copy.move) {
      if (copy.to == Place::Memory) copy.memory = copy.picture;
      outcome.leftBehind += forget(copy, copy.from);
    }
  }
  if (!outcome.leftBehind.isEmpty()) outcome.leftBehind.prepend(QStringLiteral("The preferences were saved."));
  Module1::disableUndo = disableUndo;
  Module1::disableRevert = disableRevert;
  report(0);
  return outcome;
}

}  // namespace StoredCopies
