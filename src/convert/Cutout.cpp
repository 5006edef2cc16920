// Black and White Cutout (effect code 12): the picture becomes white inside
// the selection and black outside it, at the picture's size. A selection
// mask level m (0 selected, 255 not) gives white drawn over black through
// it:   B(x, y) = (255 - m, 255 - m, 255 - m)
// A missing mask, or the part of the picture it does not cover, counts as
// not selected. Nothing of the former picture remains.

#include <algorithm>

#include "convert/Effects.h"

bool cutout(Picture& destination, const QImage& selectionMask, EffectRun& run) {
  const QImage mask = selectionMask.isNull() || selectionMask.format() == QImage::Format_Grayscale8
                          ? selectionMask
                          : selectionMask.convertToFormat(QImage::Format_Grayscale8);
  const int width = destination.Width();
  return forEachRow(run, 0, destination.Height() - 1, [&](int y) {
    quint32* to = destination.row(y);
    const int covered = y < mask.height() ? std::min(width, mask.width()) : 0;
    const uchar* level = covered > 0 ? mask.constScanLine(y) : nullptr;
    for (int x = 0; x < covered; ++x) to[x] = 0xff000000u | (quint32(255 - level[x]) * 0x010101u);
    std::fill(to + covered, to + width, 0xff000000u);
  });
}
