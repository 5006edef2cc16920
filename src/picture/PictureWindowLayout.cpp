/*
 * Works out window, canvas and print sizes by arithmetic alone, keeping no state and touching no
 * window. place sizes a window from the picture and derives its scroll ranges; withinScreen takes
 * a content rectangle, adds the frame, and fits it to the screen and beside the palette.
 */
#include "picture/PictureWindowLayout.h"

#include <algorithm>

namespace PictureWindowLayout {

PictureWindowPlacement place(QSize screen, int paletteLeft, int paletteWidth, QSize picture) {
  int width = screen.width() - paletteWidth - 45;
  int height = screen.height() - 50;
  // On a screen 1024 wide with a palette of 100 the limit is 879. A picture 300 wide gets a window
  // of 316 and no scrolling; one 2000 wide gets 879, a canvas of 863 and a scroll maximum of 1137.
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

namespace {

constexpr int kGap = 20, kMinimumSide = 64;

// The frame within area: moved first, then shrunk (withinScreen).
QRect withinArea(QRect content, QMargins frame, QRect area) {
  QRect outer = content.marginsAdded(frame);
  // The outer max wins when the frame is wider than the area: the left edge stays visible and the
  // surplus lies on the right, where setRight cuts it.
  outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
  outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
  outer.setRight(std::min(outer.right(), area.right()));
  outer.setBottom(std::min(outer.bottom(), area.bottom()));
  QRect placed = outer.marginsRemoved(frame);
  // Applied last, so the minimum holds even where the window then reaches past the area.
  placed.setSize(placed.size().expandedTo(QSize(kMinimumSide, kMinimumSide)));
  return placed;
}

}  // namespace

QRect withinScreen(QRect content, QMargins frame, QRect available, const PaletteArea& palette) {
  if (available.isEmpty()) return content;
  const QRect onScreen = withinArea(content, frame, available);
  if (palette.frame.isEmpty() || !onScreen.marginsAdded(frame).intersects(palette.frame)) return onScreen;
  // The room for the window's frame right and left of the palette.
  QRect right = available, left = available;
  // The larger bound wins. With palette content ending at 99, its frame at 103 and a window frame
  // of 4, the area starts at 116 and the content at 120, leaving columns 100 to 119 free.
  right.setLeft(std::max(palette.content.right() + 1 + kGap - frame.left(), palette.frame.right() + 1));
  left.setRight(std::min(palette.content.left() - 1 - kGap + frame.right(), palette.frame.left() - 1));
  const auto holds = [&frame](const QRect& side) {
    return side.width() >= kMinimumSide + frame.left() + frame.right() &&
           side.height() >= kMinimumSide + frame.top() + frame.bottom();
  };
  const bool wantsRight = content.center().x() >= palette.frame.center().x();
  const QRect& own = wantsRight ? right : left;
  const QRect& other = wantsRight ? left : right;
  if (holds(own)) return withinArea(content, frame, own);
  if (holds(other)) return withinArea(content, frame, other);
  // A screen too small for both: the palette is covered as little as the
  // screen allows.
  return onScreen;
}

int scrollMaximum(int pictureSide, int canvasSide) { return std::max(0, pictureSide - canvasSide); }

QSize printSize(QSize picture, QSize page) {
  if (picture.isEmpty() || page.isEmpty()) return QSize();
  if (picture.width() < page.width() && picture.height() < page.height()) return picture;
  // A 3000 x 1000 picture on a 600 x 800 page takes the factor 0.2 and prints at 600 x 200. The
  // max below keeps a very thin picture from rounding down to nothing.
  const double scale = std::min(double(page.width()) / picture.width(), double(page.height()) / picture.height());
  return QSize(std::max(1, int(picture.width() * scale)), std::max(1, int(picture.height() * scale)));
}

}  // namespace PictureWindowLayout
