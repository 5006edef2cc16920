// HEIC and AVIF files written by heif-enc and ImageMagick, read by
// HeifReader and compared with what heif-convert decodes of the same file.
// Both sit on libheif, so they must agree exactly: 8-bit files pixel for
// pixel, deeper ones after round(v * 255 / max), see-through ones after
// laying them on white.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FormatTestSupport.h"
#include "FormatToolsSupport.h"
#include "HeifTestSupport.h"
#include "HostileOpen.h"
#include "PictTestSupport.h"
#include "platform/PictureFiles.h"
#include "platform/formats/HeifReader.h"

namespace {

using FormatTools::Sample16;

class HeifReaderTest : public ::testing::Test {
 protected:
  QString file(const QString& name) const { return dir_.filePath(name); }
  // A photo-like PNG: a gradient with noise (16 bits when deep, with a
  // falling alpha when seeThrough). 128 x 64 unless asked: whole blocks of
  // 64, which heif-enc codes as they are (other sizes it codes larger and
  // cuts with a grid of one tile).
  QString source(bool deep, bool seeThrough, const QString& size = QStringLiteral("128x64")) {
    const QString png = file(QStringLiteral("source%1%2-%3.png").arg(deep).arg(seeThrough).arg(size));
    if (QFile::exists(png)) return png;
    QStringList arguments{"-size", size, "gradient:#e04010-#2050c0", "-attenuate", "0.4", "+noise", "Gaussian"};
    if (seeThrough)
      arguments << "(" << "-size" << size << "gradient:white-black" << ")" << "-alpha" << "off" << "-compose"
                << "copy-opacity" << "-composite";
    arguments << "-depth" << (deep ? "16" : "8") << png;
    QString output;
    EXPECT_TRUE(PictTest::runConvert(arguments, &output)) << output.toStdString();
    return png;
  }
  QString heifEnc(const QString& input, const QString& output, const QStringList& options = {}) {
    QString log;
    EXPECT_TRUE(FormatTools::run("heif-enc", QStringList(options) << "-o" << output << input, &log)) << log.toStdString();
    return output;
  }
  // A 5000 x 5000 picture coded by heif-enc opens within the picture's own
  // memory and the room (see the definition).
  void expectALargePictureWithinTheRoom(const QString& name, const QStringList& options);
  // What heif-convert decodes of path, as a PNG (16 bits for deep files,
  // the samples shifted to the top of the 16).
  QImage heifConvert(const QString& path) {
    const QString png = path + ".reference.png";
    QString log;
    EXPECT_TRUE(FormatTools::run("heif-convert", {path, png}, &log)) << log.toStdString();
    return FormatTools::asRgba64(png);
  }
  PictureFormats::Decoded read(const QString& path) {
    const QByteArray bytes = FormatTools::fileBytes(path);
    EXPECT_TRUE(HeifReader::recognises(bytes)) << path.toStdString();
    QString reason;
    PictureFormats::Decoded decoded = HeifReader::read(bytes, &reason);
    EXPECT_FALSE(decoded.picture.isNull()) << path.toStdString() << ": " << reason.toStdString();
    EXPECT_EQ(decoded.orientation, 1);
    return decoded;
  }
  Picture eightBitReference(const QString& path) {
    return FormatTools::referencePicture(heifConvert(path), [](Sample16 s) {
      return FormatTools::onWhite(s.red >> 8, s.alpha >> 8, 255) << 16 |
             FormatTools::onWhite(s.green >> 8, s.alpha >> 8, 255) << 8 |
             FormatTools::onWhite(s.blue >> 8, s.alpha >> 8, 255);
    });
  }

