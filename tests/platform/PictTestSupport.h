#pragma once
// Helpers of the PICT tests: a writer of hand-made PICT byte streams (to
// reach the opcodes and pixel forms our own writer never emits), a plain
// PackBits packer, ImageMagick as the outside peer, and picture comparison.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace PictTest {

// Assembles a PICT: version 2 (opcodes are words, aligned to even offsets
// from the start of the picture) or version 1 (opcodes are bytes).
class Builder {
public:
  Builder(int width, int height, int version = 2, bool fileHeader = true) : version_(version) {
    if (fileHeader) bytes_.fill('\0', 512);
    start_ = bytes_.size();
    u16(0);
    rect(0, 0, height, width);
    if (version == 2) {
      u16(0x0011);
      u16(0x02FF);
      op(0x0C00);
      u16(0xFFFE);
      u16(0);
      u32(0x00480000);
      u32(0x00480000);
      rect(0, 0, height, width);
      u32(0);
    } else {
      u8(0x11);
      u8(0x01);
    }
  }
  Builder& u8(int v) {
    bytes_.append(char(v));
    return *this;
  }
  Builder& u16(int v) { return u8(v >> 8).u8(v); }
  Builder& u32(quint32 v) { return u16(int(v >> 16)).u16(int(v & 0xffff)); }
  Builder& rect(int top, int left, int bottom, int right) { return u16(top).u16(left).u16(bottom).u16(right); }
  Builder& raw(const QByteArray& b) {
    bytes_.append(b);
    return *this;
  }
  Builder& op(int code) {
    if (version_ == 2) {
      if ((bytes_.size() - start_) & 1) u8(0);
      return u16(code);
    }
    return u8(code);
  }
  // A PixMap after rowBytes and bounds (version .. pmReserved, 36 bytes).
  Builder& pixMapFields(int packType, int pixelType, int pixelSize, int cmpCount, int cmpSize) {
    u16(0).u16(packType).u32(0).u32(0x00480000).u32(0x00480000);
    u16(pixelType).u16(pixelSize).u16(cmpCount).u16(cmpSize);
    return u32(0).u32(0).u32(0);
  }
  // A colour table; entries are (value, 0xRRGGBB).
  Builder& colourTable(const std::vector<std::pair<int, QRgb>>& entries, int flags = 0) {
    u32(0).u16(flags).u16(int(entries.size()) - 1);
    for (const auto& [value, rgb] : entries) {
      u16(value);
      u16(qRed(rgb) * 257).u16(qGreen(rgb) * 257).u16(qBlue(rgb) * 257);
    }
    return *this;
  }
  QByteArray finish() {
    op(0x00FF);
    return bytes_;
  }
  int size() const { return int(bytes_.size()); }

private:
  QByteArray bytes_;
  int start_ = 0;
  int version_;
};

// Straightforward PackBits: repeats for runs of 2 or more, literals else.
inline QByteArray packBits(const QByteArray& in) {
  QByteArray out;
  int i = 0;
  const int n = int(in.size());
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.append(char(257 - run));
      out.append(in[i]);
      i += run;
      continue;
    }
    int start = i;
    while (i < n && i - start < 128 && !(i + 1 < n && in[i + 1] == in[i])) ++i;
    out.append(char(i - start - 1));
    out.append(in.mid(start, i - start));
  }
  return out;
}

// One packed row with its byte count (a word when wordCount).
inline QByteArray packedRow(const QByteArray& row, bool wordCount) {
  const QByteArray packed = packBits(row);
  QByteArray out;
  if (wordCount) out.append(char(packed.size() >> 8));
  out.append(char(packed.size() & 0xff));
  return out + packed;
}

inline QString imageMagick() { return QStandardPaths::findExecutable(QStringLiteral("convert")); }

// Runs ImageMagick's convert; returns its error output when it fails.
inline bool runConvert(const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.start(imageMagick(), arguments);
  const bool finished = process.waitForFinished(60000);
  if (output) *output = QString::fromLocal8Bit(process.readAllStandardError());
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The first differing pixel, or "" when a and b are equal in size and pixels.
inline std::string firstDifference(const Picture& a, const Picture& b) {
  if (a.isNull() || b.isNull()) return "null picture";
  if (a.size() != b.size())
    return QStringLiteral("size %1x%2 vs %3x%4").arg(a.Width()).arg(a.Height()).arg(b.Width()).arg(b.Height()).toStdString();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const quint32 p = a.constRow(y)[x] & 0xffffffu, q = b.constRow(y)[x] & 0xffffffu;
      if (p != q)
        return QStringLiteral("pixel (%1,%2): %3 vs %4")
            .arg(x)
            .arg(y)
            .arg(p, 6, 16, QChar('0'))
            .arg(q, 6, 16, QChar('0'))
            .toStdString();
    }
  return {};
}

// A picture with flat areas, gradients, noise and sharp edges, so that the
// packer meets long runs, short runs and literals.
inline Picture variedPicture(int width, int height, quint32 seed = 1) {
  Picture picture(width, height);
  quint32 state = seed * 2654435761u + 12345u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < width; ++x) {
      QRgb c;
      const int band = ((x * 4) / std::max(width, 1) + (y * 3) / std::max(height, 1)) % 4;
      switch (band) {
        case 0: c = 0x2050a0u; break;                                                       // flat
        case 1: c = qRgb((x * 255) / std::max(width, 1), (y * 255) / std::max(height, 1), 128); break;  // gradient
        case 2: c = next() & 0xffffffu; break;                                              // noise
        default: c = ((x / 3 + y / 2) & 1) ? 0xffffffu : 0x000000u; break;                  // checks
      }
      line[x] = 0xff000000u | c;
    }
  }
  return picture;
}

}  // namespace PictTest
