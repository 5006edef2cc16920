// Opening PNG, TIFF and WebP: files built here byte by byte (or by
// ImageMagick, for WebP) from known samples, opened through the program's
// reader, and compared with pixels worked out from those samples: 16 bits to
// 8 rounded to nearest, see-through parts laid on white.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <vector>

#include "PictTestSupport.h"
#include "platform/PictureFiles.h"
#include "platform/PixelMemory.h"

namespace {

// Emits the lowest size bytes of value, the most significant first, so 0x1234 with size 2 becomes
// 12 34. Size must be at most 4, or the shift would pass the width of value. PNG stores its
// lengths, checksums and 16-bit samples in this order.
void appendBigEndian(QByteArray& bytes, quint32 value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes.append(char(value >> (8 * i)));
}
// The same with the least significant byte first: 0x1234 with size 2 becomes 34 12. This must
// agree with the II mark that tiffFile puts at the start of the file.
void appendLittleEndian(QByteArray& bytes, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(char(value >> (8 * i)));
}

// The checksum that ends every PNG chunk, worked out bit by bit without a table. It starts from
// all ones and is inverted at the end, as PNG requires.
quint32 crc32Of(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (const char byte : bytes) {
    crc ^= uchar(byte);
    // 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is mixed in just for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  // The length counts the data alone, while the checksum below covers the four type letters as
  // well. Mixing up the two ranges gives a chunk that readers reject.
  appendBigEndian(chunk, quint32(data.size()), 4);
  const QByteArray body = QByteArray(type) + data;
  chunk += body;
  appendBigEndian(chunk, crc32Of(body), 4);
  return chunk;
}

// A PNG of the given header whose rows (each with its filter byte) are rows;
// palette and transparency are the PLTE and tRNS chunks when not empty.
QByteArray pngFile(int width, int height, int bitDepth, int colourType, const QByteArray& rows,
                   const QByteArray& palette = {}, const QByteArray& transparency = {}) {
  QByteArray header;
  appendBigEndian(header, quint32(width), 4);
  appendBigEndian(header, quint32(height), 4);
  // The three zeros are the compression method, the filter method and no interlacing, so the rows
  // follow one another from top to bottom.
  header.append(char(bitDepth)).append(char(colourType)).append('\0').append('\0').append('\0');
  // The signature goes in with an explicit length of 8, as do other byte strings here that may
  // hold zeros, which would otherwise end them early.
  QByteArray file("\x89PNG\r\n\x1a\n", 8);
  file += pngChunk("IHDR", header);
  // PNG fixes this order: the palette before its transparency, and both before the pixel data.
  if (!palette.isEmpty()) file += pngChunk("PLTE", palette);
  if (!transparency.isEmpty()) file += pngChunk("tRNS", transparency);
  file += pngChunk("IDAT", qCompress(rows).mid(4));  // qCompress puts the length before zlib's stream
  file += pngChunk("IEND", {});
  return file;
}

// One page of a baseline TIFF: uncompressed, one strip, samples in the
// file's (little-endian) order.
struct TiffPage {
  // The data has no padding between rows, so it is width * height * samplesPerPixel *
  // bitsPerSample / 8 bytes long for a complete page.
  int width, height, bitsPerSample, samplesPerPixel;
  int photometric;   // 1 grey (black is zero), 2 RGB
  int extraSamples;  // 0 none, 1 associated (premultiplied) alpha, 2 unassociated alpha
  QByteArray data;
};

// Each page is laid down as its pixels, then its directory, then the values too long for the
// directory. The directories form a linked list: nextPointer is the place of the last link, which
// stays zero until another page follows and fills it in.
QByteArray tiffFile(const QList<TiffPage>& pages) {
  QByteArray file("II*\0", 4);
  int nextPointer = file.size();
  appendLittleEndian(file, 0, 4);
  for (const TiffPage& page : pages) {
    const int dataOffset = file.size();
    file += page.data;
    // A TIFF directory must start at an even offset. A 7 x 5 RGB page of 8 bits has 105 bytes from
    // offset 8, ending at 113, so one byte of padding puts the directory at 114.
    if (file.size() % 2) file.append('\0');
    struct Entry {
      quint16 tag, type;
      std::vector<quint32> values;
    };
    const quint32 bits = quint32(page.bitsPerSample);
    // Entries must stand in ascending order of tag. Type 3 is a 16-bit value and type 4 a 32-bit
    // one. The bits per sample are given once for each channel, so RGB has three values there.
    std::vector<Entry> entries{
        {256, 4, {quint32(page.width)}},
        {257, 4, {quint32(page.height)}},
        {258, 3, std::vector<quint32>(std::size_t(page.samplesPerPixel), bits)},
        {259, 3, {1}},
        {262, 3, {quint32(page.photometric)}},
        {273, 4, {quint32(dataOffset)}},
        {277, 3, {quint32(page.samplesPerPixel)}},
        {278, 4, {quint32(page.height)}},
        {279, 4, {quint32(page.data.size())}},
        {284, 3, {1}},
    };
    // Tag 338 is higher than all those above, so adding it at the end keeps the order.
    if (page.extraSamples) entries.push_back({338, 3, {quint32(page.extraSamples)}});
    const int ifdOffset = file.size();
    // Fills in the link left open before: the one in the file header for the first page, the one
    // that ends the previous directory for later pages.
    for (int i = 0; i < 4; ++i) file[nextPointer + i] = char(ifdOffset >> (8 * i));
    // Long values start right after the directory, which takes 2 bytes for the count, 12 for each
    // entry and 4 for the link. With ten entries that is 126 bytes past ifdOffset. The sum relies
    // on the list being complete by now.
    int outOfLine = ifdOffset + 2 + 12 * int(entries.size()) + 4;
    QByteArray ifd, values;
    appendLittleEndian(ifd, quint32(entries.size()), 2);
    for (const Entry& entry : entries) {
      const int size = entry.type == 3 ? 2 : 4;
      QByteArray packed;
      for (const quint32 value : entry.values) appendLittleEndian(packed, value, size);
      appendLittleEndian(ifd, entry.tag, 2);
      appendLittleEndian(ifd, entry.type, 2);
      appendLittleEndian(ifd, quint32(entry.values.size()), 4);
      // An entry has four bytes for its value. Whatever fits is stored there, padded with zeros on
      // the right; three 16-bit values take 6 bytes, so the entry holds their offset in the file
      // instead.
      if (packed.size() <= 4) {
        ifd += packed.leftJustified(4, '\0');
      } else {
        appendLittleEndian(ifd, quint32(outOfLine + values.size()), 4);
        values += packed;
      }
    }
    // Must be taken before the link itself is appended, so that it names the link's first byte.
    nextPointer = ifdOffset + ifd.size();
    appendLittleEndian(ifd, 0, 4);
    file += ifd + values;
  }
  return file;
}

// Samples that meet the cases rounding hides: the ends, the middle, and 16-bit
// values just either side of a half step (128 of them Qt's own conversion
// rounds the wrong way: 128, 385, ...), then a fixed pseudo-random mix.
quint32 sampleAt(int index, int channel, int bitDepth) {
  static const quint32 edges16[] = {0, 65535, 128, 385, 127, 386, 32767, 32768, 65407, 65408, 257, 1};
  static const quint32 edges8[] = {0, 255, 1, 254, 127, 128};
  // Every pixel has four slots whatever its number of channels, so a channel gets the same sample
  // in each layout. A grey picture therefore meets edge values 0, 4 and 8 of the 16-bit list,
  // while an RGBA one meets all twelve in its first three pixels.
  const int mixed = index * 4 + channel;
  if (bitDepth == 16 && mixed < int(std::size(edges16))) return edges16[mixed];
  if (bitDepth == 8 && mixed < int(std::size(edges8))) return edges8[mixed];
  // The unsigned products wrap around by definition, so the mix is the same on every run and
  // platform, and a failure can be repeated.
  quint32 state = quint32(mixed) * 2654435761u + 0x9e3779b9u;
  state ^= state >> 15;
  state *= 0x2c1b3c6du;
  state ^= state >> 12;
  // Keeps the low bitDepth bits, so that no sample exceeds the maximum samplesOf works with.
  return state & ((1u << bitDepth) - 1);
}

// The expected 8-bit value of a channel of maximum value max and alpha alpha
// laid on white: (c * a + max * (max - a)) / max, in 8 bits, rounded to
// nearest (no value falls on a half).
quint32 onWhite(double channel, double alpha, double max) {
  // One division by max undoes the product with alpha, the other brings the range to 0 to 255.
  // Black at alpha 128 of 255 gives 127. At full alpha just the scaling is left: 386 of 65535 is
  // 1.502 and gives 2, while 385 is 1.498 and gives 1. With 16 bits the products outgrow 32 bits,
  // hence double.
  return quint32(std::lround((channel * alpha + max * (max - alpha)) * 255.0 / (max * max)));
}

QRgb rgb(quint32 red, quint32 green, quint32 blue) { return qRgb(int(red), int(green), int(blue)); }

// gtest makes a new fixture for each test, so each has a temporary folder of its own, which goes
// away with the fixture.
class PictureFormatsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // The file is closed when it goes out of scope, so its bytes are written out before a caller
  // opens the returned path.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  // A picture that fails to open is reported with the program's own messages, but the test goes
  // on, so the remaining cases of a loop still run.
  Picture open(const QString& file) {
    QString error, reason;
    const Picture picture = PictureFiles::open(file, &error, &reason);
    EXPECT_FALSE(picture.isNull()) << error.toStdString() << ": " << reason.toStdString();
    return picture;
  }
  QTemporaryDir dir_;
};

// An odd width leaves the last byte of a 4-bit row half used and gives TIFF data of odd length.
// The sides differ, so swapping them would show.
constexpr int kWidth = 7, kHeight = 5;

// Samples of every pixel, channel after channel, and the picture they stand
// for: channels are grey, grey+alpha, RGB or RGBA.
struct Samples {
  std::vector<quint32> values;
  Picture expected;
};

// Draws the samples and works out the expected picture from the same numbers, so no decoder has a
// part in the expectation.
Samples samplesOf(int channels, int bitDepth) {
  Samples samples;
  samples.expected = Picture(kWidth, kHeight);
  const double max = (1 << bitDepth) - 1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      quint32 value[4];
      for (int c = 0; c < channels; ++c) {
        value[c] = sampleAt(y * kWidth + x, c, bitDepth);
        samples.values.push_back(value[c]);
      }
      const bool grey = channels <= 2;
      // An even number of channels means the last one is alpha. Without one, alpha is max, and
      // onWhite then merely scales the colour to 8 bits.
      const double alpha = channels % 2 == 0 ? value[channels - 1] : max;
      const quint32 red = onWhite(value[0], alpha, max);
      samples.expected.row(y)[x] = grey ? rgb(red, red, red)
                                        : rgb(red, onWhite(value[1], alpha, max), onWhite(value[2], alpha, max));
    }
  return samples;
}

}  // namespace

