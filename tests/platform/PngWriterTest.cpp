// The fast PNG writer: 8-bit RGB files with the picture's exact pixels and
// resolution, the alpha byte dropped, and a failed write reported.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "platform/formats/PngWriter.h"

namespace {

// Pixels are stored as 32-bit words, so format has to be one of 4 bytes a pixel; the RGB888 case
// is converted from an ARGB32 sample. A width of 61 gives RGB888 rows of 183 bytes, which QImage
// pads to 184, so a writer that took the rows as packed would be caught.
QImage sample(QImage::Format format) {
  QImage image(61, 37, format);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      line[x] = (quint32((x * 37 + y) & 0xff) << 24) | (qRgb(x * 4, y * 7, (x * y) & 0xff) & 0xffffffu);
  }
  image.setDotsPerMeterX(11811);  // 300 dpi
  // About 150 dpi, unlike the horizontal value, so that swapped axes show.
  image.setDotsPerMeterY(5906);
  return image;
}

struct Written {
  QByteArray bytes;
  QImage image;
};

// A failed write does not stop here: the image then comes back null and the caller's assertion
// ends the test.
Written writeAndRead(const QImage& image) {
  Written result;
  QBuffer buffer(&result.bytes);
  buffer.open(QIODevice::WriteOnly);
  QString error;
  EXPECT_TRUE(PngWriter::write(image, buffer, &error)) << error.toStdString();
  QBuffer in(&result.bytes);
  QImageReader reader(&in, "png");
  result.image = reader.read();
  return result;
}

TEST(PngWriter, WritesTheRgbOfEveryPixelWithoutAlpha) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
    SCOPED_TRACE(int(format));
    const QImage source = sample(QImage::Format_ARGB32).convertToFormat(format);
    const Written written = writeAndRead(source);
    ASSERT_FALSE(written.image.isNull());
    // Colour type 2 (RGB), 8 bits per sample, in the header.
    EXPECT_EQ(written.bytes[24], char(8));
    // The signature, chunk length and chunk type take 16 bytes, width and height 8 more, so the
    // bit depth lies at 24 and the colour type at 25.
    EXPECT_EQ(written.bytes[25], char(2));
    EXPECT_FALSE(written.image.hasAlphaChannel());
    ASSERT_EQ(written.image.size(), source.size());
    const QImage expected = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x)
        ASSERT_EQ(written.image.pixel(x, y), expected.pixel(x, y) | 0xff000000u) << x << "," << y;
    EXPECT_EQ(written.image.dotsPerMeterX(), 11811);
    EXPECT_EQ(written.image.dotsPerMeterY(), 5906);
  }
}

// Takes the first limit bytes, then refuses.
class ShortDevice : public QIODevice {
public:
  explicit ShortDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  // All or nothing: a write that would pass the limit takes no byte of it. With a limit of 100 and
  // 90 taken, 11 more are refused.
  qint64 writeData(const char*, qint64 length) override {
    if (taken_ + length > limit_) return -1;
    taken_ += length;
    return length;
  }

private:
  qint64 limit_;
  qint64 taken_ = 0;
};

TEST(PngWriter, AFailedWriteIsReported) {
  for (const qint64 limit : {0, 100}) {
    ShortDevice device(limit);
    QString error;
    EXPECT_FALSE(PngWriter::write(sample(QImage::Format_RGB32), device, &error)) << limit;
    EXPECT_EQ(error, "the data could not be written");
  }
  // Room enough, so the error can only come from the null picture.
  ShortDevice device(1 << 20);
  QString error;
  EXPECT_FALSE(PngWriter::write(QImage(), device, &error));
  EXPECT_EQ(error, "there is no picture");
}

}  // namespace
