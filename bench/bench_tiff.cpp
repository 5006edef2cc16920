// The TIFF reader (TiffReader::read: header, checks, decode into a new
// picture's rows) on a 4000 x 3000 photo-like picture, beside libtiff's own
// decode of every strip into a warm buffer, the floor it is held against.
// The files are written as libtiff-based programs write them: 8-bit RGB in
// libtiff's default strips of about 8 KB, LZW (with the horizontal
// predictor, as ImageMagick and GIMP write it, and without) and
// uncompressed. Run on one core: taskset -c N build-bench/bench/bench_tiff
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <vector>

#include "PhotoPicture.h"
#include "platform/formats/TiffReader.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Bytes in memory as a file for libtiff, reading only.
struct Memory {
  // Borrowed, not copied: the array has to outlive the TIFF handle opened on it.
  const QByteArray* bytes;
  qint64 position = 0;
};
tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
  auto* memory = static_cast<Memory*>(handle);
  // Clamped to what is left: with 100 bytes and the position at 90, a request for 64 gives 10; a
  // position past the end gives 0, never a negative count.
  const qint64 count = std::max<qint64>(0, std::min<qint64>(size, memory->bytes->size() - memory->position));
  std::memcpy(buffer, memory->bytes->constData() + memory->position, std::size_t(count));
  memory->position += count;
  return count;
}
tmsize_t writeMemory(thandle_t, void*, tmsize_t) { return 0; }
toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* memory = static_cast<Memory*>(handle);
  // SEEK_SET takes the 0 base. The offset arrives unsigned, so the cast below turns a wrapped
  // negative one back into a step backwards.
  const qint64 base = whence == SEEK_CUR ? memory->position : whence == SEEK_END ? memory->bytes->size() : 0;
  memory->position = base + qint64(offset);
  return toff_t(memory->position);
}
// Nothing to release: the caller owns both the bytes and the Memory.
int closeMemory(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return toff_t(static_cast<Memory*>(handle)->bytes->size()); }
// Returning 1 offers libtiff the array itself as the mapped file, so strip data need not pass
// through readMemory.
int mapMemory(thandle_t handle, void** base, toff_t* size) {
  auto* memory = static_cast<Memory*>(handle);
  *base = const_cast<char*>(memory->bytes->constData());
  *size = toff_t(memory->bytes->size());
  return 1;
}
void unmapMemory(thandle_t, void*, toff_t) {}

// Goes through a real file and returns its bytes, which stay valid after the temporary folder is
// removed on return. The source picture is static, so the variants share the same pixels.
QByteArray writeTiff(uint16_t compression, uint16_t predictor) {
  static const Picture picture = photoPicture(kWidth, kHeight);
  QTemporaryDir folder;
  const QByteArray path = folder.filePath("photo.tif").toLocal8Bit();
  TIFF* tiff = TIFFOpen(path.constData(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  // The predictor tag belongs to the codec, so libtiff accepts it only once the compression is
  // set.
  if (predictor != PREDICTOR_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictor);
  // Derived from the row size, so the width, sample and layout tags must come first. A row is 4000
  // * 3 = 12000 bytes, more than 8 KB, so each strip holds one row.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<uchar> row(std::size_t(kWidth) * 3);
  for (int y = 0; y < kHeight; ++y) {
    const quint32* pixels = picture.constRow(y);
    for (int x = 0; x < kWidth; ++x) {
      // Drops the alpha byte: 0xff102030 becomes 10 20 30 in hex.
      row[3 * x] = uchar(pixels[x] >> 16);
      row[3 * x + 1] = uchar(pixels[x] >> 8);
      row[3 * x + 2] = uchar(pixels[x]);
    }
    // The horizontal predictor may difference the buffer in place; the row is refilled before each
    // write, so that does not matter.
    TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
  }
  // Closing writes out the last strip and the directory, so it must come before the file is read
  // back.
  TIFFClose(tiff);
  QFile file(QString::fromLocal8Bit(path));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// Each kind is made on first request and then kept. Both benchmarks call this ahead of their
// loops, so writing the file is not timed, and map references stay valid as other kinds are added.
const QByteArray& file(int kind) {
  static std::map<int, QByteArray> files;
  if (!files.count(kind))
    files[kind] = kind == 0 ? writeTiff(COMPRESSION_NONE, PREDICTOR_NONE)
                  : kind == 1 ? writeTiff(COMPRESSION_LZW, PREDICTOR_NONE)
                              : writeTiff(COMPRESSION_LZW, PREDICTOR_HORIZONTAL);
  return files[kind];
}

void BM_LibtiffAlone(benchmark::State& state) {
  const QByteArray& bytes = file(int(state.range(0)));
  // Filling with 1 touches the pages beforehand, keeping page faults out of the timing.
  std::vector<uchar> warm(std::size_t(kWidth) * kHeight * 3, 1);
  for (auto _ : state) {
    // A new Memory starts each open at position 0.
    Memory memory{&bytes};
    TIFF* tiff = TIFFClientOpen("photo", "r", &memory, readMemory, writeMemory, seekMemory, closeMemory,
                                sizeOfMemory, mapMemory, unmapMemory);
    const tmsize_t stripSize = TIFFStripSize(tiff);
    uchar* at = warm.data();
    for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip)
      at += TIFFReadEncodedStrip(tiff, strip, at, stripSize);
    TIFFClose(tiff);
    // The strips are packed end to end, so a full decode ends exactly 36,000,000 bytes in.
    if (at != warm.data() + warm.size()) {
      state.SkipWithError("short decode");
      break;
    }
    benchmark::DoNotOptimize(warm.data());
  }
  state.counters["MB"] = bytes.size() / 1e6;
}

void BM_TiffReader(benchmark::State& state) {
  const QByteArray& bytes = file(int(state.range(0)));
  for (auto _ : state) {
    QString reason;
    // The result is built anew each time, so its allocation is part of the figure, unlike the
    // reused buffer above.
    const PictureFormats::Decoded decoded = TiffReader::read(bytes, &reason);
    if (decoded.picture.size() != QSize(kWidth, kHeight)) {
      state.SkipWithError(qPrintable(reason));
      break;
    }
    benchmark::DoNotOptimize(decoded.picture.constRow(0));
  }
}

// 0 uncompressed, 1 LZW, 2 LZW with the horizontal predictor.
BENCHMARK(BM_LibtiffAlone)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
// Same arguments and iteration count as the libtiff rows, so the two compare kind by kind.
BENCHMARK(BM_TiffReader)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
