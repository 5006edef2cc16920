#include "platform/formats/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace PngWriter {

namespace {

// libpng reports errors by calling back and never returning: the message is
// kept here and control jumps back to encode().
struct Failure {
  char message[256] = {};
};

void onError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::strncpy(failure->message, message, sizeof failure->message - 1);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void writeBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<QIODevice*>(png_get_io_ptr(png));
  if (out->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
    png_error(png, "the data could not be written");
}

void flushNothing(png_structp) {}

// Everything between setjmp and the jump back lives in libpng or in plain
// values here, so the jump skips no destructor.
bool encode(png_structp png, png_infop info, const QImage& image, QIODevice* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, writeBytes, flushNothing);
  png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
    png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                 PNG_RESOLUTION_METER);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  // A 32-bit pixel 0xAARRGGBB lies in memory as B G R A on a little-endian
  // machine and A R G B on a big-endian one; libpng drops the A byte.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
  png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
  for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write(const QImage& image, QIODevice& out, QString* error) {
  if (image.isNull()) {
    if (error) *error = QStringLiteral("there is no picture");
    return false;
  }
  const QImage pixels = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_RGB32);
  Failure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info) {
    written = encode(png, info, pixels, &out);
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written && error)
    *error = failure.message[0] ? QString::fromLatin1(failure.message) : QStringLiteral("out of memory");
  return written;
}

}  // namespace PngWriter
