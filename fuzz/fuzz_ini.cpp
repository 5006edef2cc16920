// The preferences file against arbitrary content. The input is three lines
// (section, key, value) and then the file's bytes. Reading must not crash;
// setting the value and writing the file back must keep every other line,
// in order, and the value must read back.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/iniClass.h"

namespace {

QList<QByteArray> linesOf(const QByteArray& text) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.append(text.mid(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QByteArray takeLine(QByteArray& input) {
  const qsizetype end = input.indexOf('\n');
  const QByteArray line = end < 0 ? input : input.left(end);
  input = end < 0 ? QByteArray() : input.mid(end + 1);
  return line;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// True when part is what is left of whole after taking lines out, in order.
bool keptInOrder(const QList<QByteArray>& part, const QList<QByteArray>& whole) {
  qsizetype at = 0;
  for (const QByteArray& line : part) {
    while (at < whole.size() && whole[at] != line) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

QString withoutLineEnds(const QString& text) {
  return QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString section = QString::fromUtf8(takeLine(input));
  const QString key = QString::fromUtf8(takeLine(input));
  const QString value = QString::fromUtf8(takeLine(input));
  const QByteArray before = input;

  const QString path = folder.filePath(QStringLiteral("fuzz.ini"));
  {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(before) == before.size());
  }
  iniClass ini(path);
  QString stored;
  check(ini.GetPreference(section, key, stored) == stored.size());
  if (!ini.SetPreference(section, key, value)) return 0;

  QFile file(path);
  check(file.open(QIODevice::ReadOnly));
  const QByteArray after = file.readAll();
  const QList<QByteArray> oldLines = linesOf(before), newLines = linesOf(after);
  check(newLines.size() <= oldLines.size() + 2);
  // The writer takes CR and LF out of what it is given; so does every check.
  const QString cleanSection = withoutLineEnds(section), cleanKey = withoutLineEnds(key);
  const QString cleanValue = withoutLineEnds(value);
  // Every old line is still there, in its order, but for at most one: a
  // line of the key, rewritten with the new value. Lines may repeat, so a
  // line is not judged lost for being matched too early: each line of the
  // key is tried as the rewritten one.
  bool kept = keptInOrder(oldLines, newLines);
  for (qsizetype changed = 0; !kept && changed < oldLines.size(); ++changed) {
    if (!QString::fromUtf8(oldLines[changed]).startsWith(cleanKey + QLatin1Char('='), Qt::CaseInsensitive)) continue;
    QList<QByteArray> others = oldLines;
    others.removeAt(changed);
    kept = keptInOrder(others, newLines);
  }
  check(kept);
  // The value reads back, unless the key's own line starts a section.
  if (!cleanKey.startsWith(QLatin1Char('['))) {
    check(ini.GetPreference(cleanSection, cleanKey, stored) == cleanValue.size());
    check(stored == cleanValue);
  }
  return 0;
}
