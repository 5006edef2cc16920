// The effects of the conversion run on a 4000 x 3000 picture with the whole
// picture selected, one core. The ImageMagick lines run the nearest
// ImageMagick operation once on the same picture (loaded from its own fast
// cache format, one thread) and report the command's time less the time of
// loading and discarding the picture alone; they are skipped when
// ImageMagick's convert is missing.

#include <benchmark/benchmark.h>

#include <QDir>
#include <algorithm>
#include <vector>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "convert/ConvertSettings.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like picture: smooth gradients with some texture.
const Picture& benchPicture() {
  // Filled on the first call and shared by all the benchmarks afterwards, so callers change copies
  // of it and not the picture itself.
  static const Picture picture = [] {
    Picture p(kWidth, kHeight);
    quint32 noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
      quint32* line = p.row(y);
      for (int x = 0; x < kWidth; ++x) {
        // The arithmetic wraps at 32 bits and the start value is fixed, so every run of the
        // program gets the same picture.
        noise = noise * 1664525u + 1013904223u;
        // The top four bits give a grain of 0 to 15.
        const int grain = int(noise >> 28);
        // The mask makes the sum wrap where it passes 255: at x = 3999 the gradient is 254, and a
        // grain of 15 turns 269 into 13. Blue peaks at 233 + 15 = 248 and does not wrap.
        const int r = (x * 255 / kWidth + grain) & 0xff;
        const int g = (y * 255 / kHeight + grain) & 0xff;
        const int b = ((x + y) / 30 + grain) & 0xff;
        line[x] = 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
      }
    }
    return p;
  }();
  return picture;
}

const QRect kWholeBox(0, 0, kWidth, kHeight);

// Zero marks a selected pixel and 255 an unselected one, so a mask filled with zero selects
// everything.
QImage wholeSelectionMask() {
  QImage mask(kWidth, kHeight, QImage::Format_Grayscale8);
  mask.fill(0);
  return mask;
}

// One run per iteration: B is refreshed from A outside the timing.
template <class Effect>
void runOnWorkPictures(benchmark::State& state, Effect&& effect) {
  const Picture& A = benchPicture();
  Picture B = A.copy();
  EffectRun run;
  for (auto _ : state) {
    state.PauseTiming();
    // A whole new copy, not just the pixels put back, because an effect may leave B with another
    // size, as a quarter turn does.
    B = A.copy();
    state.ResumeTiming();
    effect(A, B, run);
    // Makes the compiler treat the pixels as read, so the writes to B cannot be dropped.
    benchmark::ClobberMemory();
  }
}

// The code picks the effect and the settings carry its options; A is only referred to, while B
// travels through the work pair and back.
void runCode(benchmark::State& state, int code, const ConvertSettings& settings) {
  runOnWorkPictures(state, [&](const Picture& A, Picture& B, EffectRun& run) {
    WorkPictures work{A, std::move(B)};  // moved, so writing B does not copy it
    runEffect(code, settings, work, run);
    // Handing B back keeps the result alive past the lambda, so its memory is released by the next
    // untimed refresh and not within the timing.
    B = std::move(work.B);
  });
}

// The selection box and offsets the effects share; each benchmark adds only what its own effect
// needs.
ConvertSettings baseSettings() {
  ConvertSettings settings;
  settings.box = kWholeBox;
  settings.xOffset = 4;
  settings.yOffset = 2;
  return settings;
}

void BM_Anaglyph(benchmark::State& state) { runCode(state, 0, baseSettings()); }
void BM_AnaglyphYellowBlue(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.glassesYellowBlue = true;
  runCode(state, 0, settings);
}
void BM_FauxThreeD(benchmark::State& state) { runCode(state, 1, baseSettings()); }
void BM_Emboss(benchmark::State& state) { runCode(state, 2, baseSettings()); }
void BM_TwoFrame(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.secondFrame = benchPicture().copy();
  runCode(state, 5, settings);
}
void BM_DepthMap(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.depthMap = benchPicture().copy();
  runCode(state, 15, settings);
}
void BM_DepthMapOtherSize(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  // A quarter of the width but 700 rows for 3000, so the map differs from the picture in both size
  // and proportions.
  settings.depthMap = Picture(benchPicture().image().scaled(1000, 700));
  runCode(state, 15, settings);
}
void BM_Cutout(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.selectionMask = wholeSelectionMask();
  runCode(state, 12, settings);
}
void BM_DropShadowBlur5(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  // A selection inset from the edges, so the shadow has room to fall.
  settings.selectionMask = QImage(kWidth, kHeight, QImage::Format_Grayscale8);
  settings.selectionMask.fill(255);
  // The polygon describes the same rectangle as the zeros written to the mask below; the two must
  // be changed together.
  const QPolygon inset(QRect(200, 200, kWidth - 400, kHeight - 400));
  // Clears columns 200 to 3799 in rows 200 to 2799, leaving a band of 200 unselected pixels on
  // each side.
  for (int y = 200; y < kHeight - 200; ++y) std::fill_n(settings.selectionMask.scanLine(y) + 200, kWidth - 400, 0);
  settings.selection = {SelectionClass(true, inset)};
  settings.dropShadow.blur = 5;
  settings.dropShadow.border = true;
  runCode(state, 4, settings);
}

