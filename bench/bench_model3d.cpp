// Texture text of a 1024 x 1024 picture (target: the RGB32 body under 40 ms).
#include <benchmark/benchmark.h>

#include "model3d/TextureText.h"

static Picture testPicture() {
  Picture picture(1024, 1024);
  for (int y = 0; y < picture.Height(); ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < picture.Width(); ++x) line[x] = 0xff000000u | quint32(x * 7919 + y * 104729);
  }
  return picture;
}

static void PixMapBodyRgb32(benchmark::State& state) {
  const Picture picture = testPicture();
  for (auto _ : state) benchmark::DoNotOptimize(TextureText::PixMapBody(picture));
}
BENCHMARK(PixMapBodyRgb32)->Unit(benchmark::kMillisecond);

static void PackTextureArgb32(benchmark::State& state) {
  const Picture picture = testPicture();
  for (auto _ : state) benchmark::DoNotOptimize(TextureText::PackTexture(picture, 32, 255));
}
BENCHMARK(PackTextureArgb32)->Unit(benchmark::kMillisecond);

static void PackTextureRgb16(benchmark::State& state) {
  const Picture picture = testPicture();
  for (auto _ : state) benchmark::DoNotOptimize(TextureText::PackTexture(picture, 16, 0));
}
BENCHMARK(PackTextureRgb16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
