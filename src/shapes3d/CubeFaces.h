#pragma once
// The face actions of the six-sided cube's face menu, on 32-bit pictures.

#include "platform/Picture.h"

namespace CubeFaces {

// Every channel v becomes 255 - v, in place.
void Invert(Picture& face);
// A new picture of the face's size, each pixel the grey of its largest
// channel (its HSV value at saturation 0).
Picture Greyscale(const Picture& face);
// A new picture, the face turned a quarter turn clockwise: pixel (x, y)
// lands at (height - 1 - y, x).
Picture Rotate90CW(const Picture& face);
// A new 32 x 32 picture of one colour.
Picture Plain(QRgb colour);

}  // namespace CubeFaces
