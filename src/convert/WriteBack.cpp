// The run's write-back: the branch's result B reaches the document either
// whole (drop shadow, cutout, rotate canvas) or through the selection mask,
// per pixel with mask level m (0 selected, 255 not):
//   document.c = round((B.c * (255 - m) + document.c * m) / 255)
// so only the selection changes. A missing mask selects nothing.

#include <algorithm>

#include "convert/ConvertSettings.h"
#include "convert/PixelMath.h"

void writeBack(Picture& document, const Picture& result, const QImage& selectionMask, WriteBack how) {
  if (how == WriteBack::Whole) {
    document = result;
    return;
  }
  if (selectionMask.isNull()) return;
  const QImage mask = selectionMask.format() == QImage::Format_Grayscale8
                          ? selectionMask
                          : selectionMask.convertToFormat(QImage::Format_Grayscale8);
  const int width = std::min({document.Width(), result.Width(), mask.width()});
  const int height = std::min({document.Height(), result.Height(), mask.height()});
  for (int y = 0; y < height; ++y) {
    const uchar* level = mask.constScanLine(y);
    const quint32* from = result.row(y);
    quint32* to = document.row(y);
    for (int x = 0; x < width; ++x) {
      const unsigned m = level[x];
      if (m == 0) to[x] = from[x] | 0xff000000u;
      else if (m != 255) to[x] = PixelMath::mixThroughMask(from[x], to[x], m);
    }
  }
}
