// PICT encode and decode of a 4000 x 3000 picture; each must stay under
// 100 ms on one core in a release build (scripts/bench runs it on the idlest core).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

#include "platform/formats/PictCodec.h"
#include "platform/Picture.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Photo-like content: smooth gradients with sensor-like noise, flat areas,
// hard-edged graphics and pure noise, in bands, so the packer meets long
// runs, short runs and long literals in realistic proportions.
Picture variedPicture(bool noiseOnly) {
  Picture picture(kWidth, kHeight);
  quint32 state = 0x9e3779b9u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int y = 0; y < kHeight; ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < kWidth; ++x) {
      quint32 c;
      const int band = noiseOnly ? 2 : ((x / 500) + (y / 750)) % 4;
      switch (band) {
        case 0: {  // gradient with a little noise
          const quint32 n = next() & 3;
          c = (((x * 255 / kWidth) + n) << 16) | (((y * 255 / kHeight) + n) << 8) | ((x + y) & 0xff);
          break;
        }
        case 1:  // flat
          c = 0x3060a0u;
          break;
        case 2:  // noise
          c = next() & 0xffffffu;
          break;
        default:  // graphics: stripes and checks
          c = ((x / 16 + y / 16) & 1) ? 0xffffffu : (x % 50 < 3 ? 0xff0000u : 0x000000u);
          break;
      }
      line[x] = 0xff000000u | (c & 0xffffffu);
    }
  }
  return picture;
}

const Picture& source(bool noiseOnly) {
  static const Picture varied = variedPicture(false);
  static const Picture noise = variedPicture(true);
  return noiseOnly ? noise : varied;
}

void BM_PictEncode(benchmark::State& state) {
  const Picture& picture = source(state.range(0) != 0);
  qsizetype size = 0;
  for (auto _ : state) {
    QByteArray bytes = PictCodec::encode(picture);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["MB_out"] = double(size) / 1e6;
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_PictDecode(benchmark::State& state) {
  const Picture& picture = source(state.range(0) != 0);
  const QByteArray bytes = PictCodec::encode(picture);
  for (auto _ : state) {
    QString error;
    Picture decoded = PictCodec::decode(bytes, &error);
    if (decoded.isNull() || decoded.constRow(kHeight - 1)[kWidth - 1] != picture.constRow(kHeight - 1)[kWidth - 1]) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(decoded.constRow(0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

}  // namespace

// Argument 0: varied content; 1: pure noise (the packer's worst case).
BENCHMARK(BM_PictEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
