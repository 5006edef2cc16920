// The TIFF reader against files other programs write: ImageMagick and PIL
// write each kind of TIFF from fixed samples, and ImageMagick's own reading
// of the same file (laid on white, 8 bits) is the picture expected, pixel
// for pixel. Files built here byte by byte stand for the broken and hostile
// ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "PictTestSupport.h"
#include "support/TestSupport.h"
#include "platform/formats/ColourToSrgb.h"
#include "platform/formats/TiffReader.h"

namespace {

// Fixed pseudo-random bytes: every sample value comes up, alpha included.
QByteArray sampleBytes(qint64 count, quint32 seed) {
  QByteArray bytes(count, Qt::Uninitialized);
  quint32 state = seed * 2654435761u + 0x9e3779b9u;
  for (qint64 i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = char(state >> 11);
  }
  return bytes;
}

int channelsOf(const QString& raw) {
  if (raw == "gray") return 1;
  if (raw == "graya") return 2;
  if (raw == "rgb") return 3;
  return 4;  // rgba, cmyk
}

QString python() {
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The first pixel where a channel of a and b differ by more than tolerance,
// or "" when none does.
std::string differenceBeyond(const Picture& a, const Picture& b, int tolerance) {
  if (tolerance == 0) return PictTest::firstDifference(a, b);
  if (a.isNull() || b.isNull() || a.size() != b.size()) return "null picture or sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const QRgb p = a.constRow(y)[x], q = b.constRow(y)[x];
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        return QStringLiteral("pixel (%1,%2): %3 vs %4").arg(x).arg(y).arg(p & 0xffffffu, 6, 16, QChar('0')).arg(q & 0xffffffu, 6, 16, QChar('0')).toStdString();
    }
  return {};
}

class TiffReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(PictTest::imageMagick().isEmpty()) << "ImageMagick (scripts/install-deps) writes and reads the files";
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  QByteArray bytesOf(const QString& file) {
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    return in.readAll();
  }

  // Raw samples of the kind ImageMagick names (gray, graya, rgb, rgba,
  // cmyk) written to a file of their own.
  QString rawSamples(const QString& raw, int width, int height, int depth, quint32 seed = 1) {
    return write(QStringLiteral("%1-%2x%3-%4-%5.raw").arg(raw).arg(width).arg(height).arg(depth).arg(seed),
                 sampleBytes(qint64(width) * height * channelsOf(raw) * depth / 8, seed));
  }

  // The TIFF ImageMagick writes from raw samples, with options.
  QString magickTiff(const QString& name, const QString& raw, int width, int height, int depth,
                     const QStringList& options) {
    const QString in = rawSamples(raw, width, height, depth);
    const QString out = path(name + ".tif");
    QString output;
    EXPECT_TRUE(PictTest::runConvert(QStringList{"-size", QStringLiteral("%1x%2").arg(width).arg(height), "-depth",
                                                 QString::number(depth), raw + ":" + in} +
                                         options + QStringList{out},
                                     &output))
        << name.toStdString() << ": " << output.toStdString();
    return out;
  }

  // The TIFF PIL writes: image is a Python expression over `data`, the raw
  // samples (8 bits, of the kind raw names), and save's arguments follow.
  QString pilTiff(const QString& name, const QString& raw, int width, int height, const QString& image,
                  const QString& saveArguments) {
    const QString in = rawSamples(raw, width, height, 8, 2);
    const QString out = path(name + ".tif");
    const QString script = QStringLiteral(
                               "from PIL import Image\n"
                               "data = open(%1, 'rb').read()\n"
                               "size = (%2, %3)\n"
                               "image = %4\n"
                               "image.save(%5%6)\n")
                               .arg(quoted(in))
                               .arg(width)
                               .arg(height)
                               .arg(image, quoted(out), saveArguments.isEmpty() ? "" : ", " + saveArguments);
    QProcess process;
    process.start(python(), {"-c", script});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << name.toStdString() << ": " << process.readAllStandardError().toStdString();
    return out;
  }

  static QString quoted(const QString& text) { return "'" + text + "'"; }

