#pragma once
// Composes what the picture canvas shows while a selection is live: the
// visible part of the backdrop (the unscrolled copy of the document) with
// the tint laid over it through the overlay mask.
//
//   out = backdrop * m / 255 + tint * (255 - m) / 255   per channel,
//
// with m the overlay mask's grey at that canvas pixel (255: backdrop only,
// 0: pure tint). Canvas pixels past the backdrop's edge show white. The
// work is canvas-sized, whatever the document's size.

#include <QImage>
#include <QPoint>
#include <QRgb>

#include "platform/Picture.h"

namespace Overlay {

// canvas: Format_RGB32 at canvas size (written); mask: Grayscale8 of the
// same size; scroll: the backdrop pixel shown at canvas (0, 0).
void compose(const Picture& backdrop, QPoint scroll, const QImage& mask, QRgb tint, QImage& canvas);

// The canvas without overlay: the visible part of picture, white past its edge.
void plain(const Picture& picture, QPoint scroll, QImage& canvas);

}  // namespace Overlay
