// Export's encoders on a 4000 x 3000 photo-like picture: our PNG writer
// beside Qt's at its default level and at zlib level 1, JPEG and BMP from
// the 32-bit picture, and the whole write of a PNG file (encode, write,
// sync, rename) as the export's worker does it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QIODevice>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "picture/DocumentFiles.h"
#include "platform/formats/PngWriter.h"
#include "PhotoPicture.h"

namespace {

const Picture& photo() {
  static const Picture picture = photoPicture(4000, 3000);
  return picture;
}

// Counts what it is given and keeps nothing: the encoders alone.
class CountingDevice : public QIODevice {
public:
  CountingDevice() { open(QIODevice::WriteOnly); }
  qint64 written = 0;

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 length) override {
    written += length;
    return length;
  }
};

void BM_PngWriter(benchmark::State& state) {
  photo();
  qint64 size = 0;
  for (auto _ : state) {
    CountingDevice out;
    if (!PngWriter::write(photo().image(), out, nullptr)) state.SkipWithError("not written");
    size = out.written;
  }
  state.counters["MB"] = size / 1e6;
}
BENCHMARK(BM_PngWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

// format, quality (-1: the writer's default; for PNG 85 is zlib level 1).
void BM_QtWriter(benchmark::State& state, const char* format, int quality) {
  qint64 size = 0;
  for (auto _ : state) {
    CountingDevice out;
    QImageWriter writer(&out, format);
    writer.setQuality(quality);
    if (!writer.write(photo().image())) state.SkipWithError("not written");
    size = out.written;
  }
  state.counters["MB"] = size / 1e6;
}
BENCHMARK_CAPTURE(BM_QtWriter, PngDefault, "png", -1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_QtWriter, PngLevel1, "png", 85)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_QtWriter, Jpeg, "jpeg", -1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_QtWriter, Bmp, "bmp", -1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportPngFile(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath("exported.png");
  for (auto _ : state) {
    QString error;
    if (!DocumentFiles::exportPicture(photo(), path, &error)) state.SkipWithError(qPrintable(error));
  }
}
BENCHMARK(BM_ExportPngFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