  QTemporaryDir dir_;
};

TEST_F(HeifReaderTest, EightBitFilesMatchHeifConvert) {
  const QString png = source(false, false);
  const QString seeThrough = source(false, true);
  QString log;
  ASSERT_TRUE(PictTest::runConvert({png, file("magick.heic")}, &log)) << log.toStdString();
  ASSERT_TRUE(PictTest::runConvert({png, file("magick.avif")}, &log)) << log.toStdString();
  ASSERT_TRUE(PictTest::runConvert({seeThrough, file("magick-alpha.avif")}, &log)) << log.toStdString();
  for (const QString& path : {heifEnc(png, file("enc.heic")), file("magick.heic"), file("magick.avif"),
                              heifEnc(seeThrough, file("enc-alpha.heic")), file("magick-alpha.avif")}) {
    const Picture expected = eightBitReference(path);
    EXPECT_EQ(PictTest::firstDifference(read(path).picture, expected), "") << path.toStdString();
  }
}

TEST_F(HeifReaderTest, DeepSamplesRoundToEightBitsExactly) {
  const QString png = source(true, false);
  const QString seeThrough = source(true, true);
  const struct {
    QString path;
    int bits;
  } cases[] = {{heifEnc(png, file("ten.heic"), {"-b", "10"}), 10},
               {heifEnc(png, file("twelve.avif"), {"-b", "12"}), 12},
               {heifEnc(seeThrough, file("ten-alpha.heic"), {"-b", "10"}), 10}};
  for (const auto& c : cases) {
    const double max = (1 << c.bits) - 1;
    const int shift = 16 - c.bits;
    const Picture expected = FormatTools::referencePicture(heifConvert(c.path), [&](Sample16 s) {
      return FormatTools::rgb(FormatTools::onWhite(s.red >> shift, s.alpha >> shift, max),
                              FormatTools::onWhite(s.green >> shift, s.alpha >> shift, max),
                              FormatTools::onWhite(s.blue >> shift, s.alpha >> shift, max));
    });
    EXPECT_EQ(PictTest::firstDifference(read(c.path).picture, expected), "") << c.path.toStdString();
  }
}

// Odd sizes (4:2:0 and 4:2:2 chroma then covers half a pixel at the right
// and bottom edges), 4:4:4 and RGB-coded pictures, alpha, grey ones (8 bits
// and deeper), each as heif-convert decodes it.
TEST_F(HeifReaderTest, OddSizesFullChromaAndGreyFilesMatchHeifConvert) {
  // A PNG of source's picture with its colour type and depth stated:
  // ImageMagick writes a small picture as a palette, which heif-enc codes
  // in 10 bits.
  const auto png = [&](const QString& source, bool grey, bool seeThrough, bool deep) {
    const QString path = file(QStringLiteral("%1-%2%3%4.png").arg(QFileInfo(source).baseName()).arg(grey).arg(seeThrough).arg(deep));
    QStringList arguments{source};
    if (grey) arguments << "-colorspace" << "Gray";
    arguments << "-define" << QStringLiteral("png:color-type=%1").arg((grey ? 0 : 2) + (seeThrough ? 4 : 0)) << "-define"
              << QStringLiteral("png:bit-depth=%1").arg(deep ? 16 : 8) << path;
    QString log;
    EXPECT_TRUE(PictTest::runConvert(arguments, &log)) << log.toStdString();
    return path;
  };
  QString log;
  ASSERT_TRUE(PictTest::runConvert({"-size", "1x1", "xc:#e0401080", file("one.png")}, &log)) << log.toStdString();
  // aom in Debian 12 codes no 1 x 1 AV1 and no 10-bit AV1 this small: the
  // AVIF cases are 9 x 17, of 8 or 12 bits.
  const struct {
    QString path;
    int bits;
  } cases[] = {
      {heifEnc(png(source(false, false, "17x9"), false, false, false), file("17x9.heic")), 8},
      {heifEnc(png(file("one.png"), false, true, false), file("1x1-alpha.heic")), 8},
      {heifEnc(png(source(true, true, "17x9"), false, true, true), file("17x9-ten-alpha.heic"), {"-b", "10"}), 10},
      {heifEnc(png(source(false, false, "17x9"), false, false, false), file("17x9-444.heic"), {"-p", "chroma=444"}), 8},
      {heifEnc(png(source(false, false, "17x9"), false, false, false), file("17x9-rgb.heic"),
               {"-L", "-p", "chroma=444", "--matrix_coefficients=0"}),
       8},
      {heifEnc(png(source(true, true, "9x17"), false, true, true), file("9x17-twelve-422-alpha.avif"),
               {"-A", "-b", "12", "-p", "chroma=422"}),
       12},
      {heifEnc(png(source(true, true, "9x17"), false, true, true), file("9x17-twelve-444-alpha.avif"),
               {"-A", "-b", "12", "-p", "chroma=444"}),
       12},
      {heifEnc(png(source(false, true, "9x17"), true, true, false), file("9x17-grey-alpha.avif"), {"-A"}), 8},
      {heifEnc(png(source(true, false, "9x17"), true, false, true), file("9x17-grey-twelve.avif"), {"-A", "-b", "12"}), 12},
  };
  for (const auto& c : cases) {
    const double max = (1 << c.bits) - 1;
    const int shift = 16 - c.bits;
    const Picture expected = FormatTools::referencePicture(heifConvert(c.path), [&](Sample16 s) {
      return FormatTools::rgb(FormatTools::onWhite(s.red >> shift, s.alpha >> shift, max),
                              FormatTools::onWhite(s.green >> shift, s.alpha >> shift, max),
                              FormatTools::onWhite(s.blue >> shift, s.alpha >> shift, max));
    });
    EXPECT_EQ(PictTest::firstDifference(read(c.path).picture, expected), "") << c.path.toStdString();
  }
}

// An alpha picture whose stream is smaller than its box and its picture
// say: libheif 1.15 checks neither and hands the smaller plane over beside
// the picture's, and it is not read past its end.
TEST_F(HeifReaderTest, AnAlphaPlaneSmallerThanThePictureIsRefused) {
  const HeifTest::Coded colour =
      HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(source(false, false, "128x128"), file("colour.heic"))));
  const HeifTest::Coded small =
      HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(source(false, false, "128x64"), file("alpha.heic"))));
  const QByteArray alphaType = HeifTest::fullBox("auxC", 0, 0, QByteArray("urn:mpeg:hevc:2015:auxid:1", 27));
  const auto withAlpha = [&](const HeifTest::Coded& alpha) {
    return HeifTest::file("heic", {colour.configuration, HeifTest::ispe(128, 128), alpha.configuration, alphaType},
                          {{colour.itemType, colour.data, {0, 1}}, {alpha.itemType, alpha.data, {2, 1, 3}, true}}, {},
                          {{1, 0}});
  };
  QString reason;
  EXPECT_TRUE(HeifReader::read(withAlpha(small), &reason).picture.isNull());
  EXPECT_EQ(reason.toStdString(), "The picture file is broken.");
  // The same file with an alpha picture of the picture's size opens.
  const PictureFormats::Decoded whole = HeifReader::read(withAlpha(colour), &reason);
  EXPECT_EQ(whole.picture.size(), QSize(128, 128)) << reason.toStdString();
}

