// The picture file layer: opening PICT, JPEG, GIF and BMP, saving PICT, and
// the messages the user sees when a file cannot be opened or saved.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "PictTestSupport.h"
#include "platform/PictureFiles.h"
#include "platform/PixelMemory.h"
#include "support/FullDisk.h"

using namespace PictTest;

namespace {

class PictureFilesTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QString writeBytes(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QByteArray readBytes(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(PictureFilesTest, SavedPictOpensPixelIdentical) {
  const Picture source = variedPicture(123, 45);
  QString error;
  ASSERT_TRUE(PictureFiles::savePict(source, path("saved.pic"), &error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  const Picture back = PictureFiles::open(path("saved.pic"), &error);
  EXPECT_EQ(firstDifference(source, back), "");
  EXPECT_EQ(back.image().format(), QImage::Format_RGB32);
  // The file holds exactly what encodePict gives.
  EXPECT_EQ(readBytes(path("saved.pic")), PictureFiles::encodePict(source));
}

TEST_F(PictureFilesTest, SaveIgnoresTheMaskAndReplacesAnOldFile) {
  Picture source = variedPicture(20, 10);
  source.Mask().fill(255);
  writeBytes("old.pict", QByteArray(100000, 'x'));
  QString error;
  ASSERT_TRUE(PictureFiles::savePict(source, path("old.pict"), &error));
  const Picture back = PictureFiles::open(path("old.pict"), &error);
  EXPECT_EQ(firstDifference(source, back), "");
  EXPECT_FALSE(back.hasMask());
}

TEST_F(PictureFilesTest, SaveFailureIsReportedWithTheFileName) {
  QString error;
  EXPECT_FALSE(PictureFiles::savePict(variedPicture(4, 4), path("no/such/folder/x.pic"), &error));
  EXPECT_TRUE(error.startsWith("Unable to save picture: x.pic (")) << error.toStdString();
  EXPECT_FALSE(PictureFiles::savePict(Picture(), path("empty.pic"), &error));
  EXPECT_TRUE(error.startsWith("Unable to save picture: empty.pic")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(path("empty.pic")));
}

TEST_F(PictureFilesTest, OpensBmpAndJpegWrittenByQt) {
  const Picture source = variedPicture(40, 30);
  ASSERT_TRUE(source.image().save(path("a.bmp"), "BMP"));
  QString error;
  EXPECT_EQ(firstDifference(source, PictureFiles::open(path("a.bmp"), &error)), "");

  ASSERT_TRUE(source.image().save(path("a.jpg"), "JPEG", 95));
  const Picture jpeg = PictureFiles::open(path("a.jpg"), &error);
  ASSERT_FALSE(jpeg.isNull()) << error.toStdString();
  EXPECT_EQ(jpeg.image().format(), QImage::Format_RGB32);
  EXPECT_EQ(firstDifference(Picture(QImage(path("a.jpg"))), jpeg), "");
}

TEST_F(PictureFilesTest, OpensGifAndPutsSeeThroughPixelsOnWhite) {
  ASSERT_FALSE(imageMagick().isEmpty());
  // Few colours, so that the GIF is exact.
  Picture flat(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) flat.row(y)[x] = ((x + y) & 1) ? 0xffff0000u : 0xff0000ffu;
  ASSERT_TRUE(flat.image().save(path("flat.ppm"), "PPM"));
  QString output;
  ASSERT_TRUE(runConvert({path("flat.ppm"), path("flat.gif")}, &output)) << output.toStdString();
  QString error;
  EXPECT_EQ(firstDifference(flat, PictureFiles::open(path("flat.gif"), &error)), "");

  ASSERT_TRUE(runConvert({"-size", "4x4", "xc:none", "-fill", "red", "-draw", "point 1 1", path("t.gif")}, &output))
      << output.toStdString();
  const Picture transparent = PictureFiles::open(path("t.gif"), &error);
  ASSERT_FALSE(transparent.isNull()) << error.toStdString();
  EXPECT_EQ(transparent.constRow(0)[0], 0xffffffffu);
  EXPECT_EQ(transparent.constRow(1)[1], 0xffff0000u);
}

TEST_F(PictureFilesTest, RecognisesPictByContentWhateverTheName) {
  const Picture source = variedPicture(30, 7);
  const QByteArray bytes = PictureFiles::encodePict(source);
  QString error;
  EXPECT_EQ(firstDifference(source, PictureFiles::open(writeBytes("picture.jpg", bytes), &error)), "");
  EXPECT_EQ(firstDifference(source, PictureFiles::open(writeBytes("noname", bytes), &error)), "");
  EXPECT_EQ(firstDifference(source, PictureFiles::open(writeBytes("bare.dat", bytes.mid(512)), &error)), "");
  // A JPEG named like a PICT still opens.
  ASSERT_TRUE(source.image().save(path("real.jpg"), "JPEG"));
  QFile::copy(path("real.jpg"), path("named.pict"));
  EXPECT_FALSE(PictureFiles::open(path("named.pict"), &error).isNull()) << error.toStdString();
  EXPECT_TRUE(PictureFiles::looksLikePict(bytes));
  EXPECT_TRUE(PictureFiles::looksLikePict(bytes.mid(512)));
  EXPECT_FALSE(PictureFiles::looksLikePict(readBytes(path("real.jpg"))));
}

namespace {

// A small JPEG whose frame header claims width x height.
QByteArray jpegClaiming(int width, int height) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  for (int i = 2; i + 9 < bytes.size(); ++i) {
    if (uchar(bytes[i]) == 0xFF && (uchar(bytes[i + 1]) == 0xC0 || uchar(bytes[i + 1]) == 0xC2)) {
      bytes[i + 5] = char(height >> 8);
      bytes[i + 6] = char(height);
      bytes[i + 7] = char(width >> 8);
      bytes[i + 8] = char(width);
      break;
    }
  }
  return bytes;
}

// A BMP whose header claims width x height.
QByteArray bmpClaiming(int width, int height) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  for (int i = 0; i < 4; ++i) {
    bytes[18 + i] = char(width >> (8 * i));
    bytes[22 + i] = char(height >> (8 * i));
  }
  return bytes;
}

}  // namespace

TEST_F(PictureFilesTest, BadFilesGiveTheUserMessageAndNoPicture) {
  const QByteArray pict = PictureFiles::encodePict(variedPicture(70, 20));
  const QByteArray hugeJpeg = jpegClaiming(60000, 60000);
  ASSERT_EQ(QImageReader(writeBytes("probe.jpg", hugeJpeg)).size(), QSize(60000, 60000));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty.pic", QByteArray()},
      {"text.jpg", QByteArray("just some words, no picture")},
      {"text.pic", QByteArray("just some words, no picture").repeated(40)},
      {"cut.pict", pict.left(pict.size() / 2)},
      {"cut-header.pict", pict.left(600)},
      {"huge.jpg", hugeJpeg},
      {"too-many-pixels.jpg", jpegClaiming(20000, 20000)},
      {"huge.bmp", bmpClaiming(50000, 50000)},
      {"cut.jpg", jpegClaiming(8, 8).left(200)},
      {"cut.gif", QByteArray("GIF89a\x10\x00\x10\x00", 10)},
  };
  for (const auto& c : cases) {
    const QString file = writeBytes(QString::fromLatin1(c.name), c.bytes);
    QString error, reason;
    const Picture picture = PictureFiles::open(file, &error, &reason);
    EXPECT_TRUE(picture.isNull()) << c.name;
    EXPECT_TRUE(error.startsWith(QString("Unable to open picture: %1 (").arg(c.name))) << error.toStdString();
    EXPECT_FALSE(reason.isEmpty()) << c.name;
  }
  QString error;
  EXPECT_TRUE(PictureFiles::open(path("missing.pic"), &error).isNull());
  EXPECT_EQ(error, "Unable to open picture: missing.pic (no such file or directory)");
  EXPECT_TRUE(PictureFiles::open(path("missing.pic"), nullptr).isNull());
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.pic"));
  EXPECT_TRUE(PictureFiles::open(path("folder.pic"), &error).isNull());
  EXPECT_EQ(error, "Unable to open picture: folder.pic (it is a folder)");
}

TEST_F(PictureFilesTest, OtherPictureTypesAreNotOpened) {
  // Qt reads icons; the program does not offer them.
  ASSERT_TRUE(variedPicture(5, 5).image().save(path("a.ico"), "ICO"));
  QString error, reason;
  EXPECT_TRUE(PictureFiles::open(path("a.ico"), &error, &reason).isNull());
  EXPECT_TRUE(error.startsWith("Unable to open picture: a.ico (")) << error.toStdString();
}

TEST_F(PictureFilesTest, DialogFiltersNameTheFourTypesFirst) {
  EXPECT_EQ(PictureFiles::nameFilters().mid(0, 4),
            QStringList({"PICT (*.pic *.pict *.pct)", "JPEG (*.jpg *.jpeg)", "GIF (*.gif)", "BMP (*.bmp)"}));
  EXPECT_TRUE(PictureFiles::openDialogFilter().startsWith("Pictures ("));
  EXPECT_EQ(PictureFiles::pictDialogFilter(), "PICT (*.pic *.pict *.pct)");
  EXPECT_EQ(PictureFiles::pictExtension(), ".pic");
  EXPECT_TRUE(PictureFiles::hasPictureExtension("/x/y/Photo.JPG"));
  EXPECT_TRUE(PictureFiles::hasPictureExtension("a.pict"));
  EXPECT_FALSE(PictureFiles::hasPictureExtension("a.ico"));
}

TEST_F(PictureFilesTest, DecodePictOfNothingIsAnError) {
  QString error;
  EXPECT_TRUE(PictureFiles::decodePict(QByteArray(), &error).isNull());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(PictureFiles::encodePict(Picture()).isEmpty());
}

namespace {

// An uncompressed bottom-up BMP of 16 (5-5-5), 24 or 32 bits a pixel
// (Qt writes only 24).
QByteArray bmpOfDepth(const Picture& picture, int bitsPerPixel) {
  const int width = picture.Width(), height = picture.Height();
  const int rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  QByteArray bytes(54 + rowBytes * height, '\0');
  auto put = [&](int at, quint32 value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, quint32(bytes.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, quint32(width), 4);
  put(22, quint32(height), 4);
  put(26, 1, 2);
  put(28, quint32(bitsPerPixel), 2);
  for (int y = 0; y < height; ++y) {
    const int at = 54 + (height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = picture.row(y)[x];
      if (bitsPerPixel == 16)
        put(at + 2 * x, quint32((qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | qBlue(pixel) >> 3), 2);
      else
        put(at + bitsPerPixel / 8 * x, pixel & 0xffffff, bitsPerPixel / 8);
    }
  }
  return bytes;
}

}  // namespace

TEST_F(PictureFilesTest, BmpWhoseRowsEndEarlyIsRefused) {
  const Picture source = variedPicture(40, 30);
  for (const int depth : {16, 24, 32}) {
    const QByteArray whole = bmpOfDepth(source, depth);
    const QString name = QStringLiteral("whole-%1.bmp").arg(depth);
    QString error, reason;
    EXPECT_FALSE(PictureFiles::open(writeBytes(name, whole), &error, &reason).isNull()) << reason.toStdString();
    for (const int missing : {1, 100, int(whole.size()) / 2}) {
      const QString cut = QStringLiteral("cut-%1-%2.bmp").arg(depth).arg(missing);
      EXPECT_TRUE(PictureFiles::open(writeBytes(cut, whole.left(whole.size() - missing)), &error, &reason).isNull())
          << cut.toStdString();
      EXPECT_TRUE(error.startsWith("Unable to open picture: " + cut + " (")) << error.toStdString();
      EXPECT_EQ(reason, "The picture file is truncated.");
    }
  }
}

TEST_F(PictureFilesTest, DeclaredSizeAboveTheBudgetIsRefusedBeforeDecoding) {
  // 600 bytes that claim 16000 x 16000 pixels took seconds and gigabytes.
  const QByteArray rleBmp = [] {
    QByteArray bytes = bmpClaiming(16000, 16000);
    bytes[28] = 8;  // 8 bits a pixel, RLE8: a few bytes may claim every pixel
    bytes[30] = 1;
    return bytes;
  }();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"big.jpg", jpegClaiming(16000, 16000)},
      {"just-over.jpg", jpegClaiming(5001, 5000)},
      {"big-rle.bmp", rleBmp},
      {"big.pict", PictTest::Builder(16000, 16000).finish()},
  };
  for (const auto& c : cases) {
    const QString file = writeBytes(c.name, c.bytes);
    PixelMemory::takePeakBytesInUse();
    const std::size_t inUse = PixelMemory::bytesInUseNow();
    QString error, reason;
    EXPECT_TRUE(PictureFiles::open(file, &error, &reason).isNull()) << c.name;
    // Refused before decoding: no picture, nor a buffer for one, was made.
    EXPECT_LE(PixelMemory::takePeakBytesInUse(), inUse) << c.name << ": pixel memory was taken";
    EXPECT_TRUE(error.startsWith(QString("Unable to open picture: %1 (").arg(c.name))) << error.toStdString();
    EXPECT_TRUE(reason.contains("more")) << reason.toStdString();
  }
  EXPECT_TRUE(PictureFiles::sizeCanBeOpened(5000, 5000));
  EXPECT_TRUE(PictureFiles::sizeCanBeOpened(30000, 800));
  EXPECT_FALSE(PictureFiles::sizeCanBeOpened(5001, 5000));
  EXPECT_FALSE(PictureFiles::sizeCanBeOpened(30001, 10));
}

TEST_F(PictureFilesTest, OnlyRegularFilesAreOpened) {
  const QString fifo = path("pipe.pic");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opening a FIFO used to wait for a writer forever. The open runs on a
  // thread of its own; should it wait after all, a writer comes and goes
  // (which ends the wait) and the test fails instead of hanging.
  QString error, reason;
  std::future<bool> opened =
      std::async(std::launch::async, [&] { return PictureFiles::open(fifo, &error, &reason).isNull(); });
  if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "opening a FIFO waits for a writer";
    do {
      const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    } while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  }
  EXPECT_TRUE(opened.get());
  EXPECT_EQ(error, "Unable to open picture: pipe.pic (it is not a regular file)");
  EXPECT_EQ(reason, "It is not a regular file.");
  EXPECT_TRUE(PictureFiles::open("/dev/zero", &error, &reason).isNull());
  EXPECT_EQ(reason, "It is not a regular file.");
}

TEST_F(PictureFilesTest, PictThatShrinksWhileReadGivesAMessageNotACrash) {
  // The file used to be mapped: cutting it while it was decoded killed the
  // program (SIGBUS). Now it is read into memory; a cut is a truncated file.
  const Picture picture = variedPicture(1500, 1000);
  const QByteArray whole = PictureFiles::encodePict(picture);
  const QString file = path("shrinking.pict");
  // Cut anywhere, even just before its end, the file is refused: never
  // opened as the part of the picture that is there.
  for (const qsizetype cut : {qsizetype(600), whole.size() / 2, whole.size() - 2}) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole.left(cut));
    out.close();
    QString error, reason;
    EXPECT_TRUE(PictureFiles::open(file, &error, &reason).isNull()) << cut;
    EXPECT_TRUE(error.startsWith("Unable to open picture: shrinking.pict (")) << error.toStdString();
  }
  std::atomic<bool> stop = false;
  std::thread cutter([&] {
    while (!stop) {
      QFile out(file);
      if (out.open(QIODevice::WriteOnly)) out.write(whole);
      out.close();
      // Cut in the middle of the pixel data: enough of it is there to look
      // like a picture.
      ::truncate(QFile::encodeName(file).constData(), whole.size() / 2);
    }
  });
  // Whatever the read caught, a picture that opens is the whole picture:
  // never the part of it that was in the file at the time.
  int notWhole = 0;
  for (int i = 0; i < 150; ++i) {
    QString error, reason;
    const Picture opened = PictureFiles::open(file, &error, &reason);
    if (opened.isNull())
      EXPECT_TRUE(error.startsWith("Unable to open picture: shrinking.pict (")) << error.toStdString();
    else if (!(opened == picture))
      ++notWhole;
  }
  stop = true;
  cutter.join();
  EXPECT_EQ(notWhole, 0);
}

TEST_F(PictureFilesTest, SaveOnAFullDiskKeepsTheOldFileAndSaysWhy) {
  VOX_FULL_DISK(disk, 256 * 1024);
  const QString file = disk.path("picture.pict");
  const Picture old = variedPicture(30, 20);
  QString error;
  ASSERT_TRUE(PictureFiles::savePict(old, file, &error)) << error.toStdString();
  const QByteArray before = readBytes(file);
  disk.fill();
  EXPECT_FALSE(PictureFiles::savePict(variedPicture(300, 200), file, &error));
  EXPECT_EQ(error, "Unable to save picture: picture.pict (No space left on device)");
  EXPECT_EQ(readBytes(file), before);
  EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "picture.pict"}));
}

TEST_F(PictureFilesTest, SaveRefusesToReplaceAFifo) {
  const QString fifo = path("pipe.pict");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QString error;
  EXPECT_FALSE(PictureFiles::savePict(variedPicture(3, 3), fifo, &error));
  EXPECT_EQ(error, "Unable to save picture: pipe.pict (it is not a regular file)");
  EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}
