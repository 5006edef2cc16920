// PICT against an outside peer, ImageMagick (installed by scripts/install-deps):
// it reads every PICT we write pixel-identical, and we read the true-colour
// and palette PICTs it writes pixel-identical.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>

#include "PictTestSupport.h"
#include "platform/formats/PictCodec.h"
#include "platform/PictureFiles.h"

using namespace PictTest;

namespace {

class PictImageMagick : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(imageMagick().isEmpty()) << "ImageMagick's convert is missing; run scripts/install-deps";
    ASSERT_TRUE(dir_.isValid());
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

  // ImageMagick's reading of a file, through a PPM it writes.
  Picture readByImageMagick(const QString& file) {
    const QString ppm = file + QStringLiteral(".ppm");
    QString output;
    if (!runConvert({file, ppm}, &output)) {
      ADD_FAILURE() << "convert failed: " << output.toStdString();
      return {};
    }
    return Picture(QImage(ppm, "PPM"));
  }

  // Source pictures go to ImageMagick as PPM, which holds exact 8-bit RGB.
  QString writePpm(const Picture& picture, const QString& name) {
    const QString file = path(name);
    EXPECT_TRUE(picture.image().save(file, "PPM"));
    return file;
  }

  QTemporaryDir dir_;
};

// A picture of few colours (fits a palette) with runs and single pixels.
Picture fewColourPicture(int width, int height) {
  static const QRgb colours[] = {0x000000, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0x808080,
                                 0x123456, 0xfedcba, 0x7f007f, 0x00c0c0, 0xc0c000, 0x402010};
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int index = (x / 5 + y / 2 + (x * y) % 3) % 12;
      picture.row(y)[x] = 0xff000000u | colours[index];
    }
  return picture;
}

}  // namespace

TEST_F(PictImageMagick, ReadsEveryPictWeWritePixelIdentical) {
  const std::vector<QSize> sizes = {{1, 1},  {2, 3},  {3, 2},   {7, 5},    {62, 4},  {63, 4},
                                    {64, 5}, {66, 3}, {67, 3},  {100, 50}, {250, 7}, {300, 20},
                                    {4100, 3}};
  for (const QSize& size : sizes) {
    const Picture source = variedPicture(size.width(), size.height(), quint32(size.width() * 7 + size.height()));
    const QString file = path(QStringLiteral("ours-%1x%2.pict").arg(size.width()).arg(size.height()));
    QString error;
    ASSERT_TRUE(PictureFiles::savePict(source, file, &error)) << error.toStdString();
    EXPECT_EQ(firstDifference(source, readByImageMagick(file)), "")
        << size.width() << "x" << size.height();
  }
}

TEST_F(PictImageMagick, WeReadItsTrueColourPictsPixelIdentical) {
  // 1 x 3 and 1 x 1: ImageMagick packs rows of fewer than 8 bytes.
  for (const QSize& size : std::vector<QSize>{{1, 3}, {1, 1}, {2, 2}, {37, 11}, {64, 5}, {65, 4}, {220, 9}, {300, 20}}) {
    const Picture source = variedPicture(size.width(), size.height(), quint32(size.width()));
    const QString ppm = writePpm(source, QStringLiteral("tc-%1.ppm").arg(size.width()));
    for (const bool alpha : {false, true}) {
      const QString pict = path(QStringLiteral("tc-%1-%2.pict").arg(size.width()).arg(alpha));
      const QStringList arguments = alpha ? QStringList{ppm, "-alpha", "on", "-type", "TrueColorAlpha", pict}
                                          : QStringList{ppm, "-type", "TrueColor", pict};
      QString output;
      ASSERT_TRUE(runConvert(arguments, &output)) << output.toStdString();
      QString error, reason;
      const Picture back = PictureFiles::open(pict, &error, &reason);
      EXPECT_EQ(firstDifference(source, back), "")
          << size.width() << "x" << size.height() << " alpha " << alpha << " " << reason.toStdString();
    }
  }
}

