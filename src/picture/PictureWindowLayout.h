#pragma once
// Where the picture window goes and how large it is, from the screen, the
// palette and the picture; and how large a printed picture is on its page.

#include <QMargins>
#include <QRect>
#include <QSize>

// The window keeps a band this wide on the right and at the bottom for the
// scroll bars; its canvas is the rest.
constexpr int kScrollBand = 16;

struct PictureWindowPlacement {
  QRect window;          // content rectangle on the screen
  QSize canvas;          // window less the scroll band each way
  int horizontalMaximum; // picture width less canvas width (never below 0)
  int verticalMaximum;
  QSize maximumSize;     // picture + the scroll band each way
};

namespace PictureWindowLayout {

// The window sits at top 45, 20 pixels right of the palette. Its width is
// limited to the screen less the palette less 45, its height to the screen
// less 50; a picture strictly smaller than a limit gets a window exactly the
// scroll band larger than itself in that direction.
PictureWindowPlacement place(QSize screen, int paletteLeft, int paletteWidth, QSize picture);

// The palette as the picture window keeps clear of it, on the screen: its
// content area (the open step's 20-pixel gap is measured from it) and its
// whole window with the window manager's frame.
struct PaletteArea {
  QRect content;
  QRect frame;
};

// The one rule for the picture window's place and size, whatever sized it
// (open, a turn, Crop, Image Size, the end of a 3D window, the palette
// widening, a new frame from a window manager). It returns the window's
// content rectangle once its frame (the content with margins around it)
// lies within the screen's available area: first moved, left or up as far
// as it must (or right and down, onto the area), then shrunk at the right
// and bottom edges, never below the window's 64 x 64 minimum. The scroll
// bars reach the rest of the picture. A frame that would then overlap the
// palette's goes beside the palette instead, on the side the window wanted
// to be (the other side when its own cannot hold the minimum), its content
// 20 pixels from the palette's as the open step puts it (further when
// thick frames would touch), and shrinks to the room there rather than
// cover the palette. A window that fits stays as it is; with no area known
// nothing changes; with no palette (an empty frame) only the screen counts.
QRect withinScreen(QRect content, QMargins frame, QRect available, const PaletteArea& palette);

// A scroll bar's maximum for a picture side and a canvas side: a canvas
// larger than the picture scrolls nowhere, rather than to a negative value.
int scrollMaximum(int pictureSide, int canvasSide);

// The printed size: the picture at its own size when it is strictly smaller
// than the page both ways, else scaled by the one factor
// min(page width / picture width, page height / picture height), so it
// fills the page in one direction and fits in the other.
QSize printSize(QSize picture, QSize page);

}  // namespace PictureWindowLayout
