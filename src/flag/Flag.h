#pragma once
// The palette's way into and out of the Animated Flag effect.

namespace Flag {

// Convert of effect code 10: the selection's box on a new flag window in
// the picture window's place. False (with a message, the palette as
// Convert found it) when there is nothing selected to wave.
bool StartFlag();

// Ends the flag and leaves the document as it was (the palette's Cancel):
// a running capture finished, the Convert caption back, CanApply and
// didDrag cleared, Window1::Clear3D, the flag window closed and the picture
// window shown.
void EndFlag();

// "Apply Normal" and "Apply Anaglyph": the flag view becomes the document,
// with undo. The animation holds still while the view is rendered; false
// (with a message, the flag still open and waving) when the view gives no
// picture or the undo copy cannot be stored.
bool ApplyFlag(bool anaglyph);

}  // namespace Flag