TEST_F(PictureFormatsTest, PngOfEachKindOpensToThePixelsItHolds) {
  const struct {
    const char* name;
    int colourType, channels, bitDepth;
  } cases[] = {
      {"grey8", 0, 1, 8},        {"grey16", 0, 1, 16}, {"rgb8", 2, 3, 8},   {"rgb16", 2, 3, 16},
      {"grey-alpha8", 4, 2, 8},  {"grey-alpha16", 4, 2, 16}, {"rgba8", 6, 4, 8}, {"rgba16", 6, 4, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Samples samples = samplesOf(c.channels, c.bitDepth);
    QByteArray rows;
    const int perRow = kWidth * c.channels;
    for (int y = 0; y < kHeight; ++y) {
      // Filter type 0 leaves the row's bytes as they are, so the samples need no prediction step.
      rows.append('\0');
      for (int i = 0; i < perRow; ++i) appendBigEndian(rows, samples.values[std::size_t(y * perRow + i)], c.bitDepth / 8);
    }
    const QString file = write(QString("%1.png").arg(c.name), pngFile(kWidth, kHeight, c.bitDepth, c.colourType, rows));
    // An empty string means no difference; otherwise the text goes into the failure message.
    EXPECT_EQ(PictTest::firstDifference(open(file), samples.expected), "");
  }
}

TEST_F(PictureFormatsTest, PalettePngOpensWithItsSeeThroughEntriesOnWhite) {
  // Four colours, two of them partly see-through (tRNS), packed 4 bits a pixel.
  const QByteArray palette("\x10\x20\x30" "\xff\x00\x80" "\x40\xc0\x11" "\x00\x00\x00", 12);
  const QByteArray transparency("\xff\x80\x00", 3);  // the fourth entry is opaque
  QByteArray rows;
  Picture expected(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    rows.append('\0');
    // Seven pixels of 4 bits take four bytes; the low half of the last one stays zero.
    QByteArray row((kWidth + 1) / 2, '\0');
    for (int x = 0; x < kWidth; ++x) {
      // The step of two on each row starts row 1 at entry 2, so a row read in place of its
      // neighbour would show.
      const int index = (x + 2 * y) % 4;
      // The left pixel of a pair goes into the high half of the byte. Row 0 has entries 0 1 2 3 0
      // 1 2 and packs to 01 23 01 20.
      row[x / 2] = char(uchar(row[x / 2]) | index << (x % 2 ? 0 : 4));
      const double alpha = index < transparency.size() ? uchar(transparency[index]) : 255;
      // Entry 1 is ff 00 80 at alpha 128 of 255, which on white comes to 255, 127, 191.
      auto channel = [&](int c) { return onWhite(uchar(palette[3 * index + c]), alpha, 255); };
      expected.row(y)[x] = rgb(channel(0), channel(1), channel(2));
    }
    rows += row;
  }
  const QString file = write("palette4.png", pngFile(kWidth, kHeight, 4, 3, rows, palette, transparency));
  EXPECT_EQ(PictTest::firstDifference(open(file), expected), "");
  // Entry 2 is all see-through: white, whatever its colour.
  EXPECT_EQ(expected.constRow(0)[2], 0xffffffffu);
}

TEST_F(PictureFormatsTest, TiffOfEachKindOpensToThePixelsItHolds) {
  const struct {
    const char* name;
    int photometric, channels, bitDepth, extraSamples;
  } cases[] = {
      {"grey8", 1, 1, 8, 0},          {"grey16", 1, 1, 16, 0},          {"rgb8", 2, 3, 8, 0},
      {"rgb16", 2, 3, 16, 0},         {"rgba8", 2, 4, 8, 2},            {"rgba16", 2, 4, 16, 2},
      {"premultiplied8", 2, 4, 8, 1}, {"premultiplied16", 2, 4, 16, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Samples samples = samplesOf(c.channels, c.bitDepth);
    const quint32 max = (1u << c.bitDepth) - 1;
    if (c.extraSamples == 1) {
      // Premultiplied samples never exceed their alpha; the picture is then
      // the colour plus white where the alpha lets it through.
      for (int pixel = 0; pixel < kWidth * kHeight; ++pixel) {
        quint32* value = &samples.values[std::size_t(pixel * 4)];
        // Rounding down keeps each colour at or below its alpha. The largest product, 65535 *
        // 65535, still fits in 32 unsigned bits. The change is made in samples.values, which is
        // what the file is written from.
        for (int channel = 0; channel < 3; ++channel) value[channel] = value[channel] * value[3] / max;
        // Uses the stored, already rounded colour rather than the one before multiplying, since
        // that is all a reader can see. With 8 bits, a stored 64 at alpha 128 gives 64 + 127 =
        // 191. As the colour is no more than alpha, the sum stays within max.
        auto channel = [&](int i) { return quint32(std::lround((value[i] + max - value[3]) * 255.0 / max)); };
        samples.expected.row(pixel / kWidth)[pixel % kWidth] = rgb(channel(0), channel(1), channel(2));
      }
    }
    QByteArray data;
    for (const quint32 value : samples.values) appendLittleEndian(data, value, c.bitDepth / 8);
    const QString file = write(QString("%1.tif").arg(c.name),
                               tiffFile({{kWidth, kHeight, c.bitDepth, c.channels, c.photometric, c.extraSamples, data}}));
    EXPECT_EQ(PictTest::firstDifference(open(file), samples.expected), "");
  }
}

TEST_F(PictureFormatsTest, TiffOpensItsFirstPage) {
  const Samples first = samplesOf(3, 8);
  // The second page differs in size and is one flat colour, so opening it by mistake cannot pass.
  QByteArray firstData, secondData(3 * 9 * 9, char(0x55));
  for (const quint32 value : first.values) firstData.append(char(value));
  const QString file = write("pages.tiff", tiffFile({{kWidth, kHeight, 8, 3, 2, 0, firstData}, {9, 9, 8, 3, 2, 0, secondData}}));
  EXPECT_EQ(PictTest::firstDifference(open(file), first.expected), "");
}

TEST_F(PictureFormatsTest, LosslessWebPOpensToItsPixelsWithAlphaOnWhite) {
  // Without ImageMagick this test fails rather than being skipped.
  ASSERT_FALSE(PictTest::imageMagick().isEmpty()) << "ImageMagick (scripts/install-deps) writes the WebP files";
  for (const int channels : {3, 4}) {
    SCOPED_TRACE(channels);
    const Samples samples = samplesOf(channels, 8);
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y) {
      rows.append('\0');
      for (int i = 0; i < kWidth * channels; ++i) rows.append(char(samples.values[std::size_t(y * kWidth * channels + i)]));
    }
    const QString png = write(QString("source%1.png").arg(channels), pngFile(kWidth, kHeight, 8, channels == 4 ? 6 : 2, rows));
    const QString webp = dir_.filePath(QString("lossless%1.webp").arg(channels));
    QString output;
    // The comparison below is exact, so the conversion has to be lossless.
    ASSERT_TRUE(PictTest::runConvert({png, "-define", "webp:lossless=true", webp}, &output)) << output.toStdString();
    EXPECT_EQ(PictTest::firstDifference(open(webp), samples.expected), "");
  }
  // An animated file opens at its first frame (Qt's reader composes it).
  const Samples first = samplesOf(3, 8);
  QByteArray firstRows, secondRows;
  for (int y = 0; y < kHeight; ++y) {
    firstRows.append('\0');
    secondRows.append('\0');
    for (int i = 0; i < kWidth * 3; ++i) firstRows.append(char(first.values[std::size_t(y * kWidth * 3 + i)]));
    // A flat second frame makes it plain if that frame, or a mix of the two, is opened.
    secondRows += QByteArray(kWidth * 3, char(0x40));
  }
  const QString one = write("one.png", pngFile(kWidth, kHeight, 8, 2, firstRows));
  const QString two = write("two.png", pngFile(kWidth, kHeight, 8, 2, secondRows));
  const QString animated = dir_.filePath("animated.webp");
  QString output;
  ASSERT_TRUE(PictTest::runConvert({"-delay", "10", one, two, "-define", "webp:lossless=true", animated}, &output))
      << output.toStdString();
  EXPECT_EQ(PictTest::firstDifference(open(animated), first.expected), "");
}

TEST_F(PictureFormatsTest, FileIsReadByItsContentNotItsName) {
  const Samples samples = samplesOf(3, 8);
  QByteArray rows, tiffData;
  for (int y = 0; y < kHeight; ++y) {
    rows.append('\0');
    for (int i = 0; i < kWidth * 3; ++i) rows.append(char(samples.values[std::size_t(y * kWidth * 3 + i)]));
  }
  for (const quint32 value : samples.values) tiffData.append(char(value));
  const QByteArray png = pngFile(kWidth, kHeight, 8, 2, rows);
  const QByteArray tiff = tiffFile({{kWidth, kHeight, 8, 3, 2, 0, tiffData}});
  // The same bytes go under names that claim another format, or none, and must give the same
  // picture each time.
  for (const char* name : {"png-named.jpg", "png-named.pict", "png-named.gif", "png-without-extension"})
    EXPECT_EQ(PictTest::firstDifference(open(write(name, png)), samples.expected), "") << name;
  for (const char* name : {"tiff-named.png", "tiff-named.bmp"})
    EXPECT_EQ(PictTest::firstDifference(open(write(name, tiff)), samples.expected), "") << name;

  // Files no reader of the program takes: the message of any broken file.
  QByteArray icon;
  {
    QBuffer buffer(&icon);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(samples.expected.image().save(&buffer, "ICO"));  // Qt reads icons; the program does not
  }
  // A null reason accepts any text that is not empty. The PNG loses its 12-byte end chunk, the
  // checksum before it and the last 14 bytes of pixel data. The TIFF is cut at 60 bytes, though
  // its header points to a directory at 114.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } refused[] = {
      {"words.png", "just some words, no picture", "The file is not a picture of a type the program opens."},
      {"icon.png", icon, "The file is not a picture of a type the program opens."},
      {"cut.png", png.left(png.size() - 30), nullptr},
      {"cut.tif", tiff.left(60), nullptr},
  };
  for (const auto& c : refused) {
    QString error, reason;
    EXPECT_TRUE(PictureFiles::open(write(c.name, c.bytes), &error, &reason).isNull()) << c.name;
    EXPECT_TRUE(error.startsWith(QString("Unable to open picture: %1 (").arg(c.name))) << error.toStdString();
    if (c.reason) {
      EXPECT_EQ(reason.toStdString(), c.reason) << c.name;
    } else {
      EXPECT_FALSE(reason.isEmpty()) << c.name;
    }
  }
}

