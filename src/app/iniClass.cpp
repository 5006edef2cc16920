#include "app/iniClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "platform/SaveFile.h"

namespace {

enum class FileState { Missing, Unreadable, Read };

FileState readFile(const QString& path, QByteArray& content) {
  if (path.isEmpty()) return FileState::Missing;
  const QFileInfo info(path);
  if (!info.exists()) return FileState::Missing;
  if (!info.isFile() || info.size() > iniClass::kMaxFileSize) return FileState::Unreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return FileState::Unreadable;
  content = file.read(iniClass::kMaxFileSize + 1);
  if (file.error() != QFileDevice::NoError || content.size() > iniClass::kMaxFileSize)
    return FileState::Unreadable;
  return FileState::Read;
}

// Lines are kept as the bytes they were, so a rewrite changes nothing but the
// line it means to change. CR, LF and CR LF all end a line, and so does the
// end of the text.
QList<QByteArray> splitLines(const QByteArray& text) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text.at(i);
    if (c != '\r' && c != '\n') continue;
    lines.append(text.mid(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QString withoutLineEnds(QString text) {
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}

bool isHeaderOf(const QByteArray& line, const QString& section) {
  const QString header = QLatin1Char('[') + section + QLatin1Char(']');
  return QString::fromUtf8(line).compare(header, Qt::CaseInsensitive) == 0;
}

bool startsSection(const QByteArray& line) { return line.startsWith('['); }

bool isLineOfKey(const QByteArray& line, const QString& key) {
  return QString::fromUtf8(line).startsWith(key + QLatin1Char('='), Qt::CaseInsensitive);
}

qsizetype findHeader(const QList<QByteArray>& lines, const QString& section) {
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (isHeaderOf(lines[i], section)) return i;
  return -1;
}

// One past the section's last line: the next header or the end of the file.
qsizetype sectionEnd(const QList<QByteArray>& lines, qsizetype header) {
  qsizetype end = header + 1;
  while (end < lines.size() && !startsSection(lines[end])) ++end;
  return end;
}

qsizetype findKey(const QList<QByteArray>& lines, qsizetype header, qsizetype end, const QString& key) {
  for (qsizetype i = header + 1; i < end; ++i)
    if (isLineOfKey(lines[i], key)) return i;
  return -1;
}

}  // namespace

int iniClass::GetPreference(const QString& section, const QString& key, QString& value) const {
  value.clear();
  QByteArray content;
  if (readFile(iniFileName, content) != FileState::Read) return 0;
  const QList<QByteArray> lines = splitLines(content);
  const qsizetype header = findHeader(lines, section);
  if (header < 0) return 0;
  const qsizetype line = findKey(lines, header, sectionEnd(lines, header), key);
  if (line < 0) return 0;
  value = QString::fromUtf8(lines[line]).mid(key.size() + 1);
  return int(value.size());
}

bool iniClass::SetPreference(const QString& sectionText, const QString& keyText, const QString& valueText) {
  lastError_.clear();
  const QString section = withoutLineEnds(sectionText);
  const QString key = withoutLineEnds(keyText);
  const QString value = withoutLineEnds(valueText);
  if (iniFileName.isEmpty()) {
    lastError_ = QStringLiteral("No preferences file is set.");
    return false;
  }

  QByteArray content;
  if (readFile(iniFileName, content) == FileState::Unreadable) {
    // Rewriting a file we could not read would lose every other setting in it.
    lastError_ = QStringLiteral("The preferences file \"%1\" could not be read.").arg(iniFileName);
    return false;
  }
  QList<QByteArray> lines = splitLines(content);

  const QByteArray keyLine = (key + QLatin1Char('=') + value).toUtf8();
  const qsizetype header = findHeader(lines, section);
  if (header < 0) {
    lines.append((QLatin1Char('[') + section + QLatin1Char(']')).toUtf8());
    lines.append(keyLine);
  } else {
    const qsizetype end = sectionEnd(lines, header);
    const qsizetype line = findKey(lines, header, end, key);
    if (line < 0) {
      lines.insert(end, keyLine);
    } else {
      // The key keeps the letter case it was first written in.
      const QString old = QString::fromUtf8(lines[line]);
      lines[line] = (old.left(key.size() + 1) + value).toUtf8();
    }
  }

  QByteArray text;
  for (const QByteArray& line : lines) {
    text += line;
    text += '\r';
  }

  const QFileInfo info(iniFileName);
  QString reason;
  if (!QDir().mkpath(info.absolutePath())) {
    reason = QStringLiteral("its folder could not be made");
  } else if (saveFile(iniFileName, text, &reason)) {
    return true;
  }
  lastError_ = QStringLiteral("The preferences file \"%1\" could not be written: %2.").arg(iniFileName, reason);
  return false;
}
