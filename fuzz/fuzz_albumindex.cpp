// The iPhoto album index reader against arbitrary bytes. Reading must not
// crash or hang, and must take time in step with the input (a reader that
// slows down with the square of something an index holds, such as the
// attributes of one element, shows here long before the fuzzer's timeout);
// the model must hold together: every row an album lists is a picture of
// the model, and the text kept is no longer than the input.
//
// The time judged is the processor time of the reading thread
// (ReadingBudget.h). A count of the reader's own steps would be steadier
// still, but would count only the loops someone thought to count, while the
// slowness this looks for is the kind nobody expected.
//
// The fuzzer is run with room for large inputs (scripts/fuzz), which the
// faults of long strings and many attributes need.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ReadingBudget.h"
#include "iphoto/AlbumIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
  buffer.open(QIODevice::ReadOnly);
  iPhotoClass model;
  const qint64 spent = ReadingBudget::spentOn([&] { AlbumIndex::load(buffer, qint64(size), model); });
  if (spent > ReadingBudget::allowedMilliseconds(size)) {
    std::fprintf(stderr, "reading %zu bytes took %lld ms of processor time\n", size, static_cast<long long>(spent));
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