TEST_F(PictureFormatsTest, ClaimedSizeAboveTheBudgetIsRefusedBeforeDecoding) {
  // A few hundred bytes each that claim 16000 x 16000 pixels.
  const QByteArray png = pngFile(16000, 16000, 8, 2, QByteArray(3 * 16000 + 1, '\0'));
  // The strip is 512 bytes long, while the size claimed below would need 768,000,000.
  QByteArray tiffData(512, '\x7f');
  const QByteArray tiff = tiffFile({{16000, 16000, 8, 3, 2, 0, tiffData}});
  // A lossless WebP header (VP8L): 14 bits of width - 1, 14 of height - 1.
  QByteArray webp("RIFF\0\0\0\0WEBPVP8L", 16);
  // 15999 is below 16384, so each side fits its 14 bits, and the top four bits stay zero.
  const quint32 bits = quint32(16000 - 1) | quint32(16000 - 1) << 14;
  QByteArray stream;
  stream.append('\x2f');
  appendLittleEndian(stream, bits, 4);
  stream += QByteArray(64, '\0');
  appendLittleEndian(webp, quint32(stream.size()), 4);
  webp += stream;
  // The RIFF length leaves out the first 8 bytes of the file, so it can be set just when the rest
  // is in place: 89 bytes in all give 81.
  for (int i = 0; i < 4; ++i) webp[4 + i] = char((webp.size() - 8) >> (8 * i));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"big.png", png}, {"big.tif", tiff}, {"big.webp", webp}};
  for (const auto& c : cases) {
    const QString file = write(c.name, c.bytes);
    // Taking the peak starts a new count from what is in use now, so earlier cases cannot affect
    // this one. The value it returns is of no interest here.
    PixelMemory::takePeakBytesInUse();
    const std::size_t inUse = PixelMemory::bytesInUseNow();
    QString error, reason;
    EXPECT_TRUE(PictureFiles::open(file, &error, &reason).isNull()) << c.name;
    // A peak above the starting level would mean that a pixel buffer was taken on the way, even if
    // it was freed again before open returned.
    EXPECT_LE(PixelMemory::takePeakBytesInUse(), inUse) << c.name << ": pixel memory was taken";
    EXPECT_TRUE(error.startsWith(QString("Unable to open picture: %1 (").arg(c.name))) << error.toStdString();
    EXPECT_EQ(reason.toStdString(), "The picture's size (16000 x 16000) is more than the program opens.") << c.name;
  }
}

