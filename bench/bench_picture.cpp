// One drag event of the selection tools on a 4000 x 3000 document shown in
// the canvas of a picture window on a 1920 x 1080 screen (1602 x 1014):
// the overlay mask is redrawn from the polygons and composed with the
// visible part of the document. Must stay well under 10 ms.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>

#include "picture/Overlay.h"
#include "picture/SelectionMask.h"

namespace {

const QSize kCanvas(1602, 1014);

Picture document() {
  Picture picture(4000, 3000);
  for (int y = 0; y < picture.Height(); ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < picture.Width(); ++x) line[x] = 0xff000000u | quint32((x * 7) ^ (y * 13));
  }
  return picture;
}

// A lasso of many points winding round the canvas, as a long free-hand drag leaves.
Selection lasso(int points) {
  QPolygon outline;
  for (int i = 0; i < points; ++i) {
    const double angle = 2 * M_PI * i / points;
    const double radius = 450 + 40 * std::sin(angle * 17);
    outline << QPoint(800 + int(radius * std::cos(angle)), 500 + int(radius * std::sin(angle)));
  }
  return {SelectionClass(true, outline)};
}

void dragUpdate(benchmark::State& state, const Selection& selection) {
  static const Picture backdrop = document();
  QImage mask(kCanvas, QImage::Format_Grayscale8);
  QImage canvas(kCanvas, QImage::Format_RGB32);
  for (auto _ : state) {
    SelectionMask::drawOverlay(selection, mask);
    Overlay::compose(backdrop, QPoint(1200, 900), mask, qRgb(0, 255, 0), canvas);
    benchmark::DoNotOptimize(canvas.constBits());
  }
}

void BM_DragUpdateRectangle(benchmark::State& state) {
  const Selection rectangle{SelectionClass(
      true, QPolygon({QPoint(100, 80), QPoint(100, 900), QPoint(1500, 900), QPoint(1500, 80)}))};
  dragUpdate(state, rectangle);
}
BENCHMARK(BM_DragUpdateRectangle)->Unit(benchmark::kMillisecond);

void BM_DragUpdateLasso(benchmark::State& state) { dragUpdate(state, lasso(int(state.range(0)))); }
BENCHMARK(BM_DragUpdateLasso)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Adding and cutting polygons over the whole canvas.
void BM_DragUpdateManyPolygons(benchmark::State& state) {
  Selection selection;
  for (int i = 0; i < 20; ++i) {
    const int x = 40 * i, y = 30 * i;
    selection.append(SelectionClass(i % 3 != 2, QPolygon({QPoint(x, y), QPoint(x, y + 600), QPoint(x + 700, y + 600),
                                                          QPoint(x + 700, y)})));
  }
  dragUpdate(state, selection);
}
BENCHMARK(BM_DragUpdateManyPolygons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
