#include "platform/widgets/DisplayImage.h"

namespace Widgets {

QImage displayImage(const Picture& picture) {
  if (picture.isNull()) return {};
  if (picture.Transparent != 1 && !picture.hasMask()) return picture.image();
  QImage shown = picture.image().convertToFormat(QImage::Format_ARGB32);
  const QImage& mask = picture.mask();
  const bool useMask = picture.hasMask() && mask.size() == shown.size();
  const QImage grey = useMask ? mask.convertToFormat(QImage::Format_Grayscale8) : QImage();
  for (int y = 0; y < shown.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(shown.scanLine(y));
    const uchar* see = useMask ? grey.constScanLine(y) : nullptr;
    for (int x = 0; x < shown.width(); ++x) {
      quint32 alpha = 255;
      if (picture.Transparent == 1 && (line[x] & 0x00ffffffu) == 0x00ffffffu) alpha = 0;
      if (see) alpha = alpha * (255u - see[x]) / 255u;
      line[x] = (alpha << 24) | (line[x] & 0x00ffffffu);
    }
  }
  return shown;
}

}  // namespace Widgets
