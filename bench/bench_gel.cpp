// One gel button render at the largest size, 320 x 240 (target: under 5 ms,
// so the live preview follows every slider change).
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "effects/GelButton.h"

static void RenderGelButton(benchmark::State& state) {
  GelButtonSettings settings;
  settings.width = 320;
  settings.height = 240;
  settings.shadowStyle = int(state.range(0));
  settings.textSize = 36;
  for (auto _ : state) benchmark::DoNotOptimize(GelButton::Render(settings));
}
BENCHMARK(RenderGelButton)->Arg(0)->Arg(1)->ArgName("radial")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);  // fonts need a GUI application
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
