/*
 * Runs the recognisers in table order and stops at the first that accepts the bytes.
 */
#include "platform/formats/Readers.h"

#include "platform/formats/HeifReader.h"
#include "platform/formats/JpegReader.h"
#include "platform/formats/JxlReader.h"
#include "platform/formats/PngReader.h"
#include "platform/formats/TiffReader.h"
#include "platform/formats/WebpReader.h"

namespace PictureFormats {
namespace {

// Should two recognisers accept the same bytes, the earlier line wins.
constexpr Reader kReaders[] = {
    {"PNG", PngReader::recognises, PngReader::read},
    {"JPEG", JpegReader::recognises, JpegReader::read},
    {"WebP", WebpReader::recognises, WebpReader::read},
    {"TIFF", TiffReader::recognises, TiffReader::read},
    {"HEIC", HeifReader::recognises, HeifReader::read},  // HEIF and AVIF too
    {"JPEG XL", JxlReader::recognises, JxlReader::read},
};

}  // namespace

const Reader* readerFor(const QByteArray& bytes) {
  // Bound by reference because the address is returned: a copy would dangle, while the table's
  // entries last as long as the program.
  for (const Reader& reader : kReaders)
    if (reader.recognises(bytes)) return &reader;
  return nullptr;
}

}  // namespace PictureFormats
