// JPEG through libjpeg-turbo: baseline, progressive, restart markers, grey,
// 4:2:0 and 4:4:4, CMYK (Adobe's inverted form) as ImageMagick and PIL
// write them, against ImageMagick's own decoding; a truncated file; and
// hostile files in a child process under an address-space limit.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FormatTestSupport.h"
#include "HostileOpen.h"
#include "platform/PictureFiles.h"

namespace {

class JpegReader : public ::testing::Test {
protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  Picture open(const QString& file, QString* reason = nullptr) const {
    QString error, why;
    const Picture picture = PictureFiles::open(file, &error, &why);
    if (reason) *reason = why;
    return picture;
  }
  QTemporaryDir dir_;
};

// A JPEG's start-of-frame claiming width x height, around a valid 8 x 8
// baseline stream (or progressive, when progressive).
QByteArray claiming(const QByteArray& jpeg, int width, int height) {
  QByteArray bytes = jpeg;
  for (qsizetype i = 2; i + 9 < bytes.size(); ++i)
    if (uchar(bytes[i]) == 0xff && (uchar(bytes[i + 1]) == 0xc0 || uchar(bytes[i + 1]) == 0xc2)) {
      bytes[i + 5] = char(height >> 8);
      bytes[i + 6] = char(height);
      bytes[i + 7] = char(width >> 8);
      bytes[i + 8] = char(width);
      break;
    }
  return bytes;
}

}  // namespace

TEST_F(JpegReader, EveryKindOtherProgramsWriteOpensAsImageMagickReadsIt) {
  const QString source = path("source.png");
  FormatTest::photoLike(83, 45).image().save(source);
  const struct {
    const char* name;
    QStringList imageMagick;
    const char* pil;  // PIL's save arguments instead
  } cases[] = {
      {"im-baseline.jpg", {"-quality", "90"}, nullptr},
      {"im-progressive.jpg", {"-interlace", "JPEG"}, nullptr},
      {"im-444.jpg", {"-sampling-factor", "1x1"}, nullptr},
      {"im-restarts.jpg", {"-define", "jpeg:restart-interval=2"}, nullptr},
      {"im-grey.jpg", {"-colorspace", "Gray"}, nullptr},
      {"im-cmyk.jpg", {"-colorspace", "CMYK"}, nullptr},
      {"pil-baseline.jpg", {}, "quality=90"},
      {"pil-progressive.jpg", {}, "quality=80, progressive=True"},
      {"pil-420-optimized.jpg", {}, "quality=75, subsampling=2, optimize=True"},
      {"pil-grey.jpg", {}, "mode=L"},
      {"pil-cmyk.jpg", {}, "mode=CMYK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = path(c.name);
    QString output;
    if (c.pil) {
      QString arguments = c.pil;
      QString mode = "RGB";
      if (arguments.startsWith("mode=")) {
        mode = arguments.mid(5);
        arguments.clear();
      }
      ASSERT_TRUE(FormatTest::runPil(QStringLiteral("import sys\nfrom PIL import Image\n"
                                                    "Image.open(sys.argv[1]).convert('%1').save(sys.argv[2], %2)\n")
                                         .arg(mode, arguments.isEmpty() ? QStringLiteral("quality=85") : arguments),
                                     {source, target}, &output))
          << output.toStdString();
    } else {
      ASSERT_TRUE(FormatTest::run("convert", QStringList{source} + c.imageMagick + QStringList{target}, &output))
          << output.toStdString();
    }
    QString reason;
    const Picture opened = open(target, &reason);
    ASSERT_FALSE(opened.isNull()) << reason.toStdString();
    if (QString(c.name).contains("cmyk")) {
      // Without a profile CMYK is turned to RGB naively, each program its
      // own way: ours is 255 - (C + K), ImageMagick's (255 - C)(255 - K) / 255.
      // They agree where there is no black, or no colour.
      EXPECT_LE(FormatTest::largestDifference(opened, FormatTest::photoLike(83, 45)), 80);
    } else {
      EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, FormatTest::imageMagickReference(target), 0), "");
    }
  }
}

TEST_F(JpegReader, ATruncatedFileKeepsItsRowsAndTheRestIsBlack) {
  const QString source = path("source.png");
  FormatTest::photoLike(64, 256).image().save(source);
  const QString whole = path("whole.jpg");
  ASSERT_TRUE(FormatTest::run("convert", {source, "-quality", "95", whole}));
  QFile file(whole);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString cut = FormatTest::writeFile(dir_.path(), "cut.jpg", bytes.left(bytes.size() / 2));
  const Picture opened = open(cut);
  ASSERT_FALSE(opened.isNull());
  const Picture reference = FormatTest::imageMagickReference(whole);
  EXPECT_EQ(FormatTest::largestDifference(opened.copy(QRect(0, 0, 64, 64)), reference.copy(QRect(0, 0, 64, 64))), 0);
  EXPECT_EQ(opened.constRow(255)[0], 0xff000000u);
  // Cut inside its header: nothing to show.
  QString reason;
  EXPECT_TRUE(open(FormatTest::writeFile(dir_.path(), "header.jpg", bytes.left(100)), &reason).isNull());
  EXPECT_EQ(reason.toStdString(), "The picture file is truncated.");
}

TEST_F(JpegReader, HostileFilesAreRefusedWithinBounds) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString source = path("small.png");
  FormatTest::photoLike(8, 8).image().save(source);
  ASSERT_TRUE(FormatTest::run("convert", {source, path("small.jpg")}));
  ASSERT_TRUE(FormatTest::run("convert", {source, "-interlace", "JPEG", path("small-progressive.jpg")}));
  QFile baseline(path("small.jpg")), progressive(path("small-progressive.jpg"));
  ASSERT_TRUE(baseline.open(QIODevice::ReadOnly) && progressive.open(QIODevice::ReadOnly));
  const QByteArray small = baseline.readAll(), smallProgressive = progressive.readAll();
  HostileOpen::expectRefused(claiming(small, 65000, 65000), "huge.jpg");
  HostileOpen::expectRefused(claiming(small, 20000, 20000), "too-many-pixels.jpg");
  HostileOpen::expectRefused(claiming(smallProgressive, 65000, 65000), "huge-progressive.jpg");
  // At the limit, but with the data of 8 x 8: the rest is missing.
  HostileOpen::expectRefused(claiming(smallProgressive.left(smallProgressive.indexOf("\xff\xda")), 5000, 5000),
                             "large-header-only.jpg");
  // Scans without end: the same progressive scan ten thousand times.
  const qsizetype scanAt = smallProgressive.lastIndexOf("\xff\xda");
  const QByteArray lastScan = smallProgressive.mid(scanAt, smallProgressive.size() - 2 - scanAt);
  HostileOpen::expectRefused(claiming(smallProgressive.left(smallProgressive.size() - 2), 2000, 2000) +
                                 lastScan.repeated(10000) + "\xff\xd9",
                             "endless-scans.jpg");
  // ICC segments that claim more than they hold, and a thousand of them.
  QByteArray segments;
  for (int i = 1; i <= 255; ++i)
    segments += QByteArray("\xff\xe2\xff\xff" "ICC_PROFILE\0", 16) + char(i) + char(255) + QByteArray(65519, 'p');
  HostileOpen::expectOpens(small.left(2) + segments.repeated(4) + small.mid(2), "many-icc-segments.jpg", QSize(8, 8));
}