TEST_F(PictureFormatsTest, EveryDialogAndDropTargetKnowsEveryFormat) {
  QStringList names;
  for (const PictureFiles::Format& format : PictureFiles::formats()) names << format.name;
  EXPECT_EQ(names.join(' '), "PICT JPEG GIF BMP PNG TIFF WebP HEIC HEIF AVIF JPEG XL PPM PGM PBM XPM XBM WBMP");
  const QStringList filters = PictureFiles::openDialogFilter().split(";;");
  EXPECT_EQ(filters.first(),
            "Pictures (*.pic *.pict *.pct *.jpg *.jpeg *.gif *.bmp *.png *.tif *.tiff *.webp *.heic *.heif *.avif *.jxl "
            "*.ppm *.pgm *.pbm *.xpm *.xbm *.wbmp)");
  // Leaves out the first filter, for all pictures together, and the last, for all files; between
  // them stands one filter for each format.
  EXPECT_EQ(filters.mid(1, filters.size() - 2), PictureFiles::nameFilters());
  EXPECT_EQ(filters.last(), "All Files (*)");
  // Seven filters from index 4, which follows PICT, JPEG, GIF and BMP.
  EXPECT_EQ(PictureFiles::nameFilters().mid(4, 7),
            QStringList({"PNG (*.png)", "TIFF (*.tif *.tiff)", "WebP (*.webp)", "HEIC (*.heic)", "HEIF (*.heif)",
                         "AVIF (*.avif)", "JPEG XL (*.jxl)"}));
  for (const char* name : {"a.png", "B.PNG", "c.tif", "d.TIFF", "e.webp", "f.jpeg", "g.pct", "h.HEIC", "i.avif", "j.jxl"})
    EXPECT_TRUE(PictureFiles::hasPictureExtension(name)) << name;
  // A bare "png" has no extension, and in "c.png.txt" the last one decides.
  for (const char* name : {"a.ico", "b.3dmf", "png", "c.png.txt"}) EXPECT_FALSE(PictureFiles::hasPictureExtension(name)) << name;
}
