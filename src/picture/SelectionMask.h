#pragma once
// The two grey pictures made from a selection, in the program's mask
// convention (0 black = selected / opaque, 255 white = see-through).
//
// Selection mask: white everywhere, then each polygon in list order filled
// black when it adds and white when it cuts out, so later polygons
// overwrite earlier ones.
//
// Overlay mask (the tint layer's mask): white everywhere; an adding polygon
// is filled with OverlayInside (the tint shows at 55/255) and its outline
// drawn black (pure tint); a cut-out polygon is filled and outlined white.

#include <QImage>
#include <QSize>

#include "picture/SelectionClass.h"

namespace SelectionMask {

constexpr uchar Selected = 0;
constexpr uchar NotSelected = 255;
constexpr uchar OverlayInside = 0xC8;
constexpr uchar OverlayOutline = 0;

// A Grayscale8 picture of size; null when it cannot be allocated.
QImage build(const Selection& selection, QSize size);

// Redraws the overlay mask into mask (Grayscale8, any size) in place, so a
// drag does not allocate a new canvas-sized picture at every step.
void drawOverlay(const Selection& selection, QImage& mask);

}  // namespace SelectionMask
