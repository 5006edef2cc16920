#include "stereo/StereoPairs.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/PictureFiles.h"

namespace StereoPairs {

Picture interlaceRows(const Picture& left, const Picture& right) {
  if (left.isNull() || right.isNull()) return {};
  Picture result = Picture::unfilled(left.Width(), left.Height());
  if (result.isNull()) return {};
  const int sharedRows = std::min(left.Height(), right.Height());
  const size_t leftBytes = size_t(left.Width()) * sizeof(quint32);
  const size_t rightBytes = size_t(std::min(left.Width(), right.Width())) * sizeof(quint32);
  for (int y = 0; y < left.Height(); ++y) {
    quint32* line = result.row(y);
    if (y % 2 == 0 && y < sharedRows) {
      std::memcpy(line, right.row(y), rightBytes);
      if (rightBytes < leftBytes)
        std::memcpy(reinterpret_cast<char*>(line) + rightBytes, reinterpret_cast<const char*>(left.row(y)) + rightBytes,
                    leftBytes - rightBytes);
    } else {
      std::memcpy(line, left.row(y), leftBytes);
    }
  }
  return result;
}

QPoint centredOffset(QSize area, QSize picture) {
  return QPoint(int(std::floor((area.width() - picture.width()) / 2.0)),
                int(std::floor((area.height() - picture.height()) / 2.0)));
}

namespace {

// "frame2" before "frame10": runs of digits compare by their value, the
// rest letter by letter without regard to case. (QCollator's numeric mode
// needs ICU, which this Qt may lack.)
bool naturalLess(const QString& a, const QString& b) {
  int i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      int endA = i, endB = j;
      while (endA < a.size() && a[endA].isDigit()) ++endA;
      while (endB < b.size() && b[endB].isDigit()) ++endB;
      int startA = i, startB = j;
      while (startA + 1 < endA && a[startA] == u'0') ++startA;
      while (startB + 1 < endB && b[startB] == u'0') ++startB;
      const int lengthA = endA - startA, lengthB = endB - startB;
      if (lengthA != lengthB) return lengthA < lengthB;
      const int order = QStringView(a).mid(startA, lengthA).compare(QStringView(b).mid(startB, lengthB));
      if (order != 0) return order < 0;
      i = endA;
      j = endB;
      continue;
    }
    const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
    if (x != y) return x < y;
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;  // names equal but for case or leading zeros keep a fixed order
}

}  // namespace

QStringList framesInNameOrder(const QString& folder) {
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
  QStringList names;
  for (const QFileInfo& entry : entries)
    // Symbolic links to files count as frames; sockets, pipes and devices never.
    if (QFileInfo(entry.canonicalFilePath()).isFile()) names << entry.fileName();
  std::sort(names.begin(), names.end(), naturalLess);
  QStringList paths;
  for (const QString& name : names) paths << QDir(folder).filePath(name);
  return paths;
}

QString batchResultPath(const QString& framePath) {
  const QFileInfo info(framePath);
  const QString suffix = info.suffix().toLower();
  const QStringList pictSuffixes{"pic", "pict", "pct"};
  // A name without an extension says nothing of its content; it is written as PICT.
  if (suffix.isEmpty() || pictSuffixes.contains(suffix) || QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
    return framePath;
  return info.dir().filePath(info.completeBaseName() + PictureFiles::pictExtension());
}

}  // namespace StereoPairs
