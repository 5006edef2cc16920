#pragma once
// Fixtures shared by the effect tests: small pictures with a distinct colour
// per pixel, channel helpers and a run that can be stopped part way.

#include <QImage>
#include <atomic>

#include "convert/ConvertSettings.h"
#include "convert/PixelMath.h"
#include "support/TestSupport.h"

namespace ConvertTest {

inline QRgb rgb(int r, int g, int b) { return QRgb((r << 16) | (g << 8) | b); }
inline QRgb colourAt(const Picture& picture, int x, int y) { return picture.row(y)[x] & 0x00ffffffu; }
inline QRgb grey(int level) { return rgb(level, level, level); }

// Every pixel a different colour: red from x, green from y, blue mixed.
inline Picture distinctPicture(int width, int height) {
  return TestSupport::makePicture(width, height, [](int x, int y) {
    return rgb((x * 37 + 11) & 0xff, (y * 53 + 7) & 0xff, (x * 13 + y * 29 + 101) & 0xff);
  });
}

inline Picture uniformPicture(int width, int height, QRgb colour) {
  return TestSupport::makePicture(width, height, [colour](int, int) { return colour; });
}

// A selection mask of size with rectangle selected (0) and the rest not (255).
inline QImage rectangleMask(QSize size, const QRect& selected) {
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(255);
  const QRect area = selected.intersected(QRect(QPoint(0, 0), size));
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::fill_n(mask.scanLine(y) + area.left(), area.width(), uchar(0));
  return mask;
}

// A run whose ExitNow rises once progress has reached stopAt.
struct StoppingRun {
  std::atomic<bool> exitNow{false};
  EffectRun run;
  explicit StoppingRun(int stopAt) {
    run.ExitNow = &exitNow;
    run.progress = [this, stopAt](int value, int) {
      if (value >= stopAt) exitNow = true;
    };
  }
};

}  // namespace ConvertTest
