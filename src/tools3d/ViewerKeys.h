#pragma once
// The 3DMF viewer's held keys. Every tick of the viewer's key timer, each
// key held moves, turns or sizes the model once, all in the same tick:
//
//   key                 change                       large   small
//   left / right        Position X - / + step        5.0     0.5
//   up / down           Position Y + / - step        5.0     0.5
//   Q / W               Pitch - / + step (radians)   0.1     0.01
//   A / S               Roll - / + step              0.1     0.01
//   Z / X               Yaw - / + step               0.1     0.01
//   "," "<" / "." ">"   Scale - / + step             0.1     0.01
//
// As in the program's other previews, shrinking stops at
// Movement3D::kMinimumScale.

#include "platform/3d/Element3D.h"

namespace ViewerKeys {

// One tick over the keys KeyState holds; true when the model changed.
bool ApplyHeldKeys(Element3D& model, bool largeSteps);

}  // namespace ViewerKeys
