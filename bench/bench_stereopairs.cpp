// The stereo-pair tools, one core.
//
// BatchPass is what one pass of the folder batch costs the user beside the
// palette's bookkeeping: read the two frames from their PICT files, run the
// two-frame anaglyph over the whole picture and write the result over the
// first frame through the save routine (fsync included). Every iteration
// starts from freshly read pictures, so their memory is as cold as in use.
//
// Interlace times the shutter viewer's Display on a 4000 x 3000 pair: the
// copy of the left picture into fresh memory and the even rows of the right.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "convert/Effects.h"
#include "picture/DocumentFiles.h"
#include "platform/PictureFiles.h"
#include "stereo/StereoPairs.h"

namespace {

Picture photoLike(int width, int height, int seed) {
  Picture picture(width, height);
  quint32 noise = 12345u + quint32(seed);
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 28);
      line[x] = 0xff000000u | (quint32((x * 255 / width + grain) & 0xff) << 16) |
                (quint32((y * 255 / height + grain + seed) & 0xff) << 8) | quint32(((x + y) / 30 + grain) & 0xff);
    }
  }
  return picture;
}

void BatchPass(benchmark::State& state) {
  QTemporaryDir folder;
  const QString first = folder.filePath("frame1.pict");
  const QString second = folder.filePath("frame2.pict");
  QString error;
  if (!PictureFiles::savePict(photoLike(1920, 1080, 0), first, &error) ||
      !PictureFiles::savePict(photoLike(1920, 1080, 7), second, &error)) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  for (auto _ : state) {
    Picture document = PictureFiles::open(first, &error);
    TwoFrameSettings settings;
    settings.secondFrame = PictureFiles::open(second, &error);
    Picture result = document;
    EffectRun run;
    twoFrameAnaglyph(document, result, result.rect(), settings, run);
    if (!DocumentFiles::exportPicture(result, first, &error)) state.SkipWithError(error.toStdString().c_str());
    benchmark::DoNotOptimize(result.row(0));
  }
}
BENCHMARK(BatchPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Interlace(benchmark::State& state) {
  const Picture left = photoLike(4000, 3000, 0);
  const Picture right = photoLike(4000, 3000, 7);
  for (auto _ : state) {
    Picture interlaced = StereoPairs::interlaceRows(left, right);
    benchmark::DoNotOptimize(interlaced.row(0));
  }
}
BENCHMARK(Interlace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