// The picture of `plain` turned counter-clockwise by quarter turns, then
// mirrored (axis 0: top to bottom, 1: left to right; -1: not), by hand.
Picture turnedByHand(const Picture& plain, int quarterTurns, int mirrorAxis) {
  Picture turned = plain;
  for (int turn = 0; turn < quarterTurns; ++turn) {
    Picture next(turned.Height(), turned.Width());
    for (int y = 0; y < turned.Height(); ++y)
      for (int x = 0; x < turned.Width(); ++x) next.row(turned.Width() - 1 - x)[y] = turned.constRow(y)[x];
    turned = next;
  }
  if (mirrorAxis < 0) return turned;
  Picture mirrored(turned.Width(), turned.Height());
  for (int y = 0; y < turned.Height(); ++y)
    for (int x = 0; x < turned.Width(); ++x)
      mirrored.row(mirrorAxis == 0 ? turned.Height() - 1 - y : y)[mirrorAxis == 1 ? turned.Width() - 1 - x : x] =
          turned.constRow(y)[x];
  return mirrored;
}

// An EXIF block whose orientation (tag 274) is 6, as an 'Exif' item holds
// it: a 4-byte offset to the TIFF header, then "Exif\0\0" and the header.
QByteArray exifItemWithOrientationSix() {
  using namespace HeifTest;
  QByteArray tiff = QByteArray("MM\0*", 4) + u32(8) + u16(1) + u16(274) + u16(3) + u32(1) + u16(6) + u16(0) + u32(0);
  return u32(6) + QByteArray("Exif\0\0", 6) + tiff;
}

