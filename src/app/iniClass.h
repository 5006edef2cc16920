#pragma once
// iniClass: the preferences file "Voxtrope.ini". Every call reads the whole
// file (and a write rewrites it whole); nothing is kept in memory.
//
// File form, as written: a header line "[Section]" followed by its lines
// "Key=Value"; every line ends with CR (13); no blank lines, comments or
// spaces around "="; sections and keys stay in the order they were first
// written. Text is UTF-8.
//
// Matching rules: a section is found only by a whole header line, and a key
// only at the start of a line inside its own section (up to the next line
// that starts with "["), both without regard to letter case. Files with LF
// or CR LF line ends are read as well; a rewrite writes CR throughout.

#include <QString>

class iniClass {
public:
  explicit iniClass(const QString& file) : iniFileName(file) {}

  // The file served; it need not exist.
  QString iniFileName;

  // Sets value to the stored value (empty when the file, the section or the
  // key is missing, or the file cannot be read) and returns its length: 0
  // tells the caller to keep its default.
  int GetPreference(const QString& section, const QString& key, QString& value) const;

  // Stores value under key in section, rewriting the file through a
  // temporary file (the old file stays whole when anything fails) and
  // creating its folder when missing. CR and LF are removed from all three
  // texts first. Returns false, with lastError() set, when nothing could be
  // written.
  bool SetPreference(const QString& section, const QString& key, const QString& value);

  // The reason of the last failed SetPreference, in the user's words.
  QString lastError() const { return lastError_; }

  // Files larger than this are not preferences files: they are neither read
  // nor rewritten.
  static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

private:
  QString lastError_;
};
