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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PictTestSupport.h"
#include "support/TestSupport.h"
#include "platform/formats/ColourToSrgb.h"
#include "platform/formats/TiffReader.h"
#include "HostileOpen.h"

namespace {

// Fixed pseudo-random bytes: every sample value comes up, alpha included.
QByteArray sampleBytes(qint64 count, quint32 seed) {
  QByteArray bytes(count, Qt::Uninitialized);
  // The seed is spread over 32 bits for a xorshift generator, whose state must not be zero, since
  // zero would stay zero for ever. Seed 1 starts at 0x3c6ef36a and seed 2 at 0xdaa66d1b.
  quint32 state = seed * 2654435761u + 0x9e3779b9u;
  for (qint64 i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = char(state >> 11);
  }
  return bytes;
}

// Samples per pixel, which sets how many raw bytes a picture needs. A name not listed counts as
// four.
int channelsOf(const QString& raw) {
  if (raw == "gray") return 1;
  if (raw == "graya") return 2;
  if (raw == "rgb") return 3;
  return 4;  // rgba, cmyk
}

// Without the fixed path, QProcess looks the name up in PATH.
QString python() {
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The first pixel where a channel of a and b differ by more than tolerance,
// or "" when none does.
std::string differenceBeyond(const Picture& a, const Picture& b, int tolerance) {
  // An exact comparison is left to the shared helper; the loop below serves the lossy cases.
  if (tolerance == 0) return PictTest::firstDifference(a, b);
  if (a.isNull() || b.isNull() || a.size() != b.size()) return "null picture or sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      // Only red, green and blue are compared, each by itself: with a tolerance of 1, 0x102030 and
      // 0x112131 are equal, and 0x102030 and 0x122030 are not.
      const QRgb p = a.constRow(y)[x], q = b.constRow(y)[x];
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        return QStringLiteral("pixel (%1,%2): %3 vs %4").arg(x).arg(y).arg(p & 0xffffffu, 6, 16, QChar('0')).arg(q & 0xffffffu, 6, 16, QChar('0')).toStdString();
    }
  return {};
}

// The first directory of a little-endian classic TIFF, as ImageMagick and
// PIL write them here: where each tag's values lie, so that a test can
// change them.
struct TiffTag {
  // Type 0 stands for a tag that was not found. valuesAt is a position in the file, inside the
  // directory entry for short values and elsewhere for longer ones.
  quint16 type = 0;
  quint32 count = 0;
  qint64 valuesAt = 0;
};

// Goes from the last byte to the first, so the bytes 10 01 give 0x0110. At most four bytes fit the
// result, and they must lie inside the array.
quint32 littleEndian(const QByteArray& bytes, qint64 at, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | uchar(bytes[at + i]);
  return value;
}

// Writes the low size bytes and drops the rest: 65000 in two bytes is e8 fd. The array is
// overwritten in place and does not grow.
void setLittleEndian(QByteArray& bytes, qint64 at, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * i));
}

// In TIFF, type 3 is SHORT and 4 is LONG. All others count as one byte, which fits BYTE, ASCII and
// UNDEFINED but not RATIONAL, so these helpers are for tags of the former types.
int typeSize(quint16 type) { return type == 3 ? 2 : type == 4 ? 4 : 1; }

TiffTag tagOf(const QByteArray& tiff, quint16 tag) {
  // The header holds the position of the first directory in its bytes 4 to 7; the directory starts
  // with a two-byte count of its entries.
  const qint64 directory = littleEndian(tiff, 4, 4);
  const int entries = int(littleEndian(tiff, directory, 2));
  for (int i = 0; i < entries; ++i) {
    // An entry has 12 bytes: tag (2), type (2), number of values (4), and the values or their
    // position (4).
    const qint64 entry = directory + 2 + 12 * i;
    if (littleEndian(tiff, entry, 2) != tag) continue;
    TiffTag found{quint16(littleEndian(tiff, entry + 2, 2)), littleEndian(tiff, entry + 4, 4), entry + 8};
    // Values of up to four bytes in all stand in the entry itself. Two SHORTs do; three need six
    // bytes, so the field then holds the position where they lie.
    if (qint64(found.count) * typeSize(found.type) > 4) found.valuesAt = littleEndian(tiff, entry + 8, 4);
    return found;
  }
  return {};
}