TEST_F(PictImageMagick, WeReadItsPalettePictsPixelIdentical) {
  // Narrow ones too: ImageMagick packs rows of fewer than 8 bytes.
  for (const QSize& size :
       std::vector<QSize>{{1, 3}, {2, 4}, {3, 1}, {4, 2}, {5, 3}, {6, 2}, {7, 2}, {8, 3}, {37, 11}, {64, 5}, {220, 9}, {300, 20}}) {
    const Picture source = fewColourPicture(size.width(), size.height());
    const QString ppm = writePpm(source, QStringLiteral("pal-%1.ppm").arg(size.width()));
    const QString pict = path(QStringLiteral("pal-%1.pict").arg(size.width()));
    QString output;
    ASSERT_TRUE(runConvert({ppm, "-type", "Palette", pict}, &output)) << output.toStdString();
    // It is really an indexed picture: PackBitsRect (0x0098) after the clip.
    QFile file(pict);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.contains(QByteArray::fromHex("0098")));
    ASSERT_FALSE(bytes.contains(QByteArray::fromHex("009a000000ff")));
    QString error, reason;
    const Picture back = PictureFiles::open(pict, &error, &reason);
    EXPECT_EQ(firstDifference(source, back), "") << size.width() << " " << reason.toStdString();
  }
}

TEST_F(PictImageMagick, OurHeaderlessPictIsReadByUs) {
  // The clipboard form (no 512-byte header) stays ours: ImageMagick wants the
  // header, so only our own reader is asked here.
  const Picture source = variedPicture(90, 12);
  const QByteArray bytes = PictureFiles::encodePict(source).mid(512);
  QFile file(path("bare.pict"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  QString error;
  EXPECT_EQ(firstDifference(source, PictureFiles::open(file.fileName(), &error)), "");
}

// The rarer forms, hand-made: rows of more than 0x3FFF bytes, 16 bits with
// packType 0, and colour tables whose components are no multiple of 257.
// ImageMagick reads each as we do; it widens 5-bit components by a shift
// where we repeat their top bits, so of 16-bit pictures the top five bits
// are compared. (It reads no unpacked packType 1 rows, which it takes as
// packed.)
TEST_F(PictImageMagick, ItReadsTheRarerFormsAsWeDo) {
  auto colourAt = [](int x, int y) { return qRgb(x & 0xf8, (x >> 5) & 0xf8, (y * 80) & 0xf8); };
  const std::vector<std::array<int, 4>> table = {
      {0, 0xFF00, 0x00FF, 0x01C0}, {1, 0x8000, 0x7F80, 0xFFFF}, {2, 0x0080, 0x0081, 0xFE00}, {3, 0, 0x0101, 0xFEFF}};
  const struct {
    const char* name;
    QByteArray bytes;
    quint32 compared;  // the bits of each pixel compared
  } cases[] = {
      {"wide-planes", directPicture(Direct::Type0, 4100, 2, colourAt), 0xffffff},
      {"wide-argb", directPicture(Direct::Type4Argb, 4100, 2, colourAt), 0xffffff},
      {"wide-16", directPicture(Direct::Type0_16, 8200, 2, colourAt), 0xf8f8f8},
      {"packType0-16", directPicture(Direct::Type0_16, 70, 5, colourAt), 0xf8f8f8},
      {"table", indexedPicture(table, 12, 2, [](int x, int y) { return (x + y) % 4; }, true), 0xffffff},
  };
  for (const auto& c : cases) {
    const QString file = path(QLatin1String(c.name) + QStringLiteral(".pict"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    QString error;
    const Picture ours = PictCodec::decode(c.bytes, &error);
    ASSERT_FALSE(ours.isNull()) << c.name << ": " << error.toStdString();
    const Picture theirs = readByImageMagick(file);
    ASSERT_EQ(theirs.size(), ours.size()) << c.name;
    int differing = 0;
    QPoint first;
    for (int y = 0; y < ours.Height(); ++y)
      for (int x = 0; x < ours.Width(); ++x)
        if (((ours.constRow(y)[x] ^ theirs.constRow(y)[x]) & c.compared) && !differing++) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << c.name << ": first at " << first.x() << "," << first.y();
  }
}
