#include "picture/Overlay.h"

#include <algorithm>
#include <cstring>

namespace Overlay {

namespace {

constexpr quint32 kWhite = 0xffffffffu;

// The backdrop's pixels for canvas row y, or null when the row is off the
// backdrop; first/last: the canvas columns that fall on it.
const quint32* backdropRow(const Picture& backdrop, QPoint scroll, int y, int canvasWidth, int& first, int& last) {
  const int sourceY = y + scroll.y();
  first = std::max(0, -scroll.x());
  last = std::min(canvasWidth, backdrop.Width() - scroll.x());
  if (backdrop.isNull() || sourceY < 0 || sourceY >= backdrop.Height() || first >= last) return nullptr;
  return backdrop.row(sourceY) + scroll.x();
}

// The end of the run of equal mask values that starts at x, eight bytes at a time.
int runEnd(const uchar* mask, int x, int width) {
  const uchar value = mask[x];
  const quint64 pattern = 0x0101010101010101ull * value;
  int end = x + 1;
  while (end + 8 <= width) {
    quint64 word;
    std::memcpy(&word, mask + end, sizeof word);
    if (word != pattern) break;
    end += 8;
  }
  while (end < width && mask[end] == value) ++end;
  return end;
}

}  // namespace

void compose(const Picture& backdrop, QPoint scroll, const QImage& mask, QRgb tint, QImage& canvas) {
  const int width = canvas.width();
  const quint32 tr = qRed(tint), tg = qGreen(tint), tb = qBlue(tint);
  const quint32 pureTint = 0xff000000u | (tr << 16) | (tg << 8) | tb;
  for (int y = 0; y < canvas.height(); ++y) {
    auto* out = reinterpret_cast<quint32*>(canvas.scanLine(y));
    int first = 0, last = 0;
    const quint32* from = backdropRow(backdrop, scroll, y, width, first, last);
    // The row of the plain view first; the tint then goes over it in runs
    // of one mask value (most of a row is one long run).
    if (from) {
      std::fill(out, out + first, kWhite);
      std::memcpy(out + first, from + first, size_t(last - first) * sizeof(quint32));
      std::fill(out + last, out + width, kWhite);
    } else {
      std::fill(out, out + width, kWhite);
    }
    if (y >= mask.height()) continue;
    const uchar* see = mask.constScanLine(y);
    const int masked = std::min(width, mask.width());
    for (int x = 0; x < masked;) {
      const quint32 through = see[x];
      const int end = runEnd(see, x, masked);
      if (through == 0) {
        std::fill(out + x, out + end, pureTint);
      } else if (through != 255) {
        const quint32 cover = 255 - through;
        const quint32 kr = tr * cover + 127, kg = tg * cover + 127, kb = tb * cover + 127;
        for (int i = x; i < end; ++i) {
          const quint32 under = out[i];
          const quint32 r = (((under >> 16) & 0xff) * through + kr) / 255;
          const quint32 g = (((under >> 8) & 0xff) * through + kg) / 255;
          const quint32 b = ((under & 0xff) * through + kb) / 255;
          out[i] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
      }
      x = end;
    }
  }
}

void plain(const Picture& picture, QPoint scroll, QImage& canvas) {
  const int width = canvas.width();
  for (int y = 0; y < canvas.height(); ++y) {
    auto* out = reinterpret_cast<quint32*>(canvas.scanLine(y));
    int first = 0, last = 0;
    const quint32* from = backdropRow(picture, scroll, y, width, first, last);
    if (!from) {
      std::fill(out, out + width, kWhite);
      continue;
    }
    std::fill(out, out + first, kWhite);
    std::memcpy(out + first, from + first, size_t(last - first) * sizeof(quint32));
    std::fill(out + last, out + width, kWhite);
  }
}

}  // namespace Overlay
