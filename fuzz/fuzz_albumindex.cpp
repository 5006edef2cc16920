// The iPhoto album index reader against arbitrary bytes. Reading must not
// crash or hang, and must take time in step with the input (a reader that
// slows down with the square of something an index holds, such as the
// attributes of one element, shows here long before the fuzzer's timeout);
// the model must hold together: every row an album lists is a picture of
// the model, and the text kept is no longer than the input.
//
// The fuzzer is run with room for large inputs (scripts/fuzz), which the
// faults of long strings and many attributes need.
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "iphoto/AlbumIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
  buffer.open(QIODevice::ReadOnly);
  iPhotoClass model;
  QElapsedTimer clock;
  clock.start();
  AlbumIndex::load(buffer, qint64(size), model);
  // Linear reading takes a few hundredths of a millisecond per KB, a tenth
  // under the sanitizers; a quarter second plus a millisecond per KB leaves
  // a wide margin.
  const qint64 budget = 250 + qint64(size / 1024);
  if (clock.elapsed() > budget) {
    std::fprintf(stderr, "reading %zu bytes took %lld ms\n", size, static_cast<long long>(clock.elapsed()));
    std::abort();
  }
  qsizetype kept = 0;
  for (int album = 0; album < model.Albums.size(); ++album) {
    if (model.Albums[album].Name.isEmpty()) std::abort();
    kept += model.Albums[album].Name.size();
    for (int row : model.picturesOf(album))
      if (row < 0 || row >= model.Pictures.size()) std::abort();
  }
  for (const ImageClass& picture : model.Pictures) kept += picture.ImagePath.size() + picture.ThumbPath.size();
  if (kept > qsizetype(size)) std::abort();
  return 0;
}
