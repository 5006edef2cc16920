// PNG through libspng: files of every kind ImageMagick and PIL write,
// against ImageMagick's own decoding (16-bit samples laid on white by the
// exact rule); a damaged checksum; eXIf; and hostile files in a child
// process under an address-space limit.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "FormatTestSupport.h"
#include "HostileOpen.h"
#include "platform/PictureFiles.h"

namespace {

quint32 crc32Of(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (const char byte : bytes) {
    crc ^= uchar(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

QByteArray bigEndian(quint32 value) {
  QByteArray bytes;
  for (int i = 3; i >= 0; --i) bytes.append(char(value >> (8 * i)));
  return bytes;
}

quint32 bigEndian32Of(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | uchar(bytes[at + i]);
  return value;
}

// A chunk whose length field says claimedLength (its real data is data).
QByteArray chunk(const QByteArray& type, const QByteArray& data, qint64 claimedLength = -1) {
  return bigEndian(quint32(claimedLength < 0 ? data.size() : claimedLength)) + type + data + bigEndian(crc32Of(type + data));
}

// A small RGB PNG, chunks put before its image data.
QByteArray pngWith(const QByteArray& chunksBeforeImage, int width = 8, int height = 8) {
  QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
  header.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
  QByteArray rows;
  for (int y = 0; y < height; ++y) rows += '\0' + QByteArray(3 * width, char(0x40 + y));
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunksBeforeImage +
         chunk("IDAT", qCompress(rows).mid(4)) + chunk("IEND", {});
}

// zlib's stream of `size` zero bytes (qCompress puts the length before it).
QByteArray deflatedZeros(qint64 size) { return qCompress(QByteArray(qsizetype(size), '\0'), 9).mid(4); }

class PngReader : public ::testing::Test {
protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(PngReader, EveryKindOtherProgramsWriteOpensAsImageMagickReadsIt) {
  // A source with every alpha, from which the writers make each kind.
  QImage source(61, 37, QImage::Format_ARGB32);
  const Picture colours = FormatTest::photoLike(61, 37);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x)
      source.setPixel(x, y, (colours.constRow(y)[x] & 0xffffff) | quint32((x * 7 + y * 3) % 256) << 24);
  ASSERT_TRUE(source.save(path("alpha.png")));
  ASSERT_TRUE(colours.image().save(path("opaque.png")));
  const QString alpha = path("alpha.png"), opaque = path("opaque.png");
  const struct {
    const char* name;
    QStringList imageMagick;  // convert's arguments between source and target
    const char* pilMode;      // or PIL's mode (and, for palettes, a transparency)
  } cases[] = {
      {"im-palette.png", {"-colors", "200", "PNG8:"}, nullptr},
      {"im-palette-trns.png", {}, nullptr},  // filled in below: PNG8 of the see-through source
      {"im-grey1.png", {"-colorspace", "Gray", "-depth", "1"}, nullptr},
      {"im-grey2.png", {"-colorspace", "Gray", "-depth", "2"}, nullptr},
      {"im-grey4.png", {"-colorspace", "Gray", "-depth", "4"}, nullptr},
      {"im-grey8.png", {"-colorspace", "Gray", "-depth", "8"}, nullptr},
      {"im-grey16.png", {"-colorspace", "Gray", "-depth", "16"}, nullptr},
      {"im-grey-alpha8.png", {"-colorspace", "Gray", "-depth", "8", "PNG32:"}, nullptr},
      {"im-rgb16.png", {"-depth", "16", "PNG48:"}, nullptr},
      {"im-rgba8.png", {"PNG32:"}, nullptr},
      {"im-rgba16.png", {"-depth", "16", "PNG64:"}, nullptr},
      {"im-adam7.png", {"-interlace", "PNG", "PNG32:"}, nullptr},
      {"im-adam7-16.png", {"-interlace", "PNG", "-depth", "16", "PNG48:"}, nullptr},
      {"pil-1.png", {}, "1"},
      {"pil-l.png", {}, "L"},
      {"pil-la.png", {}, "LA"},
      {"pil-p.png", {}, "P"},
      {"pil-p-trns.png", {}, "P+t"},
      {"pil-rgb.png", {}, "RGB"},
      {"pil-rgb-trns.png", {}, "RGB+t"},
      {"pil-rgba.png", {}, "RGBA"},
      {"pil-i16.png", {}, "I;16"},
  };
  const QString pilScript = QStringLiteral(
      "import sys\n"
      "from PIL import Image\n"
      "source, target, mode = sys.argv[1:4]\n"
      "image = Image.open(source)\n"
      "if mode == 'P+t':\n"
      "    image = image.convert('RGB').convert('P', palette=Image.ADAPTIVE, colors=64)\n"
      "    image.save(target, transparency=bytes(range(0, 256, 4)))\n"
      "elif mode == 'RGB+t':\n"
      "    image.convert('RGB').save(target, transparency=image.convert('RGB').getpixel((0, 0)))\n"
      "elif mode == 'I;16':\n"
      "    image.convert('L').point(lambda v: v * 257, 'I').save(target)\n"
      "else:\n"
      "    image.convert(mode).save(target)\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = path(c.name);
    QString output;
    if (c.pilMode) {
      const bool seeThrough = QString(c.pilMode).contains('A') || QString(c.pilMode) == "P+t";
      ASSERT_TRUE(FormatTest::runPil(pilScript, {seeThrough ? alpha : opaque, target, c.pilMode}, &output))
          << output.toStdString();
    } else if (QString(c.name) == "im-palette-trns.png") {
      ASSERT_TRUE(FormatTest::run("convert", {alpha, "-colors", "100", "PNG8:" + target}, &output)) << output.toStdString();
    } else {
      QStringList arguments{c.name == QString("im-rgba8.png") || QString(c.name).contains("alpha") ||
                                    QString(c.name).contains("rgba") || QString(c.name).contains("adam7")
                                ? alpha
                                : opaque};
      QStringList options = c.imageMagick;
      QString prefix;
      if (!options.isEmpty() && options.last().endsWith(':')) prefix = options.takeLast();
      ASSERT_TRUE(FormatTest::run("convert", arguments + options + QStringList{prefix + target}, &output))
          << output.toStdString();
    }
    QString error, reason;
    const Picture opened = PictureFiles::open(target, &error, &reason);
    ASSERT_FALSE(opened.isNull()) << reason.toStdString();
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, FormatTest::imageMagickReference(target), 0), "");
  }
}

TEST_F(PngReader, ADamagedChecksumInACriticalChunkIsSaidSo) {
  const QByteArray png = pngWith({});
  for (const char* type : {"IHDR", "IDAT"}) {
    SCOPED_TRACE(type);
    QByteArray damaged = png;
    const qsizetype at = damaged.indexOf(type) - 4;
    const qsizetype crcAt = at + 8 + qsizetype(bigEndian32Of(damaged, at));
    damaged[crcAt] = char(damaged[crcAt] ^ 0x20);
    const QString file = FormatTest::writeFile(dir_.path(), "damaged.png", damaged);
    QString error, reason;
    EXPECT_TRUE(PictureFiles::open(file, &error, &reason).isNull());
    EXPECT_EQ(error.toStdString(),
              "Unable to open picture: damaged.png (the picture file is damaged: the checksum of one of its parts "
              "does not match)");
    EXPECT_EQ(reason.toStdString(), "The picture file is damaged: the checksum of one of its parts does not match.");
  }
  QString error;
  // In an ancillary chunk it costs the chunk only.
  QByteArray text = chunk("tEXt", QByteArray("Comment\0hello", 13));
  text[10] = 'X';
  EXPECT_FALSE(PictureFiles::open(FormatTest::writeFile(dir_.path(), "text.png", pngWith(text)), &error).isNull());
}

TEST_F(PngReader, ExifOrientationTurnsThePicture) {
  const QByteArray exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
  QString error;
  const Picture opened =
      PictureFiles::open(FormatTest::writeFile(dir_.path(), "turned.png", pngWith(chunk("eXIf", exif), 8, 3)), &error);
  EXPECT_EQ(opened.size(), QSize(3, 8));
  // Row y of the stored picture is grey 0x40 + y; turned clockwise, the
  // bottom row stands at the left.
  EXPECT_EQ(opened.constRow(0)[0], 0xff424242u);
  EXPECT_EQ(opened.constRow(0)[2], 0xff404040u);
}

TEST_F(PngReader, HostileFilesAreRefusedOrSkippedWithinBounds) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  // Chunks that claim a length near 2^31 in a file of a few hundred bytes.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "tIME", "vpAg", "IDAT"}) {
    SCOPED_TRACE(type);
    HostileOpen::expectRefused(pngWith(chunk(type, QByteArray("key\0", 4) + QByteArray(64, 'x'), 0x7ffffff0)),
                               QStringLiteral("long-%1.png").arg(type));
  }
  // Decompression bombs: 1 GB of zeros in a zTXt, an iTXt and an iCCP. The
  // metadata is skipped and the picture opens.
  const QByteArray bomb = deflatedZeros(qint64(1) << 30);
  HostileOpen::expectOpens(pngWith(chunk("zTXt", QByteArray("Comment\0\0", 9) + bomb)), "ztxt-bomb.png", QSize(8, 8));
  HostileOpen::expectOpens(pngWith(chunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + bomb)), "itxt-bomb.png", QSize(8, 8));
  HostileOpen::expectOpens(pngWith(chunk("iCCP", QByteArray("profile\0\0", 9) + bomb)), "iccp-bomb.png", QSize(8, 8));
  // Real text above the metadata cap: 100 MiB of it.
  HostileOpen::expectOpens(pngWith(chunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(100 << 20, 'a'))),
                           "long-text.png", QSize(8, 8));
  // A picture at the open limit whose image data is one 2 GB claim.
  QByteArray header = bigEndian(5000) + bigEndian(5000);
  header.append(char(8)).append(char(6)).append('\0').append('\0').append('\0');
  HostileOpen::expectRefused(QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                                 chunk("IDAT", QByteArray(100, 'x'), 0x7ffffff0),
                             "large-idat-claim.png");
  // A hundred thousand small text chunks, passed over.
  HostileOpen::expectOpens(pngWith(chunk("tEXt", QByteArray("a\0b", 3)).repeated(100000)), "many-chunks.png", QSize(8, 8));
}
