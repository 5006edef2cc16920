// The stereogram of a 4000 x 3000 depth picture with the whole picture
// selected, one core: random dots and a 72 x 72 tile. The generator alone
// writes into a work picture that is already there; the "Run" lines time
// what the user waits for after Convert: the run's two fresh work copies of
// the document, the stereogram, and the result composed through the
// selection mask.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "convert/ConvertSettings.h"
#include "stereo/StereogramGenerator.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A smooth grey gradient with a few brighter shapes: far at the top left,
// nearer to the bottom right, discs and a bar standing out of it.
const Picture& depthPicture() {
  static const Picture picture = [] {
    Picture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      quint32* line = p.row(y);
      for (int x = 0; x < kWidth; ++x) {
        int grey = 60 + (x + y) * 120 / (kWidth + kHeight);
        const double d1 = std::hypot(x - 1200.0, y - 1000.0), d2 = std::hypot(x - 2900.0, y - 1900.0);
        if (d1 < 500) grey = 255 - int(d1 / 10);
        if (d2 < 700) grey = 230 - int(d2 / 14);
        if (y > 2400 && y < 2700 && x > 500 && x < 3500) grey = 250;
        line[x] = 0xff000000u | (quint32(grey) << 16) | (quint32(grey) << 8) | quint32(grey);
      }
    }
    return p;
  }();
  return picture;
}

const QRect kWholeBox(0, 0, kWidth, kHeight);

StereogramSettings settings(bool randomStatic) {
  StereogramSettings s;
  s.seed = 1;
  s.randomStatic = randomStatic;
  if (!randomStatic) {
    s.tile = Picture(72, 72);
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 72; ++x) s.tile.row(y)[x] = 0xff000000u | quint32((x * 3) << 16 | (y * 3) << 8 | (x ^ y));
  }
  return s;
}

void generatorAlone(benchmark::State& state, bool randomStatic) {
  const Picture& depth = depthPicture();
  Picture destination = depth.copy();
  const StereogramSettings s = settings(randomStatic);
  EffectRun run;
  for (auto _ : state) {
    makeStereogram(s, depth, destination, kWholeBox, run);
    benchmark::ClobberMemory();
  }
}

void wholeRun(benchmark::State& state, bool randomStatic) {
  const Picture& document = depthPicture();
  QImage mask(kWidth, kHeight, QImage::Format_Grayscale8);
  mask.fill(0);
  const StereogramSettings s = settings(randomStatic);
  EffectRun run;
  for (auto _ : state) {
    Picture A = document.copy();
    Picture B = document.copy();
    makeStereogram(s, document, B, kWholeBox, run);
    writeBack(A, B, mask, WriteBack::ThroughSelection);
    benchmark::DoNotOptimize(A.row(0));
    benchmark::ClobberMemory();
  }
}

void BM_RandomDotStereogram(benchmark::State& state) { generatorAlone(state, true); }
void BM_TiledStereogram(benchmark::State& state) { generatorAlone(state, false); }
void BM_RandomDotStereogramRun(benchmark::State& state) { wholeRun(state, true); }
void BM_TiledStereogramRun(benchmark::State& state) { wholeRun(state, false); }

// The machine is shared: the fastest of a few repetitions is the figure.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

#define VOX_BENCH(name)                                                                                  \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ComputeStatistics(       \
      "min", fastest)->ReportAggregatesOnly(true)

VOX_BENCH(BM_RandomDotStereogram);
VOX_BENCH(BM_TiledStereogram);
VOX_BENCH(BM_RandomDotStereogramRun);
VOX_BENCH(BM_TiledStereogramRun);

}  // namespace

BENCHMARK_MAIN();
