#include "app/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace Startup {

namespace {

std::optional<SettingsFolders>& foldersOverride() {
  static std::optional<SettingsFolders> folders;
  return folders;
}

bool copyTree(const QString& source, const QString& target) {
  if (!QDir().mkpath(target)) return false;
  const QDir sourceDir(source);
  const QFileInfoList entries =
      sourceDir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    const QString destination = target + QLatin1Char('/') + entry.fileName();
    if (entry.isDir() && !entry.isSymLink()) {
      if (!copyTree(entry.filePath(), destination)) return false;
    } else if (!QFile::copy(entry.filePath(), destination)) {
      return false;
    }
  }
  return true;
}

}  // namespace

SettingsFolders settingsFolders() {
  if (foldersOverride()) return *foldersOverride();
  // On Linux the application-data folder is ~/.local/share and the
  // preferences folder ~/.config.
  return SettingsFolders{
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
      QCoreApplication::applicationDirPath(),
  };
}

void setSettingsFoldersForTesting(std::optional<SettingsFolders> folders) { foldersOverride() = std::move(folders); }

QString settingsFolder() { return QDir(settingsFolders().applicationData).filePath(kFolderName); }

QString preferencesFile() { return QDir(settingsFolder()).filePath(kPreferencesFileName); }

bool copyFolder(const QString& source, const QString& target) {
  if (!QFileInfo(source).isDir() || QFileInfo::exists(target)) return false;
  const QFileInfo targetInfo(target);
  if (!QDir().mkpath(targetInfo.absolutePath())) return false;
  const QString partial = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".copying");
  QDir(partial).removeRecursively();
  if (copyTree(source, partial) && QDir().rename(partial, target)) return true;
  QDir(partial).removeRecursively();
  return false;
}

void CheckINILocation() {
  const QString folder = settingsFolder();
  if (!QDir().mkpath(folder)) {
    qWarning("Could not create the settings folder %s", qPrintable(folder));
    return;
  }
  const QString applicationFolder = settingsFolders().applicationFolder;
  if (applicationFolder.isEmpty()) return;
  const QString stray = QDir(applicationFolder).filePath(kPreferencesFileName);
  if (!QFileInfo(stray).isFile()) return;
  const QString target = preferencesFile();
  if (QFileInfo::exists(target)) {
    qWarning("Kept %s: the settings folder already has a preferences file", qPrintable(stray));
    return;
  }
  if (!QFile::copy(stray, target)) {
    qWarning("Could not move %s into the settings folder", qPrintable(stray));
    return;
  }
  if (!QFile::remove(stray)) qWarning("Could not delete %s after copying it", qPrintable(stray));
}

}  // namespace Startup

namespace modINICheck {

void CheckINILocation(const QString& folderName) {
  const SettingsFolders folders = Startup::settingsFolders();
  if (folders.applicationData.isEmpty() || folders.preferences.isEmpty()) return;
  const QString current = QDir(folders.applicationData).filePath(folderName);
  const QString old = QDir(folders.preferences).filePath(folderName);
  if (QFileInfo::exists(current) || !QFileInfo(old).isDir()) return;
  if (!Startup::copyFolder(old, current)) qWarning("Could not copy the old settings folder %s", qPrintable(old));
}

}  // namespace modINICheck
