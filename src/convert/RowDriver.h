#pragma once
// The loop every effect shares: walk the rows of a box, test the run's stop
// flag after each row and report progress. Effects are plain functions of
// (pictures, box, settings, EffectRun&) and never touch a widget, so the
// conversion thread, the tests and the benchmarks call them alike.

#include <QRect>
#include <atomic>
#include <functional>

struct EffectRun {
  // Raised by Cancel (or anything else that stops the run); may be null.
  const std::atomic<bool>* ExitNow = nullptr;
  // Progress reports (value, maximum); may be empty. Called from the thread
  // that runs the effect: the receiver posts it on to the event loop.
  std::function<void(int value, int maximum)> progress;

  bool stopped() const { return ExitNow && ExitNow->load(std::memory_order_relaxed); }
  void report(int value, int maximum) const {
    if (progress) progress(value, maximum);
  }
};

// Calls body(y) for every row from top to bottom (inclusive). Returns false
// when the run was stopped before the last row. Progress is reported about a
// hundred times over the rows, so it costs nothing measurable.
template <class Body>
bool forEachRow(const EffectRun& run, int top, int bottom, Body&& body) {
  const int rows = bottom - top + 1;
  if (rows <= 0) return !run.stopped();
  const int step = rows / 100 > 0 ? rows / 100 : 1;
  for (int y = top; y <= bottom; ++y) {
    body(y);
    if (run.stopped()) return false;
    const int done = y - top + 1;
    if (done % step == 0 || done == rows) run.report(done, rows);
  }
  return true;
}

// The box an effect works in, clipped to a picture of the given size.
inline QRect clippedBox(const QRect& box, const QSize& pictureSize) {
  return box.intersected(QRect(QPoint(0, 0), pictureSize));
}
