// The iPhoto album index reader against arbitrary bytes. Reading must not
// crash or hang, and the model must hold together: every row an album
// lists is a picture of the model.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "iphoto/AlbumIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
  buffer.open(QIODevice::ReadOnly);
  iPhotoClass model;
  AlbumIndex::load(buffer, qint64(size), model);
  for (int album = 0; album < model.Albums.size(); ++album) {
    if (model.Albums[album].Name.isEmpty()) std::abort();
    for (int row : model.picturesOf(album))
      if (row < 0 || row >= model.Pictures.size()) std::abort();
  }
  return 0;
}
