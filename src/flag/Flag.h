#pragma once
// The palette's way into and out of the Animated Flag effect.

namespace Flag {

// Convert of effect code 10: the selection's box on a new flag window in
// the picture window's place. False (with a message, the palette as
// Convert found it) when there is nothing selected to wave.
bool StartFlag();

// "Apply Normal" and "Apply Anaglyph": the flag view becomes the document,
// with undo. The animation holds still while the view is rendered; false
// (with a message, the flag still open and waving) when the view gives no
// picture or the undo copy cannot be stored.
bool ApplyFlag(bool anaglyph);

}  // namespace Flag