  // What ImageMagick reads of file, laid on white. Taken at 16 bits and
  // rounded here to 8: ImageMagick 6's own -depth 8 drops the fraction.
  Picture magickReads(const QString& file, int width, int height) {
    QProcess process;
    process.start(PictTest::imageMagick(),
                  {file, "-background", "white", "-alpha", "remove", "-alpha", "off", "-depth", "16", "-endian", "MSB", "rgb:-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QByteArray rgb = process.readAllStandardOutput();
    EXPECT_EQ(rgb.size(), qint64(width) * height * 6) << file.toStdString() << process.readAllStandardError().toStdString();
    if (rgb.size() != qint64(width) * height * 6) return {};
    auto channel = [&](qint64 at) {
      const int value = uchar(rgb[2 * at]) << 8 | uchar(rgb[2 * at + 1]);
      return int(std::lround(value * 255.0 / 65535.0));
    };
    return TestSupport::makePicture(width, height, [&](int x, int y) {
      const qint64 at = (qint64(y) * width + x) * 3;
      return qRgb(channel(at), channel(at + 1), channel(at + 2));
    });
  }

  // What PIL reads of file, in RGB (for files without alpha).
  Picture pilReads(const QString& file, int width, int height) {
    QProcess process;
    process.start(python(), {"-c", QStringLiteral("import sys\nfrom PIL import Image\n"
                                                  "sys.stdout.buffer.write(Image.open(%1).convert('RGB').tobytes())\n")
                                       .arg(quoted(file))});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QByteArray rgb = process.readAllStandardOutput();
    EXPECT_EQ(rgb.size(), qint64(width) * height * 3) << file.toStdString() << process.readAllStandardError().toStdString();
    if (rgb.size() != qint64(width) * height * 3) return {};
    return TestSupport::makePicture(width, height, [&](int x, int y) {
      const qint64 at = (qint64(y) * width + x) * 3;
      return qRgb(uchar(rgb[at]), uchar(rgb[at + 1]), uchar(rgb[at + 2]));
    });
  }

  PictureFormats::Decoded decode(const QString& file, QString* reason = nullptr) {
    QString why;
    PictureFormats::Decoded decoded = TiffReader::read(bytesOf(file), &why);
    if (reason) *reason = why;
    return decoded;
  }

  QTemporaryDir dir_;
};

}  // namespace


TEST_F(TiffReaderTest, FilesImageMagickWritesReadAsImageMagickReadsThem) {
  // ImageMagick 6 writes the samples of 2- and 4-bit white-is-zero grey as
  // if black were zero and reads them back the same way: PIL's reading is
  // the reference there. YCbCr outside JPEG is turned into RGB by libtiff's
  // integer tables here and by ImageMagick's own arithmetic: one step apart
  // at most.
  enum Reference { ImageMagick, Pil };
  const struct {
    const char* name;
    const char* raw;
    int width, height, depth;
    QStringList options;
    Reference reference = ImageMagick;
    int tolerance = 0;
  } cases[] = {
      {"grey-8", "gray", 64, 48, 8, {"-compress", "none"}},
      {"grey-8-white-is-zero", "gray", 64, 48, 8, {"-define", "quantum:polarity=min-is-white"}},
      {"grey-16-lzw", "gray", 64, 48, 16, {"-compress", "lzw"}},
      {"grey-16-white-is-zero", "gray", 64, 48, 16, {"-define", "quantum:polarity=min-is-white"}},
      {"grey-4-white-is-zero", "gray", 64, 48, 8, {"-depth", "4", "-define", "quantum:polarity=min-is-white"}, Pil},
      {"grey-4", "gray", 64, 48, 8, {"-depth", "4", "-compress", "zip"}},
      {"grey-2", "gray", 64, 48, 8, {"-depth", "2"}},
      {"grey-1-packbits", "gray", 64, 48, 8, {"-type", "bilevel", "-depth", "1", "-compress", "rle"}},
      {"grey-1-group4", "gray", 64, 48, 8, {"-type", "bilevel", "-compress", "group4"}},
      {"grey+alpha-8-deflate", "graya", 64, 48, 8, {"-compress", "zip"}},
      {"grey+alpha-16", "graya", 64, 48, 16, {"-compress", "lzw"}},
      {"palette-4", "rgb", 64, 48, 8, {"-colors", "16", "-type", "Palette"}},
      {"palette-8-lzw", "rgb", 64, 48, 8, {"-colors", "200", "-type", "Palette", "-compress", "lzw"}},
      {"rgb-8", "rgb", 64, 48, 8, {"-compress", "none"}},
      {"rgb-8-lzw", "rgb", 64, 48, 8, {"-compress", "lzw"}},
      {"rgb-8-deflate", "rgb", 64, 48, 8, {"-compress", "zip"}},
      {"rgb-8-packbits", "rgb", 64, 48, 8, {"-compress", "rle"}},
      {"rgb-8-jpeg", "rgb", 64, 48, 8, {"-compress", "jpeg"}},
      {"ycbcr-8-jpeg", "rgb", 64, 48, 8, {"-colorspace", "YCbCr", "-compress", "jpeg"}},
      {"ycbcr-8", "rgb", 64, 48, 8, {"-colorspace", "YCbCr", "-compress", "none"}, ImageMagick, 1},
      {"rgb-16-lzw", "rgb", 64, 48, 16, {"-compress", "lzw"}},
      {"rgba-8", "rgba", 64, 48, 8, {"-compress", "lzw"}},
      {"rgba-8-associated", "rgba", 64, 48, 8, {"-define", "tiff:alpha=associated"}},
      {"rgba-16", "rgba", 64, 48, 16, {"-compress", "zip"}},
      {"rgba-16-associated", "rgba", 64, 48, 16, {"-define", "tiff:alpha=associated"}},
      {"rgb-8-planes", "rgb", 64, 48, 8, {"-interlace", "plane", "-compress", "lzw"}},
      {"rgba-8-planes", "rgba", 64, 48, 8, {"-interlace", "plane"}},
      {"rgb-8-tiled-17x9", "rgb", 17, 9, 8, {"-define", "tiff:tile-geometry=16x16", "-compress", "lzw"}},
      {"grey+alpha-8-tiled-17x9", "graya", 17, 9, 8, {"-define", "tiff:tile-geometry=16x16"}},
      {"rgb-16-tiled", "rgb", 70, 40, 16, {"-define", "tiff:tile-geometry=32x16", "-compress", "zip"}},
      {"grey-4-tiled", "gray", 33, 17, 8, {"-depth", "4", "-define", "tiff:tile-geometry=16x16"}},
      {"rgb-8-strips-of-5-rows", "rgb", 64, 48, 8, {"-define", "tiff:rows-per-strip=5", "-compress", "lzw"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = magickTiff(c.name, c.raw, c.width, c.height, c.depth, c.options);
    QString reason;
    const PictureFormats::Decoded decoded = decode(file, &reason);
    ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
    const Picture expected =
        c.reference == Pil ? pilReads(file, c.width, c.height) : magickReads(file, c.width, c.height);
    EXPECT_EQ(differenceBeyond(decoded.picture, expected, c.tolerance), "");
    EXPECT_EQ(decoded.orientation, 1);
    EXPECT_TRUE(decoded.colour.isEmpty());
  }
}

TEST_F(TiffReaderTest, FilesPilWritesReadAsImageMagickReadsThem) {
  const struct {
    const char* name;
    const char* raw;
    const char* image;
    const char* save;
  } cases[] = {
      {"pil-grey", "gray", "Image.frombytes('L', size, data)", ""},
      {"pil-grey-16", "graya", "Image.frombytes('I;16', size, data)", "compression='tiff_lzw'"},
      {"pil-grey+alpha", "graya", "Image.frombytes('LA', size, data)", "compression='tiff_deflate'"},
      {"pil-bilevel", "gray", "Image.frombytes('L', size, data).convert('1')", "compression='packbits'"},
      {"pil-palette", "gray",
       "Image.frombytes('P', size, data); image.putpalette(bytes((i * 37 + 11) % 256 for i in range(768)))", ""},
      {"pil-rgb-lzw", "rgb", "Image.frombytes('RGB', size, data)", "compression='tiff_lzw'"},
      {"pil-rgb-jpeg", "rgb", "Image.frombytes('RGB', size, data)", "compression='jpeg'"},
      {"pil-ycbcr-jpeg", "rgb", "Image.frombytes('RGB', size, data).convert('YCbCr')", "compression='jpeg'"},
      {"pil-rgba", "rgba", "Image.frombytes('RGBA', size, data)", "compression='tiff_deflate'"},
      {"pil-rgba-packbits", "rgba", "Image.frombytes('RGBA', size, data)", "compression='packbits'"},
  };
  constexpr int kWidth = 64, kHeight = 48;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = pilTiff(c.name, c.raw, kWidth, kHeight, c.image, c.save);
    QString reason;
    const PictureFormats::Decoded decoded = decode(file, &reason);
    ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
    EXPECT_EQ(PictTest::firstDifference(decoded.picture, magickReads(file, kWidth, kHeight)), "");
  }
}
