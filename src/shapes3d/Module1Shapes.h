#pragma once
// The shape preview's entry points in Module1: the textured shape of the 3D
// Shapes effect built into the shape window, and the keys of the previews.

#include <QString>
#include <functional>

#include "platform/Picture.h"

namespace Module1 {

// Builds the 3D Shapes model from the texture picture: its pixel-map body
// into frm3DShape::PixMap, the template of Window1::ShapeIndex filled with
// it into Stored3DMF, a new frm3DShape::Obj3D read from that text, placed
// for its shape and appended to the shape view; the camera set, both lights
// at the palette's Slider3, the view rendered. PBar follows the rows and
// ends at 0.
void ConvertTo3DMF(const Picture& pic);

// One key typed in the palette (in 3D mode) or in the shape window. Effect
// codes 6 and 14: moves, turns or scales the shape window's model by
// Movement3D's table (large steps while Window1::CheckBox2 is checked) and
// renders once; Escape ends the preview and leaves the document as it was.
// Effect code 9 in 3D mode: the deform editor's own table.
void Movement3D(const QString& key);

// Set by the deform editor: its key table (TDDeform.DeformMovement).
inline std::function<void(const QString& key)> deformMovement;

}  // namespace Module1