// All filters run under code 7 and are told apart by their row.
void runFilter(benchmark::State& state, FilterRow row) {
  ConvertSettings settings = baseSettings();
  settings.filterIndex = int(row);
  // A fixed seed makes Diffuse do the same work in each run; it is set for the other filters too.
  settings.diffuse.seed = 7;
  runCode(state, 7, settings);
}
void BM_Blur(benchmark::State& state) { runFilter(state, FilterRow::Blur); }
void BM_Sharpen(benchmark::State& state) { runFilter(state, FilterRow::Sharpen); }
void BM_Mosaic(benchmark::State& state) { runFilter(state, FilterRow::Mosaic); }
void BM_Diffuse(benchmark::State& state) { runFilter(state, FilterRow::Diffuse); }
void BM_NeonEdges(benchmark::State& state) { runFilter(state, FilterRow::NeonEdges); }
void BM_Invert(benchmark::State& state) { runFilter(state, FilterRow::Invert); }
void BM_Greyscale(benchmark::State& state) { runFilter(state, FilterRow::Grayscale); }
void BM_Fill(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.filterIndex = int(FilterRow::Fill);
  settings.fill = {0x3366cc, 60};
  runCode(state, 7, settings);
}
void BM_GradientVertical(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.filterIndex = int(FilterRow::Gradient);
  settings.gradient = {0xc80000, 0x000064, 70, true};
  runCode(state, 7, settings);
}
void BM_GradientHorizontal(benchmark::State& state) {
  ConvertSettings settings = baseSettings();
  settings.filterIndex = int(FilterRow::Gradient);
  // Differs from the vertical case only in the last value, so the two times can be compared
  // directly.
  settings.gradient = {0xc80000, 0x000064, 70, false};
  runCode(state, 7, settings);
}

// Turns and flips share code 8, with the row choosing between them. A quarter turn makes 4000 x
// 3000 into 3000 x 4000.
void runTurn(benchmark::State& state, CanvasTurn turn) {
  ConvertSettings settings = baseSettings();
  settings.turnRow = int(turn);
  runCode(state, 8, settings);
}
void BM_RotateClockwise90(benchmark::State& state) { runTurn(state, CanvasTurn::Clockwise90); }
void BM_Rotate180(benchmark::State& state) { runTurn(state, CanvasTurn::Clockwise180); }
void BM_RotateCounterClockwise90(benchmark::State& state) { runTurn(state, CanvasTurn::CounterClockwise90); }
void BM_FlipHorizontally(benchmark::State& state) { runTurn(state, CanvasTurn::FlipHorizontally); }
void BM_FlipVertically(benchmark::State& state) { runTurn(state, CanvasTurn::FlipVertically); }

// Progress and cancel wired up as the conversion thread wires them.
void BM_EmbossWithProgressAndCancel(benchmark::State& state) {
  // Stays false throughout, so the effect is never asked to stop. The run keeps a pointer to this
  // flag and a reference to the counter, and both outlive it because the run belongs to
  // runOnWorkPictures.
  std::atomic<bool> exitNow{false};
  int reports = 0;
  runOnWorkPictures(state, [&](const Picture& A, Picture& B, EffectRun& run) {
    run.ExitNow = &exitNow;
    run.progress = [&](int, int) { ++reports; };
    // The same box and offsets as baseSettings, so the gap to BM_Emboss shows what reporting and
    // cancelling cost.
    emboss(A, B, kWholeBox, {4, 2}, run);
  });
  benchmark::DoNotOptimize(reports);
}

// A yardstick for the effects: the cost of just copying the 12 million pixels, 48 MB at four bytes
// each.
void BM_PlainCopy(benchmark::State& state) {
  for (auto _ : state) {
    Picture copy = benchPicture().copy();
    benchmark::DoNotOptimize(copy.row(0));
  }
}

// The machine is shared: each effect runs in a few repetitions and the
// fastest one ("_min") is the figure to compare.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Each repetition lasts at least 0.2 seconds, and only the figures computed over the five are
// printed, not the repetitions themselves.
#define VOX_BENCH(name)                                                                                  \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(5)->ComputeStatistics(       \
      "min", fastest)->ReportAggregatesOnly(true)