TEST_F(HeifReaderTest, StandsAsItsRotationAndMirrorSayAndNotAgainAsItsExifSays) {
  const QString plainPath = heifEnc(source(false, false), file("plain.heic"));
  const Picture plain = eightBitReference(plainPath);
  const HeifTest::Coded coded = HeifTest::codedPicture(FormatTools::fileBytes(plainPath));
  ASSERT_FALSE(coded.data.isEmpty());
  const struct {
    int quarterTurns, mirrorAxis;
  } cases[] = {{1, -1}, {2, -1}, {3, -1}, {0, 0}, {0, 1}, {1, 1}, {3, 0}};
  for (const auto& c : cases) {
    QList<QByteArray> properties = QList<QByteArray>{coded.configuration} + coded.otherProperties;
    QList<int> used;
    for (int i = 0; i < properties.size(); ++i) used << i;
    if (c.quarterTurns) {
      properties << HeifTest::irot(c.quarterTurns);
      used << int(properties.size()) - 1;
    }
    if (c.mirrorAxis >= 0) {
      properties << HeifTest::imir(c.mirrorAxis);
      used << int(properties.size()) - 1;
    }
    const QByteArray bytes = HeifTest::file("heic", properties,
                                            {{coded.itemType, coded.data, used}, {"Exif", exifItemWithOrientationSix(), {}}});
    const QString path = file(QStringLiteral("turned%1-%2.heic").arg(c.quarterTurns).arg(c.mirrorAxis));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    const Picture expected = turnedByHand(plain, c.quarterTurns, c.mirrorAxis);
    EXPECT_EQ(PictTest::firstDifference(read(path).picture, expected), "")
        << "turns " << c.quarterTurns << ", mirror " << c.mirrorAxis;
    // heif-convert agrees with the hand-turned picture.
    EXPECT_EQ(PictTest::firstDifference(eightBitReference(path), expected), "");
  }
}

TEST_F(HeifReaderTest, GridTilesArePiecedTogetherAndCutToTheCanvas) {
  // Four 64 x 64 tiles, each coded on its own; the canvas (120 x 100)
  // leaves part of the right and bottom tiles out.
  QList<QByteArray> properties{HeifTest::ispe(120, 100)};
  QList<HeifTest::Item> items{{"grid", HeifTest::gridData(2, 2, 120, 100), {0}}};
  QList<Picture> tiles;
  QList<int> inputs;
  for (int tile = 0; tile < 4; ++tile) {
    const QString png = file(QStringLiteral("tile%1.png").arg(tile));
    QString log;
    ASSERT_TRUE(PictTest::runConvert({source(false, false, "128x128"), "-crop",
                                      QStringLiteral("64x64+%1+%2").arg(tile % 2 * 64).arg(tile / 2 * 64), "+repage",
                                      "-depth", "8", png},
                                     &log))
        << log.toStdString();
    const QString heic = heifEnc(png, file(QStringLiteral("tile%1.heic").arg(tile)));
    tiles << eightBitReference(heic);
    const HeifTest::Coded coded = HeifTest::codedPicture(FormatTools::fileBytes(heic));
    HeifTest::Item item{coded.itemType, coded.data, {}, true};
    for (const QByteArray& property : QList<QByteArray>{coded.configuration} + coded.otherProperties) {
      properties << property;
      item.properties << int(properties.size()) - 1;
    }
    items << item;
    inputs << int(items.size()) - 1;
  }
  const QByteArray bytes = HeifTest::file("heic", properties, items, {{0, inputs}});
  const QString path = file("grid.heic");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
  out.close();

  Picture expected(120, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) expected.row(y)[x] = tiles[y / 64 * 2 + x / 64].constRow(y % 64)[x % 64];
  EXPECT_EQ(PictTest::firstDifference(read(path).picture, expected), "");
  EXPECT_EQ(PictTest::firstDifference(eightBitReference(path), expected), "");
}

