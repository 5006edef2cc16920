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

}  // namespace

void compose(const Picture& backdrop, QPoint scroll, const QImage& mask, QRgb tint, QImage& canvas) {
  const int width = canvas.width();
  const quint32 tr = qRed(tint), tg = qGreen(tint), tb = qBlue(tint);
  for (int y = 0; y < canvas.height(); ++y) {
    auto* out = reinterpret_cast<quint32*>(canvas.scanLine(y));
    const uchar* see = y < mask.height() ? mask.constScanLine(y) : nullptr;
    int first = 0, last = 0;
    const quint32* from = backdropRow(backdrop, scroll, y, width, first, last);
    for (int x = 0; x < width; ++x) {
      const quint32 under = (from && x >= first && x < last) ? from[x] : kWhite;
      const quint32 through = (see && x < mask.width()) ? see[x] : 255;
      if (through == 255) {
        out[x] = under | 0xff000000u;
      } else if (through == 0) {
        out[x] = 0xff000000u | (tr << 16) | (tg << 8) | tb;
      } else {
        const quint32 cover = 255 - through;
        const quint32 r = (((under >> 16) & 0xff) * through + tr * cover + 127) / 255;
        const quint32 g = (((under >> 8) & 0xff) * through + tg * cover + 127) / 255;
        const quint32 b = ((under & 0xff) * through + tb * cover + 127) / 255;
        out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
      }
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