VOX_BENCH(BM_PlainCopy);
VOX_BENCH(BM_Anaglyph);
VOX_BENCH(BM_AnaglyphYellowBlue);
VOX_BENCH(BM_FauxThreeD);
VOX_BENCH(BM_Emboss);
VOX_BENCH(BM_EmbossWithProgressAndCancel);
VOX_BENCH(BM_TwoFrame);
VOX_BENCH(BM_DepthMap);
VOX_BENCH(BM_DepthMapOtherSize);
VOX_BENCH(BM_Cutout);
VOX_BENCH(BM_FlipHorizontally);
VOX_BENCH(BM_FlipVertically);
VOX_BENCH(BM_RotateClockwise90);
VOX_BENCH(BM_Rotate180);
VOX_BENCH(BM_RotateCounterClockwise90);
VOX_BENCH(BM_Invert);
VOX_BENCH(BM_Greyscale);
VOX_BENCH(BM_Sharpen);
VOX_BENCH(BM_NeonEdges);
VOX_BENCH(BM_Mosaic);
VOX_BENCH(BM_GradientVertical);
VOX_BENCH(BM_GradientHorizontal);
VOX_BENCH(BM_Fill);
VOX_BENCH(BM_Blur);
VOX_BENCH(BM_Diffuse);
VOX_BENCH(BM_DropShadowBlur5);

// --- ImageMagick beside us ---

QString imageMagick() {
  // The usual path is tried before the search path; if neither has the program the result is an
  // empty string, which the fixture tests for.
  if (QFile::exists("/usr/bin/convert")) return "/usr/bin/convert";
  return QStandardPaths::findExecutable("convert");
}

// Prepares the picture file once and times its loading. An empty picture path is the sign that
// ImageMagick cannot be used.
struct MagickFixture {
  QTemporaryDir folder;
  QString program = imageMagick();
  QString picture;
  qint64 loadOnlyMs = -1;

  MagickFixture() {
    if (program.isEmpty() || !folder.isValid()) return;
    const QString ppm = folder.filePath("bench.ppm");
    picture = folder.filePath("bench.mpc");
    // The picture goes out as PPM and is converted to the cache format; if either step fails the
    // path is cleared, so the benchmarks skip.
    if (!benchPicture().image().save(ppm, "PPM") || QProcess::execute(program, {ppm, picture}) != 0) {
      picture.clear();
      return;
    }
    // With no operation the command just loads and discards the picture, giving the time to
    // subtract later.
    loadOnlyMs = timeCommand({});
  }
  // Returns the milliseconds from starting the process to its exit, or -1 if it fails. The thread
  // limit stands before the picture so that it already holds while loading.
  qint64 timeCommand(const QStringList& operation) const {
    QStringList arguments = {"-limit", "thread", "1", picture};
    arguments << operation << "null:";
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(program, arguments) != 0) return -1;
    return timer.elapsed();
  }
};

// Built at the first call and kept until the program ends, so the temporary folder stays in place
// for every ImageMagick benchmark.
const MagickFixture& magick() {
  static const MagickFixture fixture;
  return fixture;
}

void BM_ImageMagick(benchmark::State& state, QStringList operation) {
  const MagickFixture& fixture = magick();
  if (fixture.picture.isEmpty()) {
    state.SkipWithError("ImageMagick's convert is missing");
    return;
  }
  for (auto _ : state) {
    const qint64 total = fixture.timeCommand(operation);
    if (total < 0) {
      state.SkipWithError("ImageMagick failed");
      return;
    }
    // The library wants seconds: 350 ms in all with 120 ms of loading reports 0.23. Timing noise
    // can put a quick operation below the load time, so the difference is held at zero or above.
    state.SetIterationTime(double(std::max<qint64>(total - fixture.loadOnlyMs, 0)) / 1000.0);
    state.counters["with_load_ms"] = double(total);
  }
}

// Manual time makes the library use the reported difference and not the loop's own clock. The
// variable arguments become separate list entries, so "-rotate" and "90" reach the command as two
// arguments.
#define VOX_MAGICK(name, ...)                                                          \
  BENCHMARK_CAPTURE(BM_ImageMagick, name, QStringList{__VA_ARGS__})                   \
      ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)

VOX_MAGICK(negate, "-negate");
VOX_MAGICK(rotate_90, "-rotate", "90");
VOX_MAGICK(flop, "-flop");
VOX_MAGICK(emboss_1, "-emboss", "1");
VOX_MAGICK(grayscale_brightness, "-grayscale", "Brightness");
VOX_MAGICK(convolve_square_1, "-morphology", "Convolve", "Square:1");
VOX_MAGICK(sharpen_0x1, "-sharpen", "0x1");
VOX_MAGICK(edge_1, "-edge", "1");
VOX_MAGICK(spread_5, "-spread", "5");

}  // namespace

BENCHMARK_MAIN();