TEST_F(HeifReaderTest, ColourComesAsTheFileStatesIt) {
  const QString png = source(false, false);
  const QString iccPath = file("p3.icc");
  const QByteArray p3 = FormatTest::displayP3Profile();
  {
    QFile out(iccPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(p3) == p3.size());
  }
  QString log;
  ASSERT_TRUE(PictTest::runConvert({png, "-profile", iccPath, file("p3.png")}, &log)) << log.toStdString();

  const PictureFormats::ColourInfo withProfile = read(heifEnc(file("p3.png"), file("p3.heic"))).colour;
  EXPECT_EQ(withProfile.icc, p3);

  // heif-enc 1.15 leaves out the nclx it is asked for: the box is added here.
  const HeifTest::Coded coded = HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(png, file("plain.heic"))));
  QList<QByteArray> properties = QList<QByteArray>{coded.configuration} + coded.otherProperties;
  properties << HeifTest::nclx(12, 13, 6);
  QList<int> used;
  for (int i = 0; i < properties.size(); ++i) used << i;
  const QByteArray p3Nclx = HeifTest::file("heic", properties, {{coded.itemType, coded.data, used}});
  QString reason;
  const PictureFormats::ColourInfo nclx = HeifReader::read(p3Nclx, &reason).colour;
  EXPECT_TRUE(nclx.icc.isEmpty());
  EXPECT_TRUE(nclx.hasCicp);
  EXPECT_EQ(nclx.colourPrimaries, 12);
  EXPECT_EQ(nclx.transferCharacteristics, 13);
}

TEST_F(HeifReaderTest, RefusesSizesAndGridsBeyondTheOpenLimitBeforeDecoding) {
  const HeifTest::Coded coded =
      HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(source(false, false, "64x64"), file("small.heic"))));
  using HeifTest::Item;
  // n x n tiles of the one coded picture, on a canvas of the given size.
  auto grid = [&](int rows, int columns, quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight) {
    QList<Item> items{{"grid", HeifTest::gridData(rows, columns, width, height), {0}}};
    QList<int> inputs;
    for (int i = 0; i < rows * columns; ++i) {
      items << Item{coded.itemType, coded.data, {2, 1}, true};
      inputs << int(items.size()) - 1;
    }
    return HeifTest::file("heic", {HeifTest::ispe(width, height), HeifTest::ispe(tileWidth, tileHeight), coded.configuration},
                          items, {{0, inputs}});
  };
  auto single = [&](quint32 width, quint32 height) {
    return HeifTest::file("heic", {coded.configuration, HeifTest::ispe(width, height)}, {{coded.itemType, coded.data, {0, 1}}});
  };
  const struct {
    const char* name;
    QByteArray bytes;
    QString reason;
  } cases[] = {
      {"100000 x 100000", single(100000, 100000), "The picture's size is more than the program opens."},
      {"30000 x 30000", single(30000, 30000), "The picture's size (30000 x 30000) is more than the program opens."},
      {"5001 x 5000", single(5001, 5000), "The picture's size (5001 x 5000) is more than the program opens."},
      {"10000 tiles", grid(100, 100, 4800, 4800, 48, 48),
       "The file holds 10001 items, more than the program opens (2112)."},
      {"1025 tiles", grid(25, 41, 1600, 1000, 40, 40),
       "The picture is made of 1025 tiles, more than the program opens (1024)."},
      {"tiles larger than the canvas", grid(2, 2, 64, 48, 4000, 4000),
       "The picture's tiles are larger than the program opens."},
      {"cut short", single(64, 64).left(300), "The picture file is broken."},
      {"10000 items", HeifTest::file("heic", {coded.configuration, HeifTest::ispe(64, 64)},
                                     QList<Item>{{coded.itemType, coded.data, {0, 1}}} +
                                         QList<Item>(10000, Item{"Exif", exifItemWithOrientationSix(), {}})),
       "The file holds 10001 items, more than the program opens (2112)."},
  };
  for (const auto& c : cases) {
    QString reason;
    EXPECT_TRUE(HeifReader::recognises(c.bytes)) << c.name;
    EXPECT_TRUE(HeifReader::read(c.bytes, &reason).picture.isNull()) << c.name;
    EXPECT_EQ(reason.toStdString(), c.reason.toStdString()) << c.name;
  }
  // What is refused is the size, not the making of these files: the same
  // files within the limits open.
  QString reason;
  EXPECT_FALSE(HeifReader::read(single(64, 64), &reason).picture.isNull()) << reason.toStdString();
  EXPECT_FALSE(HeifReader::read(grid(2, 2, 120, 90, 64, 64), &reason).picture.isNull()) << reason.toStdString();
}

