// WebP through libwebp and libwebpdemux: lossy and lossless files as
// ImageMagick and PIL write them, their EXIF orientation, against the
// writers' own decoding; and hostile containers in a child process under
// an address-space limit.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "FormatTestSupport.h"
#include "HostileOpen.h"
#include "platform/PictureFiles.h"

namespace {

class WebpReader : public ::testing::Test {
protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // gtest builds a new fixture for each test, so each gets its own directory, deleted with its
  // contents when the fixture is destroyed.
  QTemporaryDir dir_;
};

// Emits the low byte first, so littleEndian(15, 3) gives 0F 00 00. The size must not exceed 4,
// since shifting a quint32 by 32 bits or more is undefined.
QByteArray littleEndian(quint32 value, int size) {
  QByteArray bytes;
  for (int i = 0; i < size; ++i) bytes.append(char(value >> (8 * i)));
  return bytes;
}

// RIFF chunks start on even offsets, so odd data gets a zero byte after it. The size field still
// holds the unpadded length: 3 bytes of data give a size of 3 and a chunk of 12 bytes.
QByteArray riffChunk(const QByteArray& fourCc, const QByteArray& data) {
  QByteArray chunk = fourCc + littleEndian(quint32(data.size()), 4) + data;
  if (data.size() % 2) chunk.append('\0');
  return chunk;
}

}  // namespace

TEST_F(WebpReader, FilesOtherProgramsWriteOpenAsTheyReadThem) {
  const QString source = path("source.png");
  FormatTest::photoLike(70, 44).image().save(source);
  QString output;
  ASSERT_TRUE(FormatTest::run("convert", {source, "-quality", "75", path("im-lossy.webp")}, &output)) << output.toStdString();
  // EXIF tag 274 is the orientation, and 8 means the viewer must turn the picture 90 degrees
  // counter-clockwise, which is what ROTATE_90 does. The turned PNG is made from the decoded lossy
  // WebP rather than from the source, so compression loss is in both sides of the comparison and a
  // tolerance of 0 can hold.
  ASSERT_TRUE(FormatTest::runPil("import sys\nfrom PIL import Image\n"
                                 "image = Image.open(sys.argv[1]).convert('RGBA')\n"
                                 "image.putalpha(image.getchannel('R'))\n"
                                 "image.save(sys.argv[2], lossless=True)\n"
                                 "exif = Image.Exif()\nexif[274] = 8\n"
                                 "Image.open(sys.argv[1]).save(sys.argv[3], quality=90, exif=exif)\n"
                                 "Image.open(sys.argv[3]).convert('RGB').transpose(Image.ROTATE_90).save(sys.argv[4])\n",
                                 {source, path("pil-lossless-alpha.webp"), path("pil-turned.webp"), path("pil-turned.png")},
                                 &output))
      << output.toStdString();
  QString error;
  for (const char* name : {"im-lossy.webp", "pil-lossless-alpha.webp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(PictureFiles::open(path(name), &error),
                                                FormatTest::imageMagickReference(path(name)), 0),
              "");
  }
  EXPECT_EQ(FormatTest::firstDifferenceBeyond(PictureFiles::open(path("pil-turned.webp"), &error),
                                              Picture(QImage(path("pil-turned.png"))), 0),
            "");
}

TEST_F(WebpReader, HostileContainersAreRefusedOrOpenedWithinBounds) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString source = path("source.png");
  FormatTest::photoLike(16, 16).image().save(source);
  ASSERT_TRUE(FormatTest::run("convert", {source, "-define", "webp:lossless=true", path("small.webp")}));
  const QByteArray small = read("small.webp");
  // RIFF sizes that lie: past the end, near 2^32, shorter than the header.
  for (const quint32 claimed : {quint32(small.size() * 4), 0xfffffff0u, 4u}) {
    SCOPED_TRACE(claimed);
    // Only bytes 4 to 7, the RIFF size, are replaced. A claim of 4 covers just the WEBP tag and
    // leaves every chunk outside the container.
    HostileOpen::expectRefused(small.left(4) + littleEndian(claimed, 4) + small.mid(8), "lying-riff.webp");
  }
  // A chunk inside claiming near 2^32.
  HostileOpen::expectRefused(small.left(12) + small.mid(12, 4) + littleEndian(0xfffffff0u, 4) + small.mid(20),
                             "lying-chunk.webp");
  // Ten thousand frames: only the first is decoded.
  const QByteArray frameData = small.mid(12);  // the VP8L chunk
  QByteArray frames;
  // The frame header takes 16 bytes: x, y, width minus one, height minus one and duration at 3
  // bytes each, then a flags byte. The 15s therefore mean 16 by 16, matching the image data.
  for (int i = 0; i < 10000; ++i)
    frames += riffChunk("ANMF", littleEndian(0, 3) + littleEndian(0, 3) + littleEndian(15, 3) + littleEndian(15, 3) +
                                    littleEndian(100, 3) + QByteArray(1, '\0') + frameData);
  // Flag 0x02 marks the file as animated; the canvas size is also stored minus one.
  const QByteArray header = riffChunk("VP8X", QByteArray(1, char(0x02)) + QByteArray(3, '\0') + littleEndian(15, 3) +
                                                  littleEndian(15, 3)) +
                            riffChunk("ANIM", littleEndian(0xffffffff, 4) + littleEndian(0, 2));
  // The RIFF size counts the WEBP tag but not the 8 bytes before it, so the tag belongs to the
  // body.
  const QByteArray body = "WEBP" + header + frames;
  HostileOpen::expectOpens("RIFF" + littleEndian(quint32(body.size()), 4) + body, "ten-thousand-frames.webp", QSize(16, 16));
}
