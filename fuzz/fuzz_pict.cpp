// Feeds arbitrary bytes to our PICT reader, with and without the 512-byte
// file header. A reader fault shows as a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "platform/formats/PictCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error;
  const Picture picture = PictCodec::decode(bytes, &error, qint64(2000) * 2000);
  if (picture.isNull() == error.isEmpty()) __builtin_trap();  // a failure always says why
  return 0;
}