// Through Open: a Display P3 picture (its ICC profile, or nclx 12/13 which
// says the same) arrives in sRGB as ImageMagick converts heif-convert's
// samples with that profile; a turned one (irot) stands upright.
TEST_F(HeifReaderTest, OpenGivesDisplayP3InSrgbAndTurnedPicturesUpright) {
  const QString png = source(false, false);
  const QString p3Icc = FormatTest::writeFile(dir_.path(), "p3.icc", FormatTest::displayP3Profile());
  const QString srgbIcc = FormatTest::writeFile(dir_.path(), "srgb.icc", FormatTest::srgbProfile());
  QString log;
  ASSERT_TRUE(PictTest::runConvert({png, "-profile", p3Icc, file("p3.png")}, &log)) << log.toStdString();
  const QString withProfile = heifEnc(file("p3.png"), file("p3-icc.heic"));
  const HeifTest::Coded coded = HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(png, file("plain.heic"))));
  QList<QByteArray> properties = QList<QByteArray>{coded.configuration} + coded.otherProperties;
  QList<int> used;
  for (int i = 0; i < properties.size(); ++i) used << i;
  const QString withNclx = FormatTest::writeFile(
      dir_.path(), "p3-nclx.heic",
      HeifTest::file("heic", properties + QList<QByteArray>{HeifTest::nclx(12, 13, 6)},
                     {{coded.itemType, coded.data, used + QList<int>{int(properties.size())}}}));
  for (const QString& path : {withProfile, withNclx}) {
    SCOPED_TRACE(path.toStdString());
    // heif-convert's samples, tagged with the profile, then converted.
    const QString decoded = path + ".decoded.png";
    ASSERT_TRUE(FormatTools::run("heif-convert", {path, decoded}, &log)) << log.toStdString();
    const Picture reference = FormatTest::imageMagickReference(
        decoded, {"+profile", "*", "-profile", p3Icc, "-intent", "Relative", "-black-point-compensation", "-profile", srgbIcc});
    ASSERT_FALSE(reference.isNull());
    QString error, reason;
    const Picture opened = PictureFiles::open(path, &error, &reason);
    ASSERT_FALSE(opened.isNull()) << reason.toStdString();
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, reference, 2), "");
    EXPECT_GT(FormatTest::largestDifference(opened, eightBitReference(path)), 6);  // not left as it was
  }

  const QString turned = FormatTest::writeFile(
      dir_.path(), "turned.heic",
      HeifTest::file("heic", properties + QList<QByteArray>{HeifTest::irot(1)},
                     {{coded.itemType, coded.data, used + QList<int>{int(properties.size())}}}));
  QString error, reason;
  EXPECT_EQ(PictTest::firstDifference(PictureFiles::open(turned, &error, &reason),
                                      turnedByHand(eightBitReference(file("plain.heic")), 1, -1)),
            "")
      << reason.toStdString();
}

