#pragma once
// The two ways out of the deform editor, for the palette's Cancel and the
// deform page's Apply.

namespace Deform {

// Closes the editor and leaves the document as it was: the Convert caption
// back, CanApply and didDrag cleared, the palette out of 3D mode and the
// picture window shown again.
void EndEditor();

// The editor's view, without wire frame and tiles, becomes the document
// (with undo) and the picture window takes the editor's place. The view is
// rendered and checked first: when it gives no picture, or the undo copy
// cannot be stored, a message says so and the editor stays open with the
// document untouched. True when applied.
bool ApplyEditor();

}  // namespace Deform