// A tag that is not there has a count of 0 and gives an empty list, so callers that index the
// result need the tag to exist.
std::vector<quint32> tagValues(const QByteArray& tiff, quint16 tag) {
  const TiffTag found = tagOf(tiff, tag);
  std::vector<quint32> values;
  for (quint32 i = 0; i < found.count; ++i)
    values.push_back(littleEndian(tiff, found.valuesAt + i * typeSize(found.type), typeSize(found.type)));
  return values;
}

// The tag becomes one LONG value (a writer may have used a SHORT).
void setTagLong(QByteArray& tiff, quint16 tag, quint32 value) {
  const TiffTag found = tagOf(tiff, tag);
  ASSERT_NE(found.type, 0) << "tag " << tag;
  // Right only for a tag whose value stands in its entry, where valuesAt is 8 bytes after the
  // entry's start. The size tags 256, 257, 322 and 323 have one value each and qualify; a list of
  // several strip offsets does not.
  const qint64 entry = found.valuesAt - 8;
  // The type changes along with the value, since 100,000 would not fit a SHORT.
  setLittleEndian(tiff, entry + 2, 4, 2);
  setLittleEndian(tiff, entry + 4, 1, 4);
  setLittleEndian(tiff, entry + 8, value, 4);
}

// Changes one value of a list and keeps the tag's type, so a value too wide for that type loses
// its high bytes.
void setTagValue(QByteArray& tiff, quint16 tag, quint32 index, quint32 value) {
  const TiffTag found = tagOf(tiff, tag);
  ASSERT_LT(index, found.count) << "tag " << tag;
  setLittleEndian(tiff, found.valuesAt + index * typeSize(found.type), value, typeSize(found.type));
}

// tiff with its first directory copied until it has `pages` pages, each
// copy chained to the next.
QByteArray withPages(QByteArray tiff, int pages) {
  const qint64 directory = littleEndian(tiff, 4, 4);
  // Two bytes of count, 12 for each entry and four for the position of the next directory: 126
  // bytes with ten entries.
  const qint64 directorySize = 2 + 12 * qint64(littleEndian(tiff, directory, 2)) + 4;
  // The copy includes the positions of the strips, so all pages share the first page's image data
  // and a page adds little more than its directory to the file.
  const QByteArray copy = tiff.mid(directory, directorySize);
  qint64 nextPointer = directory + directorySize - 4;
  for (int page = 1; page < pages; ++page) {
    // TIFF wants a directory to begin at an even position.
    if (tiff.size() % 2) tiff.append('\0');
    // The order matters: the former page is pointed at the end of the file, where the copy is
    // about to go, and only then does nextPointer move to the copy's own last four bytes.
    setLittleEndian(tiff, nextPointer, quint32(tiff.size()), 4);
    nextPointer = tiff.size() + directorySize - 4;
    tiff += copy;
    // Zero ends the chain; the next round overwrites it if another page follows.
    setLittleEndian(tiff, nextPointer, 0, 4);
  }
  return tiff;
}

// tiff with a private tag (65000, as a layered editor keeps its layers)
// of size bytes: its directory is written again after them, one entry longer.
QByteArray withLargeTag(QByteArray tiff, qint64 size) {
  const qint64 directory = littleEndian(tiff, 4, 4);
  const int entries = int(littleEndian(tiff, directory, 2));
  const qint64 tagAt = tiff.size();
  tiff += QByteArray(size, '\x5a');
  // Taken after the tag's bytes are appended, so this is where the new directory starts.
  const qint64 newDirectory = tiff.size();
  QByteArray entry(12, '\0');
  // Entries are sorted by tag number, and 65000 is above the tags these files use, so the new
  // entry can go last.
  setLittleEndian(entry, 0, 65000, 2);
  setLittleEndian(entry, 2, 7, 2);  // UNDEFINED bytes
  setLittleEndian(entry, 4, quint32(size), 4);
  setLittleEndian(entry, 8, quint32(tagAt), 4);
  QByteArray count(2, '\0');
  setLittleEndian(count, 0, quint32(entries + 1), 2);
  // The four zero bytes at the end say that no further page follows.
  tiff += count + tiff.mid(directory + 2, 12 * entries) + entry + QByteArray(4, '\0');
  // The header now leads to the new directory; the old one stays in the file, but nothing points
  // to it.
  setLittleEndian(tiff, 4, quint32(newDirectory), 4);
  return tiff;
}