// Hostile files, each opened through Open in a child process under an
// address-space limit: refused within a second of CPU and the memory bound.
TEST_F(HeifReaderTest, HostileFilesAreRefusedWithinBounds) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const HeifTest::Coded coded =
      HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(source(false, false, "64x64"), file("small.heic"))));
  ASSERT_FALSE(coded.data.isEmpty());
  using HeifTest::Item;
  auto single = [](const HeifTest::Coded& picture, quint32 width, quint32 height) {
    return HeifTest::file("heic", {picture.configuration, HeifTest::ispe(width, height)},
                          {{picture.itemType, picture.data, {0, 1}}});
  };
  // A grid of rows x columns 64 x 64 tiles; `distinct` of them are items of
  // their own, the others name those again.
  auto grid = [&](const HeifTest::Coded& tile, int rows, int columns, int distinct) {
    QList<Item> items{{"grid", HeifTest::gridData(rows, columns, quint32(columns * 64), quint32(rows * 64)), {0}}};
    QList<int> inputs;
    for (int i = 0; i < rows * columns; ++i) {
      if (i < distinct) items << Item{tile.itemType, tile.data, {2, 1}, true};
      inputs << 1 + i % distinct;
    }
    return HeifTest::file("heic",
                          {HeifTest::ispe(quint32(columns * 64), quint32(rows * 64)), HeifTest::ispe(64, 64),
                           tile.configuration},
                          items, {{0, inputs}});
  };
  // Streams that state 4096 x 4096 in items whose boxes say 64 x 64: the
  // decoders would take some 130 MB on them (a flat picture codes small).
  QString log;
  ASSERT_TRUE(PictTest::runConvert({"-size", "4096x4096", "xc:gray50", file("flat.png")}, &log)) << log.toStdString();
  const HeifTest::Coded largeHevc = HeifTest::codedPicture(
      FormatTools::fileBytes(heifEnc(file("flat.png"), file("flat.heic"), {"-p", "preset=ultrafast"})));
  const HeifTest::Coded largeAv1 =
      HeifTest::codedPicture(FormatTools::fileBytes(heifEnc(file("flat.png"), file("flat.avif"), {"-A"})));
  ASSERT_FALSE(largeHevc.data.isEmpty());
  ASSERT_FALSE(largeAv1.data.isEmpty());
  // Thousands of items on one megabyte of empty NAL units each.
  QByteArray emptyUnits;
  for (int i = 0; i < (1 << 20) / 6; ++i) emptyUnits += HeifTest::u32(2) + HeifTest::u16(0x0201);
  QList<Item> manyScans{{coded.itemType, coded.data, {0, 1}}};
  for (int i = 0; i < 2000; ++i) manyScans << Item{coded.itemType, emptyUnits, {0, 1}, true};

  const QString largerThanItsBox =
      QStringLiteral("The picture's coded size (4096 x 4096) is larger than its file states (64 x 64).");
  const struct {
    const char* name;
    QByteArray bytes;
    QString reason;  // empty: any refusal
  } cases[] = {
      {"claims-100000.heic", single(coded, 100000, 100000), {}},
      {"ten-thousand-tiles.heic", grid(coded, 100, 100, 10000), {}},
      {"ten-thousand-tiles-of-one-item.heic", grid(coded, 100, 100, 1),
       QStringLiteral("The picture is made of 10000 tiles, more than the program opens (1024).")},
      {"ten-thousand-items.heic",
       HeifTest::file("heic", {coded.configuration, HeifTest::ispe(64, 64)},
                      QList<Item>{{coded.itemType, coded.data, {0, 1}}} +
                          QList<Item>(10000, Item{"Exif", exifItemWithOrientationSix(), {}})),
       {}},
      {"hevc-larger-than-its-box.heic", single(largeHevc, 64, 64), largerThanItsBox},
      {"av1-larger-than-its-box.avif", single(largeAv1, 64, 64), largerThanItsBox},
      {"tiles-larger-than-their-box.heic", grid(largeHevc, 2, 2, 4), largerThanItsBox},
      {"many-units.heic", HeifTest::file("heic", {coded.configuration, HeifTest::ispe(64, 64)}, manyScans),
       QStringLiteral("The picture file is broken.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostileOpen::expectRefused(c.bytes, c.name);
    if (!c.reason.isEmpty()) {
      EXPECT_EQ(HostileOpen::open(c.bytes, c.name).reason.toStdString(), c.reason.toStdString());
    }
  }
  // The same files made honestly open.
  QString reason;
  EXPECT_FALSE(HeifReader::read(grid(coded, 2, 2, 1), &reason).picture.isNull()) << reason.toStdString();
  EXPECT_FALSE(HeifReader::read(single(largeHevc, 4096, 4096), &reason).picture.isNull()) << reason.toStdString();
  EXPECT_FALSE(HeifReader::read(single(largeAv1, 4096, 4096), &reason).picture.isNull()) << reason.toStdString();
}

// A 5000 x 5000 picture coded by heif-enc with `options` into `name`,
// opened in a child: it opens, and its peak stays within the picture's own
// memory and the room above it. The child's limit is on address space, not
// memory: libheif's planes (8-bit R, G and B) stay mapped until the picture
// is filled, their pages given back but not their addresses, and a second
// malloc arena (the decoder's threads) reserves 64 MB. The limit gives room
// for both; what is checked is the resident memory.
void HeifReaderTest::expectALargePictureWithinTheRoom(const QString& name, const QStringList& options) {
  QString log;
  ASSERT_TRUE(PictTest::runConvert(
      {"-size", "5000x5000", "gradient:#e04010-#2050c0", "-depth", "8", file("large.png")}, &log))
      << log.toStdString();
  const QByteArray bytes = FormatTools::fileBytes(heifEnc(file("large.png"), file(name), options));
  const qint64 pictureBytes = qint64(5000) * 5000 * 4, planeBytes = qint64(5000) * 5000 * 3, arenaBytes = qint64(64) << 20;
  const HostileOpen::Outcome outcome =
      HostileOpen::open(bytes, name, pictureBytes + planeBytes + arenaBytes + HostileOpen::kRoomBytes);
  EXPECT_TRUE(outcome.finished) << outcome.failure.toStdString();
  EXPECT_TRUE(outcome.opened) << outcome.reason.toStdString();
  EXPECT_EQ(outcome.size, QSize(5000, 5000));
  EXPECT_LE(outcome.peakBytes, pictureBytes + HostileOpen::kRoomBytes);
  RecordProperty("peak_resident_mb", int(outcome.peakBytes >> 20));
}

// libheif 1.15 hands over its decoded picture as planes of R, G and B; the
// reader gives their rows back as it fills the picture from them, so the
// peak of an Open stays within the picture's own memory and the room above
// it, as for every other format.
TEST_F(HeifReaderTest, ALargePictureTakesNoMoreThanItsOwnMemoryAndTheRoom) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  expectALargePictureWithinTheRoom("large.heic", {"-p", "preset=ultrafast"});
}

