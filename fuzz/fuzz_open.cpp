// Opens arbitrary bytes as a picture file the way File > Open does: by
// content, every format the program opens (PICT, JPEG, GIF, BMP, PNG, TIFF,
// WebP and the rest of PictureFiles::formats()). The name
// ends in .pic, so bytes that are no PICT by content go to the other
// readers first and then to the PICT reader.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "platform/PictureFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Qt finds its image format plugins (GIF and the others it still reads)
  // through the application.
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error, reason;
  const Picture picture = PictureFiles::fromBytes(bytes, QStringLiteral("fuzz.pic"), &error, &reason);
  // A refusal names the file and says why.
  if (picture.isNull() && (!error.startsWith(QStringLiteral("Unable to open picture: fuzz.pic (")) || reason.isEmpty()))
    __builtin_trap();
  if (!picture.isNull() && !PictureFiles::sizeCanBeOpened(picture.Width(), picture.Height())) __builtin_trap();
  return 0;
}
