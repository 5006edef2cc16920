#pragma once
// Where the settings live, and the two migrations that run at every start:
// an old settings folder copied from the preferences folder, and a stray
// "Voxtrope.ini" beside the program moved into the settings folder.
//
// Both migrations are best effort: a failed step ends that migration quietly
// (with a warning on the log) and start-up goes on with defaults.

#include <QString>
#include <optional>

struct SettingsFolders {
  QString applicationData;    // the user's application-data folder; holds "Voxtrope"
  QString preferences;        // the user's preferences folder, where older versions kept "Voxtrope"
  QString applicationFolder;  // the folder that holds the program
};

namespace Startup {

inline const QString kFolderName = QStringLiteral("Voxtrope");
inline const QString kPreferencesFileName = QStringLiteral("Voxtrope.ini");

// The folders in use: the standard ones of this platform, unless a test set
// its own.
SettingsFolders settingsFolders();
void setSettingsFoldersForTesting(std::optional<SettingsFolders> folders);

// The settings folder "Voxtrope" and the preferences file in it.
QString settingsFolder();
QString preferencesFile();

// Copies the folder tree source to target, which must not exist yet. The copy
// is made under a temporary name beside target and renamed when complete, so
// a failure leaves no half-copied target behind.
bool copyFolder(const QString& source, const QString& target);

// Creates the settings folder (an existing one stays untouched) and moves a
// "Voxtrope.ini" lying in the application folder into it: copied, then the
// stray file is deleted. When the settings folder already has a preferences
// file the stray one is kept where it is, so neither is lost.
void CheckINILocation();

}  // namespace Startup

namespace modINICheck {

// Copies the old settings folder folderName from the preferences folder to
// the application-data folder when only the old one exists. The old folder
// stays where it is.
void CheckINILocation(const QString& folderName);

}  // namespace modINICheck