// The same for AV1. dav1d as libheif's own plugin opens it (a thread and a
// frame in flight for every core) takes some 60 MB more on 8 cores than on
// one, past the room; the reader's own plugin (HeifAv1Decoder) decodes one
// frame at a time. On a machine of one or two cores both stay within the
// room, so there the test cannot tell them apart: it holds the point only
// where there are several cores.
TEST_F(HeifReaderTest, ALargeAvifTakesNoMoreThanItsOwnMemoryAndTheRoom) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  expectALargePictureWithinTheRoom("large.avif", {"-p", "speed=9"});
}

TEST_F(HeifReaderTest, KnowsHeifFilesByTheirContent) {
  EXPECT_TRUE(HeifReader::recognises(FormatTools::fileBytes(heifEnc(source(false, false), file("a.heic")))));
  for (const QByteArray& other : {QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("RIFF\0\0\0\0WEBP", 12),
                                  QByteArray("\0\0\0\x0c" "ftypqt  ", 12), QByteArray()})
    EXPECT_FALSE(HeifReader::recognises(other)) << other.toHex().toStdString();
}

}  // namespace

namespace {

TEST_F(HeifReaderTest, OpenReadsHeifAndAvifFilesWhateverTheirNames) {
  const QString heic = heifEnc(source(false, false), file("a.heic"));
  QString log;
  ASSERT_TRUE(PictTest::runConvert({source(false, false), file("b.avif")}, &log)) << log.toStdString();
  for (const QString& path : {heic, file("b.avif")}) {
    const QByteArray bytes = FormatTools::fileBytes(path);
    QString error, reason;
    EXPECT_EQ(PictTest::firstDifference(PictureFiles::fromBytes(bytes, "named.png", &error, &reason),
                                        eightBitReference(path)),
              "")
        << reason.toStdString();
  }
}

}  // namespace
