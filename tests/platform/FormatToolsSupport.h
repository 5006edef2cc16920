#pragma once
// Helpers of the tests of the picture readers against outside programs:
// running a tool, reading what it decoded (PNG, 8 or 16 bits) as the
// reference, and the rules a reference is made by, written out plainly.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <string>

#include "platform/Picture.h"

namespace FormatTools {

// Runs program (found on PATH) with arguments; false (and *output says why)
// when it is missing or fails.
inline bool run(const QString& program, const QStringList& arguments, QString* output) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) {
    *output = program + " is not installed (scripts/install-deps installs it)";
    return false;
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(path, arguments);
  const bool finished = process.waitForFinished(120000);
  *output = program + " " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One pixel of a reference as 16-bit samples (an 8-bit file's v as v * 257).
struct Sample16 {
  quint32 red, green, blue, alpha;
};
inline Sample16 sample16(const QImage& image, int x, int y) {
  const QRgba64 c = reinterpret_cast<const QRgba64*>(image.constScanLine(y))[x];
  return {c.red(), c.green(), c.blue(), c.alpha()};
}
inline QImage asRgba64(const QString& png) { return QImage(png).convertToFormat(QImage::Format_RGBA64); }

// The picture a reference PNG shows on white, each pixel from its samples
// by `toPixel`.
inline Picture referencePicture(const QImage& image, const std::function<quint32(Sample16)>& toPixel) {
  Picture picture(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) picture.row(y)[x] = 0xff000000u | toPixel(sample16(image, x, y));
  return picture;
}

// round(v * 255 / max), computed in floating point as a person would.
inline quint32 eightBits(double value, double max) { return quint32(std::floor(value * 255.0 / max + 0.5)); }
// A colour sample c with alpha a, both in units of max, drawn over white, to 8 bits.
inline quint32 onWhite(double c, double a, double max) {
  return quint32(std::floor((c * a + max * (max - a)) / (max * max) * 255.0 + 0.5));
}
inline quint32 rgb(quint32 r, quint32 g, quint32 b) { return r << 16 | g << 8 | b; }

// The largest difference of one sample between two pictures of one size
// (256 when the sizes differ).
inline int largestDifference(const Picture& a, const Picture& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 256;
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int(a.constRow(y)[x] >> shift & 255) - int(b.constRow(y)[x] >> shift & 255)));
  return largest;
}

}  // namespace FormatTools
