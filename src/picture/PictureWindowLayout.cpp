#include "picture/PictureWindowLayout.h"

#include <algorithm>

namespace PictureWindowLayout {

PictureWindowPlacement place(QSize screen, int paletteLeft, int paletteWidth, QSize picture) {
  int width = screen.width() - paletteWidth - 45;
  int height = screen.height() - 50;
  if (picture.width() < width) width = picture.width() + kScrollBand;
  if (picture.height() < height) height = picture.height() + kScrollBand;

  PictureWindowPlacement placement;
  placement.window = QRect(paletteLeft + paletteWidth + 20, 45, width, height);
  placement.canvas = QSize(width - kScrollBand, height - kScrollBand);
  placement.horizontalMaximum = scrollMaximum(picture.width(), placement.canvas.width());
  placement.verticalMaximum = scrollMaximum(picture.height(), placement.canvas.height());
  placement.maximumSize = picture + QSize(kScrollBand, kScrollBand);
  return placement;
}

QRect clearOfPalette(QRect window, QRect palette, QSize screen) {
  constexpr int kGap = 20, kMinimumSide = 64;
  if (!window.intersects(palette.adjusted(0, 0, kGap, 0))) return window;
  window.moveLeft(palette.left() + palette.width() + kGap);
  window.setWidth(std::max(kMinimumSide, std::min(window.width(), screen.width() - palette.width() - 45)));
  return window;
}

int scrollMaximum(int pictureSide, int canvasSide) { return std::max(0, pictureSide - canvasSide); }

QSize printSize(QSize picture, QSize page) {
  if (picture.isEmpty() || page.isEmpty()) return QSize();
  if (picture.width() < page.width() && picture.height() < page.height()) return picture;
  const double scale = std::min(double(page.width()) / picture.width(), double(page.height()) / picture.height());
  return QSize(std::max(1, int(picture.width() * scale)), std::max(1, int(picture.height() * scale)));
}

}  // namespace PictureWindowLayout
