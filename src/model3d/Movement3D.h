#pragma once
// Keyboard movement of the 3D shape and six-sided cube previews: one typed
// key becomes one small move, turn or size change of the previewed model.
//
//   key                      change                       large   small
//   28 / 29 (left / right)   Position X - / + step        1.0     0.1
//   30 / 31 (up / down)      Position Y + / - step        1.0     0.1
//   Q / W                    Pitch + / - step (radians)   0.25    0.025
//   A / S                    Roll + / - step              0.25    0.025
//   Z / X                    Yaw + / - step               0.25    0.025
//   "," "<" / "." ">"        Scale - / + step             0.075   0.0075
//
// Letters act in either case. Moves run along the world X and Y axes; turns
// are about the model's own axes on top of its orientation. Shrinking stops
// at kMinimumScale: a model never collapses to nothing or turns inside out.
// Escape (27) changes nothing here; the caller ends the preview.

#include <QString>

#include "platform/3d/Element3D.h"

namespace Movement3D {

constexpr double kMinimumScale = 0.001;

enum class KeyResult {
  Unchanged,  // no row of the table: nothing to render
  Changed,    // the model changed: render the view once
  Escape,     // the Escape key: end the preview
};

// Applies one key of the table to the model.
KeyResult ApplyPreviewKey(Element3D& model, const QString& key, bool largeSteps);

// Where the palette and the shape window send a key, by the chosen effect.
enum class Route {
  Preview,  // effect codes 6 and 14: ApplyPreviewKey on the shape window's model
  Deform,   // effect code 9 while a 3D window is open: the deform editor's own table
  Nowhere,  // every other case: the key changes nothing
};
Route RouteFor(int effectCode, bool isIn3DMode);

// A key of the movement tables (the previews' and the deform editor's share
// their keys) or Escape: while 3D mode is on, such a key typed anywhere in
// the palette moves the model, whatever control has the focus.
bool IsMovementKey(const QString& key);

}  // namespace Movement3D
