/*
 * Times disk work: writing and reading a 4000 x 3000 picture as a raw file, and storing
 * preferences in an ini file. Each benchmark uses its own temporary folder, removed when it ends,
 * and prepares its input before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/RawPictureFile.h"
#include "app/iniClass.h"

namespace {

Picture bigPicture() {
  Picture picture(4000, 3000);
  for (int y = 0; y < picture.Height(); ++y) {
    quint32* line = picture.row(y);
    // The unsigned product wraps at 32 bits and scatters neighbouring values; the OR forces alpha
    // to 255.
    for (int x = 0; x < picture.Width(); ++x) line[x] = 0xff000000u | quint32(x * 2654435761u ^ y);
  }
  return picture;
}

void UndoCopyWrite(benchmark::State& state) {
  QTemporaryDir folder;
  const Picture picture = bigPicture();
  const QString path = folder.filePath("undo.raw");
  for (auto _ : state) {
    if (!RawPictureFile::write(path, picture)) state.SkipWithError("write failed");
  }
}
BENCHMARK(UndoCopyWrite)->Unit(benchmark::kMillisecond);

void UndoCopyRead(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath("undo.raw");
  RawPictureFile::write(path, bigPicture());
  for (auto _ : state) benchmark::DoNotOptimize(RawPictureFile::read(path));
}
BENCHMARK(UndoCopyRead)->Unit(benchmark::kMillisecond);

// A window closing writes about forty settings, each a whole-file rewrite.
void FortyPreferenceWrites(benchmark::State& state) {
  QTemporaryDir folder;
  iniClass ini(folder.filePath("Voxtrope.ini"));
  // Fills all 80 entries first, so the timed writes replace existing keys. Taking key modulo 8 and
  // 10 gives 40 different pairs, as both repeat together only after 40.
  for (int section = 0; section < 8; ++section)
    for (int key = 0; key < 10; ++key)
      ini.SetPreference(QStringLiteral("Section%1").arg(section), QStringLiteral("Key%1").arg(key), "100");
  int value = 0;
  for (auto _ : state) {
    for (int key = 0; key < 40; ++key)
      ini.SetPreference(QStringLiteral("Section%1").arg(key % 8), QStringLiteral("Key%1").arg(key % 10),
                        QString::number(++value));
  }
}
BENCHMARK(FortyPreferenceWrites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
