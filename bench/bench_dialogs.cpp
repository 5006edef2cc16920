#include <benchmark/benchmark.h>

#include "dialogs/ImageSize.h"

namespace {

Picture bigPicture() {
  Picture picture(4000, 3000);
  for (int y = 0; y < picture.Height(); ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < picture.Width(); ++x) line[x] = 0xff000000u | quint32(x * 2654435761u ^ y);
  }
  return picture;
}

// Qt's smooth scaling splits the rows over its own thread pool, so the
// benchmark thread's CPU time alone misses most of the work: each run reports
// the wall time ("Time") and the whole process's CPU time ("CPU").
void ScaleHalf(benchmark::State& state) {
  const Picture source = bigPicture();
  for (auto _ : state) benchmark::DoNotOptimize(ImageSize::scaled(source, {2000, 1500}));
}
BENCHMARK(ScaleHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// What OK does before the window redraws: the scaled picture and the undo
// copy of the old one in memory (the store's fresh copy).
void ScaleHalfWithUndoCopy(benchmark::State& state) {
  const Picture source = bigPicture();
  for (auto _ : state) {
    Picture scaled = ImageSize::scaled(source, {2000, 1500});
    Picture undo(source.image().copy());
    benchmark::DoNotOptimize(scaled);
    benchmark::DoNotOptimize(undo);
  }
}
BENCHMARK(ScaleHalfWithUndoCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void EnlargeDouble(benchmark::State& state) {
  const Picture source = bigPicture().copy(QRect(0, 0, 2000, 1500));
  for (auto _ : state) benchmark::DoNotOptimize(ImageSize::scaled(source, {4000, 3000}));
}
BENCHMARK(EnlargeDouble)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