// Files go from raw samples through ImageMagick or PIL into a temporary folder. The reader under
// test then decodes the file's bytes, while magickReads or pilReads has one of those programs
// decode the same file for comparison. The folder belongs to one test and is removed with the
// fixture, so names need to differ only within a test.
class TiffReaderTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test's body from running, so a missing ImageMagick is reported
  // once and not as a row of failed conversions.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(PictTest::imageMagick().isEmpty()) << "ImageMagick (scripts/install-deps) writes and reads the files";
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // A file of the same name is replaced, and the bytes are on disk once the QFile is destroyed at
  // return.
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
    // The name carries every parameter, so two calls share a file only when their bytes are the
    // same. For rgb at 64 x 48 and 8 bits that is 9,216 bytes.
    return write(QStringLiteral("%1-%2x%3-%4-%5.raw").arg(raw).arg(width).arg(height).arg(depth).arg(seed),
                 sampleBytes(qint64(width) * height * channelsOf(raw) * depth / 8, seed));
  }

  // The TIFF ImageMagick writes from raw samples, with options.
  QString magickTiff(const QString& name, const QString& raw, int width, int height, int depth,
                     const QStringList& options) {
    // Raw samples have no header, so size and depth must come before the input, and the kind is
    // given as a prefix. The options follow the input and act on the picture read; a second -depth
    // among them sets the depth written.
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
    // Another seed than magickTiff's, so the samples differ and so do the file names.
    const QString in = rawSamples(raw, width, height, 8, 2);
    const QString out = path(name + ".tif");
    // The Python expression goes in by the last call, together with the path and the arguments, so
    // that no later replacement searches its text for markers. It may hold two statements joined
    // by a semicolon, as the palette case does.
    const QString script = QStringLiteral(
                               "from PIL import Image, ImageCms\n"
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
    // An exception in the script makes Python exit with 1, and its traceback goes into the
    // message.
    EXPECT_EQ(process.exitCode(), 0) << name.toStdString() << ": " << process.readAllStandardError().toStdString();
    return out;
  }

  // Makes a Python string literal without escaping anything, so text must hold no quote or
  // backslash.
  static QString quoted(const QString& text) { return "'" + text + "'"; }

  // What ImageMagick reads of file, laid on white. Taken at 16 bits and
  // rounded here to 8: ImageMagick 6's own -depth 8 drops the fraction.
  Picture magickReads(const QString& file, int width, int height) {
    QProcess process;
    // The picture comes over standard output with no header: three samples of two bytes for each
    // pixel, high byte first.
    process.start(PictTest::imageMagick(),
                  {file, "-background", "white", "-alpha", "remove", "-alpha", "off", "-depth", "16", "-endian", "MSB", "rgb:-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QByteArray rgb = process.readAllStandardOutput();
    EXPECT_EQ(rgb.size(), qint64(width) * height * 6) << file.toStdString() << process.readAllStandardError().toStdString();
    // Output of the wrong length gives a null picture, which the comparisons report; indexing into
    // it would run past its end.
    if (rgb.size() != qint64(width) * height * 6) return {};
    // Counts samples, not bytes, hence the doubled index.
    auto channel = [&](qint64 at) {
      // 0x8180 divided by 257 is 128.996 and becomes 129; dropping the fraction would give 128.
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
    // PIL delivers 8-bit samples, so a pixel has three bytes here and needs no rounding.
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

  // 4000 x 1500 at 48 bits in one LZW strip: 36 MB once decoded.
  QString oneLargeStrip() {
    // Red to blue runs down the picture and green across it, so rows or columns that end up in the
    // wrong place change the colours. The second gradient is made 1500 x 4000 and turned to fit
    // the first.
    const QString file = path("one-strip.tif");
    QString output;
    EXPECT_TRUE(PictTest::runConvert({"-size", "4000x1500", "gradient:red-blue", "(", "-size", "1500x4000",
                                      "gradient:black-lime", "-rotate", "90", ")", "-compose", "plus", "-composite",
                                      "-depth", "16", "-define", "tiff:rows-per-strip=1500", "-compress", "lzw", file},
                                     &output))
        << output.toStdString();
    return file;
  }

  // Garbage in the middle of the only strip of tiff.
  static QByteArray brokenInTheMiddle(QByteArray tiff) {
    // Tags 273 and 279 hold the strips' positions and byte counts. The size is that of the
    // compressed strip, which must be longer than 128 bytes for the 64 bytes of garbage to fit
    // behind its middle.
    const quint32 offset = tagValues(tiff, 273)[0], size = tagValues(tiff, 279)[0];
    for (quint32 i = size / 2; i < size / 2 + 64; ++i) tiff[offset + i] = char(0xff);
    return tiff;
  }

  // The whole file is read into memory first, as the reader takes bytes and not a path. Callers
  // that expect success may leave reason out.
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
  // The odd sizes leave partly used tiles and strips. A picture 17 wide with tiles of 16 needs a
  // second tile for a single column, and 33 x 17 leaves one column and one row over. With 48 rows
  // in strips of 5, the last strip holds 3.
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
      {"rgb-16-big-endian", "rgb", 64, 48, 16, {"-define", "tiff:endian=msb"}},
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
      // Large enough to be decoded on several threads.
      {"rgb-8-1100x1000", "rgb", 1100, 1000, 8, {"-define", "tiff:rows-per-strip=7", "-compress", "lzw"}},
      {"rgba-16-1100x1000-tiled", "rgba", 1100, 1000, 16, {"-define", "tiff:tile-geometry=64x32"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = magickTiff(c.name, c.raw, c.width, c.height, c.depth, c.options);
    QString reason;
    const PictureFormats::Decoded decoded = decode(file, &reason);
    ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
    // The reference is made from the same file the reader decodes, not from the raw samples, so
    // whatever a lossy writer such as JPEG changed affects both sides alike.
    const Picture expected =
        c.reference == Pil ? pilReads(file, c.width, c.height) : magickReads(file, c.width, c.height);
    EXPECT_EQ(differenceBeyond(decoded.picture, expected, c.tolerance), "");
    // No orientation is asked for in these files, and 1 means that the stored rows run from the
    // top and start at the left.
    EXPECT_EQ(decoded.orientation, 1);
    EXPECT_TRUE(decoded.colour.isEmpty());
  }
}

TEST_F(TiffReaderTest, FilesPilWritesReadAsImageMagickReadsThem) {
  // raw decides only how many bytes PIL gets: 'I;16' is paired with graya since both take two
  // bytes a pixel, 6,144 for 64 x 48.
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

TEST_F(TiffReaderTest, CmykIsConvertedThroughTheColourStep) {
  // The samples ImageMagick reads of each file (its own conversion to RGB
  // differs), through the colour step's CMYK conversion.
  const QString files[] = {
      magickTiff("cmyk-8", "cmyk", 40, 30, 8, {"-compress", "lzw"}),
      magickTiff("cmyk-16", "cmyk", 40, 30, 16, {}),
      magickTiff("cmyk-8-planes", "cmyk", 40, 30, 8, {"-interlace", "plane"}),
      pilTiff("pil-cmyk", "cmyk", 40, 30, "Image.frombytes('CMYK', size, data)", "compression='tiff_deflate'"),
  };
  // The expected picture goes through the same conversion as the reader's own, so this test checks
  // the samples and their order, not the colours the conversion makes of them.
  const ColourToSrgb::CmykToSrgb naive{QByteArray()};
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QProcess process;
    process.start(PictTest::imageMagick(), {file, "-depth", "16", "-endian", "MSB", "cmyk:-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray samples = process.readAllStandardOutput();
    // Four inks of two bytes each make 8 bytes a pixel, 9,600 in all. The loops below index on the
    // strength of this.
    ASSERT_EQ(samples.size(), 40 * 30 * 8);
    std::vector<uchar> cmyk(40 * 4);
    // Starts without defined pixels, so convertRow has to fill each of the 30 rows.
    Picture expected = Picture::unfilled(40, 30);
    for (int y = 0; y < 30; ++y) {
      for (int i = 0; i < 40 * 4; ++i) {
        const qint64 at = 2 * (qint64(y) * 40 * 4 + i);
        // Rounded from 16 to 8 bits as in magickReads, so that the inks are equal before they are
        // converted.
        cmyk[i] = uchar(std::lround((uchar(samples[at]) << 8 | uchar(samples[at + 1])) * 255.0 / 65535.0));
      }
      naive.convertRow(cmyk.data(), expected.row(y), 40);
    }
    QString reason;
    const PictureFormats::Decoded decoded = decode(file, &reason);
    ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
    EXPECT_EQ(PictTest::firstDifference(decoded.picture, expected), "");
    EXPECT_TRUE(decoded.colour.isEmpty());
  }
}

TEST_F(TiffReaderTest, OrientationTagIsHandedOnAndRowsStayAsStored) {
  const char* orientations[] = {"TopLeft",  "TopRight", "BottomRight", "BottomLeft",
                                "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  // The tag's values 1 to 8 follow the order of the names above, so value - 1 is the index.
  for (int value = 1; value <= 8; ++value) {
    SCOPED_TRACE(value);
    const QString name = QStringLiteral("orientation-%1").arg(value);
    // Once through our own converter, once through libtiff's RGBA one.
    for (const QStringList& kind : {QStringList{"-compress", "lzw"}, QStringList{"-colorspace", "YCbCr"}}) {
      // The last option goes into the name, giving orientation-1lzw and orientation-1YCbCr, so the
      // two kinds do not overwrite each other. At 9 x 5 a picture that had been turned on its side
      // would also differ in size.
      const QString file = magickTiff(name + kind.last(), "rgb", 9, 5, 8, QStringList{"-orient", orientations[value - 1]} + kind);
      const PictureFormats::Decoded decoded = decode(file);
      EXPECT_EQ(decoded.orientation, value);
      // -orient only sets the tag and magickReads does not apply it, so both sides show the rows
      // as stored.
      EXPECT_EQ(differenceBeyond(decoded.picture, magickReads(file, 9, 5), kind.last() == "YCbCr" ? 1 : 0), "");
    }
  }
}

TEST_F(TiffReaderTest, EmbeddedProfileIsHandedToTheColourStepUpToItsCap) {
  const QString profile =
      "ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes()";
  const QString small = pilTiff("profile", "rgb", 8, 6, "Image.frombytes('RGB', size, data)",
                                "icc_profile=" + profile);
  // An RGB profile in a grey picture: it too is expected back unchanged, not dropped for its kind.
  const QString grey = pilTiff("grey-profile", "gray", 8, 6, "Image.frombytes('L', size, data)",
                               "icc_profile=" + profile);
  // Padding as long as the cap itself, added to a real profile, puts the whole above the cap by
  // the profile's own length.
  const QString large = pilTiff("large-profile", "rgb", 8, 6, "Image.frombytes('RGB', size, data)",
                                QStringLiteral("icc_profile=%1 + bytes(%2)").arg(profile).arg(PictureFormats::kMaxMetadataBytes));
  for (const QString& file : {small, grey}) {
    QProcess process;
    // The icc: format writes out the embedded profile alone, which gives its bytes as another
    // program finds them.
    process.start(PictTest::imageMagick(), {file, "icc:-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray icc = process.readAllStandardOutput();
    // Guards against two empty results passing as equal.
    ASSERT_GT(icc.size(), 100);
    EXPECT_EQ(decode(file).colour.icc, icc) << file.toStdString();
  }
  const PictureFormats::Decoded decoded = decode(large);
  // A profile above the cap costs the profile only; the picture must still open.
  EXPECT_FALSE(decoded.picture.isNull());
  EXPECT_TRUE(decoded.colour.icc.isEmpty());
}

TEST_F(TiffReaderTest, MissingOrBrokenStripsAndTilesLeaveTheirRowsBlack) {
  // 24 rows in strips of 8 make three strips, and 40 x 20 in tiles of 16 makes three across and
  // two down. The cases below rely on these counts.
  const QString stripped = magickTiff("strips", "rgb", 20, 24, 8, {"-define", "tiff:rows-per-strip=8", "-compress", "zip"});
  const QString tiled = magickTiff("tiles", "rgb", 40, 20, 8, {"-define", "tiff:tile-geometry=16x16", "-compress", "zip"});
  const Picture whole = magickReads(stripped, 20, 24), wholeTiled = magickReads(tiled, 40, 20);
  auto blackened = [](Picture picture, const QRect& area) {
    picture.fillRect(area, 0x000000);
    return picture;
  };
  const QByteArray strips = bytesOf(stripped), tiles = bytesOf(tiled);
  const std::vector<quint32> stripOffsets = tagValues(strips, 273), tileOffsets = tagValues(tiles, 324);
  ASSERT_EQ(stripOffsets.size(), 3u);
  ASSERT_EQ(tileOffsets.size(), 6u);

  QByteArray pastTheEnd = strips;  // the second strip's bytes would lie past the end
  // The strip now starts four bytes before the end of the file, while its byte count stays as it
  // was.
  setTagValue(pastTheEnd, 273, 1, quint32(strips.size()) - 4);
  QByteArray broken = strips;  // the third strip's deflated bytes are garbage
  for (int i = 0; i < 16; ++i) broken[stripOffsets[2] + i] = char(0xab);
  QByteArray runsPastTheEnd = strips;  // as in a file cut short, had its directory come first
  // The bytes from the strip's start to the end of the file, and one more: the smallest overrun
  // there can be.
  setTagValue(runsPastTheEnd, 279, 2, quint32(strips.size()) - stripOffsets[2] + 1);
  QByteArray tilePastTheEnd = tiles;
  // Tiles are numbered along the rows, so with three across, tile 4 is the middle one of the
  // second row: x from 16, y from 16, and only 4 rows high, as the picture ends at 20.
  setTagValue(tilePastTheEnd, 324, 4, 0x7fffff00);

  const struct {
    const char* name;
    QByteArray bytes;
    Picture expected;
  } cases[] = {
      {"strip past the end", pastTheEnd, blackened(whole, QRect(0, 8, 20, 8))},
      {"broken strip", broken, blackened(whole, QRect(0, 16, 20, 8))},
      {"strip running past the end", runsPastTheEnd, blackened(whole, QRect(0, 16, 20, 8))},
      {"tile past the end", tilePastTheEnd, blackened(wholeTiled, QRect(16, 16, 16, 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString reason;
    const PictureFormats::Decoded decoded = TiffReader::read(c.bytes, &reason);
    ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
    // The whole picture is compared, so the neighbouring strips and tiles must be intact and not
    // merely the damaged area black.
    EXPECT_EQ(PictTest::firstDifference(decoded.picture, c.expected), "");
  }
}

TEST_F(TiffReaderTest, FilesThatClaimTooMuchOrHoldNothingAreRefusedWithTheirReason) {
  const QByteArray strips = bytesOf(magickTiff("strips", "rgb", 20, 24, 8, {"-define", "tiff:rows-per-strip=8"}));
  const QByteArray tiles = bytesOf(magickTiff("tiles", "rgb", 40, 20, 8, {"-define", "tiff:tile-geometry=16x16"}));

  QByteArray huge = strips;  // 100,000 x 100,000
  setTagLong(huge, 256, 100000);
  setTagLong(huge, 257, 100000);
  QByteArray allPastTheEnd = strips;
  // Close to 2^32 on purpose: added in 32 bits to a strip of 20 x 8 x 3 = 480 bytes, this position
  // would wrap round to 464 and seem to lie inside the file. With no strip left to read, the file
  // is refused, while one bad strip among good ones is not.
  for (quint32 i = 0; i < 3; ++i) setTagValue(allPastTheEnd, 273, i, 0xfffffff0u);
  QByteArray hugeTiles = tiles;  // tiles of 65,536 x 65,536 pixels for a picture of 40 x 20
  // The picture's own size stays small and passes, so the tile size needs its own check: one such
  // tile has 2^32 pixels.
  setTagLong(hugeTiles, 322, 65536);
  setTagLong(hugeTiles, 323, 65536);
  QByteArray noDirectory = strips;
  // The header is whole, but the position of the first directory lies 100 bytes behind the last
  // byte.
  setLittleEndian(noDirectory, 4, quint32(strips.size()) + 100, 4);

  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;  // nullptr: libtiff's own words, whatever they are
  } cases[] = {
      {"100,000 x 100,000", huge, "The picture's size (100000 x 100000) is more than the program opens."},
      {"every strip past the end", allPastTheEnd, "The picture file is truncated."},
      {"tiles of 65,536 x 65,536", hugeTiles, "The picture's tiles are larger than the program reads."},
      {"directory past the end", noDirectory, nullptr},
      {"header only", strips.left(8), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString reason;
    EXPECT_TRUE(TiffReader::read(c.bytes, &reason).picture.isNull());
    if (c.reason) {
      EXPECT_EQ(reason.toStdString(), c.reason);
    } else {
      // Only the start is fixed, since the words in the brackets come from libtiff and may change
      // with it.
      EXPECT_TRUE(reason.startsWith("The picture file is broken (")) << reason.toStdString();
    }
  }
}

TEST_F(TiffReaderTest, OnlyTheFirstOf65535PagesIsRead) {
  // The first page's directory copied 65,534 times, each copy chained to the
  // next: the picture is the first page's.
  const QString file = magickTiff("pages", "rgb", 12, 10, 8, {"-compress", "lzw"});
  const QByteArray tiff = withPages(bytesOf(file), 65535);
  QString reason;
  const PictureFormats::Decoded decoded = TiffReader::read(tiff, &reason);
  ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
  EXPECT_EQ(PictTest::firstDifference(decoded.picture, magickReads(file, 12, 10)), "");
}

TEST_F(TiffReaderTest, RecognisesTiffHeadersOnly) {
  // The length is given because the headers contain zero bytes, at which a plain string would end.
  // The star is the mark of classic TIFF and the plus that of BigTIFF, each in both byte orders.
  for (const char* header : {"II*\0", "MM\0*", "II+\0", "MM\0+"})
    EXPECT_TRUE(TiffReader::recognises(QByteArray(header, 4) + "rest")) << header;
  // Without a length the bytes stop at the first zero, so these are 3, 3, 4 and 0 bytes long, and
  // short input must be refused without reading past its end.
  for (const char* header : {"II*", "MM*\0", "\x89PNG", ""})
    EXPECT_FALSE(TiffReader::recognises(QByteArray(header))) << header;
}

TEST_F(TiffReaderTest, StripTooLargeToDecodeWholeIsReadRowByRow) {
  const QString file = oneLargeStrip();
  QByteArray tiff = bytesOf(file);
  // More than one strip would make this an ordinary case and leave the row-by-row path untested.
  ASSERT_EQ(tagValues(tiff, 273).size(), 1u);
  const Picture expected = magickReads(file, 4000, 1500);
  QString reason;
  PictureFormats::Decoded decoded = TiffReader::read(tiff, &reason);
  ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
  EXPECT_EQ(PictTest::firstDifference(decoded.picture, expected), "");

  // Garbage in the middle of the strip: the rows before it are kept, the
  // rest stay black.
  decoded = TiffReader::read(brokenInTheMiddle(tiff), &reason);
  ASSERT_FALSE(decoded.picture.isNull()) << reason.toStdString();
  // Each row of the source has red or blue in its first pixel, so a black one there can only come
  // from the reader and marks the first row it did not get.
  int firstBlackRow = 0;
  while (firstBlackRow < 1500 && decoded.picture.constRow(firstBlackRow)[0] != 0xff000000u) ++firstBlackRow;
  // The bounds are wide because the middle of the compressed bytes need not be the middle row;
  // they rule out a strip lost whole and damage that went unnoticed.
  EXPECT_GT(firstBlackRow, 100);
  EXPECT_LT(firstBlackRow, 1400);
  EXPECT_EQ(PictTest::firstDifference(decoded.picture.copy(QRect(0, 0, 4000, firstBlackRow)),
                                      expected.copy(QRect(0, 0, 4000, firstBlackRow))),
            "");
  // Everything from the first black row down must be black, so no half-decoded rows may appear
  // below it.
  Picture black(4000, 1500 - firstBlackRow);
  black.fill(0);
  EXPECT_EQ(PictTest::firstDifference(decoded.picture.copy(QRect(0, firstBlackRow, 4000, 1500 - firstBlackRow)), black),
            "");
}

TEST_F(TiffReaderTest, HostileFilesStayWithinThePicturesMemoryAndASecond) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QByteArray strips = bytesOf(magickTiff("strips", "rgb", 20, 24, 8, {"-define", "tiff:rows-per-strip=8"}));
  const QByteArray tiles = bytesOf(magickTiff("tiles", "rgb", 40, 20, 8, {"-define", "tiff:tile-geometry=16x16"}));

  QByteArray hugeStrips = strips, hugeTiles = tiles, hugeTileSize = tiles, pastTheEnd = strips;
  // Only the size tags change, so the files stay small while they claim 10,000 million pixels.
  for (QByteArray* huge : {&hugeStrips, &hugeTiles}) {
    setTagLong(*huge, 256, 100000);
    setTagLong(*huge, 257, 100000);
  }
  setTagLong(hugeTileSize, 322, 65536);
  setTagLong(hugeTileSize, 323, 65536);
  // Just below 2^31, where a position still fits a signed 32-bit number but adding the strip's
  // length no longer does. The index makes the three positions differ.
  for (quint32 i = 0; i < 3; ++i) setTagValue(pastTheEnd, 273, i, 0x7ffffff0u + i);
  HostileOpen::expectRefused(hugeStrips, "100000x100000.tif");
  HostileOpen::expectRefused(hugeTiles, "100000x100000-tiled.tif");
  HostileOpen::expectRefused(hugeTileSize, "tiles-65536x65536.tif");
  HostileOpen::expectRefused(pastTheEnd, "strips-past-the-end.tif");
  // Both at once: no strip of the first page can be read, and a long chain of pages follows that
  // could be searched in vain.
  HostileOpen::expectRefused(withPages(pastTheEnd, 65535), "65535-pages-past-the-end.tif");

  HostileOpen::expectOpens(withPages(strips, 65535), "65535-pages.tif", QSize(20, 24));
  HostileOpen::expectOpens(withLargeTag(strips, qint64(100) << 20), "100-MB-tag.tif", QSize(20, 24));
  HostileOpen::expectOpens(brokenInTheMiddle(bytesOf(oneLargeStrip())), "one-broken-strip.tif", QSize(4000, 1500));
}

// How much the peak memory of a child process grows while it reads bytes.
qint64 peakGrowthOfReading(const QByteArray& bytes) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  // The peak the system reports never falls, so in the test process an earlier test's peak could
  // hide the growth; a child starts with its own count.
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QString reason;
    const bool opened = !TiffReader::read(bytes, &reason).picture.isNull();
    getrusage(RUSAGE_SELF, &after);
    // Linux gives ru_maxrss in units of 1024 bytes. A file that does not open is reported as -2,
    // apart from the -1 for a pipe or child that failed.
    const qint64 growth = opened ? qint64(after.ru_maxrss - before.ru_maxrss) * 1024 : -2;
    const bool written = write(pipeEnds[1], &growth, sizeof growth) == sizeof growth;
    // _exit skips the exit handlers and buffered output inherited from the test program, which the
    // parent will run and write itself.
    _exit(written ? 0 : 1);
  }
  // While the parent held this end open, a child that died without writing would leave the read
  // below waiting for ever; closed, the read ends and the result is -1.
  close(pipeEnds[1]);
  qint64 growth = -1;
  if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(pipeEnds[0]);
  int status = 0;
  // Collects the child so that it does not stay behind as a zombie. The eight bytes fit the pipe,
  // so the child never waits for the parent to read them.
  waitpid(child, &status, 0);
  return growth;
}

TEST_F(TiffReaderTest, ALargeTagIsPassedOverUnread) {
  if (TestSupport::kAddressSanitizer)
    GTEST_SKIP() << "under AddressSanitizer the peak memory is its allocator's, not the reader's";
  // libtiff reads every tag of the directory whole, a layered editor's
  // hundred megabytes of layers too, unless it is told not to.
  const QByteArray tiff =
      withLargeTag(bytesOf(magickTiff("strips", "rgb", 20, 24, 8, {"-define", "tiff:rows-per-strip=8"})),
                   qint64(100) << 20);
  const qint64 growth = peakGrowthOfReading(tiff);
  // Negative values are the failures, -1 for the measuring and -2 for the reading, and would
  // otherwise pass the upper bound.
  ASSERT_GE(growth, 0);
  // The picture has only 480 pixels, so 16 MB leaves ample room for the library, yet a copy of the
  // 100 MB tag could not hide in it.
  EXPECT_LT(growth, qint64(16) << 20) << growth / (1 << 20) << " MB";
}
