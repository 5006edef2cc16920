// Rotate Canvas (effect code 8): the whole picture, whatever the selection,
// turned or mirrored by the row of the "Rotate Canvas" pop-up:
//   0 clockwise quarter turn, 1 half turn, 2 counter-clockwise quarter turn
//   (the destination becomes a new picture of the turned size),
//   3 mirrored left to right, 4 mirrored top to bottom.
// Any other row (none chosen) leaves the picture as it is. The destination
// need not start as a copy of the source: every turn writes all of it.

#include "convert/Effects.h"

bool rotateCanvas(const Picture& source, Picture& destination, int turnRow, EffectRun& run) {
  auto turned = [&](Picture result) {
    if (result.isNull()) return false;
    destination = result;
    return true;
  };
  switch (CanvasTurn(turnRow)) {
    case CanvasTurn::Clockwise90: return turned(Rotate90CW(source, std::move(destination), run));
    case CanvasTurn::Clockwise180: return halfTurn(source, destination, run);
    case CanvasTurn::CounterClockwise90: return turned(rotate90CCW(source, std::move(destination), run));
    case CanvasTurn::FlipHorizontally: return flipHorizontally(source, destination, run);
    case CanvasTurn::FlipVertically: return flipVertically(source, destination, run);
  }
  destination = source;
  return !run.stopped();
}
