// The shared steps of Open: colour to sRGB against ImageMagick's own
// conversion (-profile, on Little CMS as well, but at 16 bits and through
// its own code), and the eight EXIF orientations against pictures turned by
// hand and files ImageMagick tags and turns itself (-orient, -auto-orient).
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <lcms2.h>
#include <vector>

#include "FormatTestSupport.h"
#include "platform/PictureFiles.h"
#include "platform/formats/ColourToSrgb.h"
#include "platform/formats/Orientation.h"

namespace {

class ColourAndOrientation : public ::testing::Test {
protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QString write(const QString& name, const QByteArray& bytes) const { return FormatTest::writeFile(dir_.path(), name, bytes); }
  Picture open(const QString& file) const {
    QString error, reason;
    const Picture picture = PictureFiles::open(file, &error, &reason);
    EXPECT_FALSE(picture.isNull()) << file.toStdString() << ": " << reason.toStdString();
    return picture;
  }
  // A photo-like PNG, tagged with profile by ImageMagick (which embeds a
  // profile into a picture that has none without converting it).
  QString taggedWith(const QString& name, const QByteArray& profile, const QStringList& before = {}) const {
    const QString source = path(name + QStringLiteral("-source.png"));
    FormatTest::photoLike(96, 64).image().save(source);
    const QString icc = write(name + QStringLiteral(".icc"), profile);
    const QString tagged = path(name);
    QString output;
    EXPECT_TRUE(FormatTest::run("convert", QStringList{source} + before + QStringList{"-profile", icc, tagged}, &output))
        << output.toStdString();
    return tagged;
  }
  Picture srgbReference(const QString& file) const {
    const QString srgb = write("srgb.icc", FormatTest::srgbProfile());
    return FormatTest::imageMagickReference(file, {"-intent", "Relative", "-black-point-compensation", "-profile", srgb});
  }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(ColourAndOrientation, EmbeddedProfilesConvertToSrgbAsImageMagickDoes) {
  const struct {
    const char* name;
    QByteArray profile;
    QStringList before;
  } cases[] = {
      {"display-p3.png", FormatTest::displayP3Profile(), {}},
      {"display-p3.jpg", FormatTest::displayP3Profile(), {"-quality", "95"}},
      {"adobe-rgb.png", FormatTest::adobeRgbProfile(), {}},
      {"adobe-rgb.webp", FormatTest::adobeRgbProfile(), {"-define", "webp:lossless=true"}},
      {"grey-gamma18.png", FormatTest::greyGamma18Profile(), {"-colorspace", "Gray"}},
      {"grey-gamma18.jpg", FormatTest::greyGamma18Profile(), {"-colorspace", "Gray"}},
      // sRGB assigned, then converted to CMYK by the second -profile.
      {"cmyk.jpg", FormatTest::cmykProfile(), {"-quality", "95", "-profile", "srgb.icc"}},
      // The same colours, enough of them to be converted in two bands.
      {"cmyk-bands.jpg", FormatTest::cmykProfile(), {"-scale", "1280x840!", "-quality", "95", "-profile", "srgb.icc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("srgb.icc", FormatTest::srgbProfile());
    QStringList before = c.before;
    before.replaceInStrings(QRegularExpression("^srgb.icc$"), path("srgb.icc"));
    const QString file = taggedWith(c.name, c.profile, before);
    const Picture reference = srgbReference(file);
    ASSERT_FALSE(reference.isNull());
    const Picture opened = open(file);
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, reference, 2), "");
    // The conversion is no rounding: the file's own values are far off
    // (ImageMagick's own CMYK to RGB without the profile is close to it).
    if (!QString(c.name).startsWith("cmyk")) {
      EXPECT_GT(FormatTest::largestDifference(opened, FormatTest::imageMagickReference(file)), 6);
    }
  }
}

TEST_F(ColourAndOrientation, PngColourChunksConvertAsTheMatchingProfile) {
  // cICP (Display P3, sRGB's curve) and gAMA with or without cHRM, beside
  // ImageMagick's conversion of the same samples carrying the profile that
  // says the same.
  const QString source = path("source.png");
  FormatTest::photoLike(96, 64).image().save(source);
  const QByteArray png = [&] {
    QFile file(source);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  auto withChunks = [&](const QList<QPair<QByteArray, QByteArray>>& chunks) {
    QByteArray bytes = png.left(33);  // the signature and IHDR
    for (const auto& [type, data] : chunks) {
      QByteArray chunk;
      for (int i = 3; i >= 0; --i) chunk.append(char(data.size() >> (8 * i)));
      chunk += type + data;
      quint32 c = 0xffffffffu;
      for (const char byte : type + data) {
        c ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
      }
      c = ~c;
      for (int i = 3; i >= 0; --i) chunk.append(char(c >> (8 * i)));
      bytes += chunk;
    }
    return bytes + png.mid(33);
  };
  auto bigEndian = [](quint32 value) {
    QByteArray bytes;
    for (int i = 3; i >= 0; --i) bytes.append(char(value >> (8 * i)));
    return bytes;
  };
  const QByteArray p3Chromaticities = bigEndian(31270) + bigEndian(32900) + bigEndian(68000) + bigEndian(32000) +
                                      bigEndian(26500) + bigEndian(69000) + bigEndian(15000) + bigEndian(6000);
  const struct {
    const char* name;
    QList<QPair<QByteArray, QByteArray>> chunks;
    QByteArray sameAs;
  } cases[] = {
      {"cicp-p3.png", {{"cICP", QByteArray("\x0c\x0d\x00\x01", 4)}}, FormatTest::displayP3Profile()},
      {"gamma18.png", {{"gAMA", bigEndian(55556)}}, FormatTest::gammaProfile(1.8, false)},
      {"gamma22-p3.png", {{"gAMA", bigEndian(45455)}, {"cHRM", p3Chromaticities}}, FormatTest::gammaProfile(2.2, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture opened = open(write(c.name, withChunks(c.chunks)));
    const QString tagged = path(QStringLiteral("tagged-") + c.name);
    const QString icc = write(QStringLiteral("%1.icc").arg(c.name), c.sameAs);
    ASSERT_TRUE(FormatTest::run("convert", {source, "-profile", icc, tagged}));
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, srgbReference(tagged), 2), "");
  }
  // sRGB, and gAMA 45455 without cHRM (sRGB in all but its curve's foot),
  // leave the samples as they are.
  for (const auto& chunks : {QList<QPair<QByteArray, QByteArray>>{{"sRGB", QByteArray(1, '\0')}},
                             QList<QPair<QByteArray, QByteArray>>{{"gAMA", bigEndian(45455)}}})
    EXPECT_LE(FormatTest::largestDifference(open(write("plain.png", withChunks(chunks))), FormatTest::photoLike(96, 64)), 1);
}

namespace {

// An RGB profile of these primaries and white with gamma curves for red,
// green and blue.
QByteArray gammaProfileOf(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double red, double green,
                          double blue) {
  cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, red), cmsBuildGamma(nullptr, green), cmsBuildGamma(nullptr, blue)};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
  return FormatTest::savedProfile(profile);
}

QByteArray gammaProfileOf(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma) {
  return gammaProfileOf(white, primaries, gamma, gamma, gamma);
}

}  // namespace

TEST_F(ColourAndOrientation, MatrixShaperProfilesConvertEveryColourAsLittleCmsDoesInFloatingPoint) {
  // Every dark colour (where sRGB's curve is steepest) and a grid over the
  // rest, beside Little CMS's unoptimised floating-point transform of the
  // same profile, rounded: at most one level apart.
  std::vector<int> levels;
  for (int level = 0; level < 32; ++level) levels.push_back(level);
  for (int level = 32; level < 255; level += 4) levels.push_back(level);
  levels.push_back(255);
  const int count = int(levels.size());
  const cmsCIExyY d50{0.3457, 0.3585, 1};
  const struct {
    const char* name;
    QByteArray profile;
  } cases[] = {
      {"Display P3", FormatTest::displayP3Profile()},
      {"Adobe RGB", FormatTest::adobeRgbProfile()},
      {"P3 primaries, gamma 2.2", FormatTest::gammaProfile(2.2, true)},
      // A curve for each channel: the integer tables, where the vector
      // path (one curve for all three) does not serve.
      {"P3 primaries, gammas 2.2, 2.0 and 1.8",
       gammaProfileOf({0.3127, 0.3290, 1}, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, 2.2, 2.0, 1.8)},
      // ProPhoto's primaries: a matrix whose terms need more than 16 bits
      // at the finest fixed-point scale.
      {"ProPhoto", gammaProfileOf(d50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, 1.8)},
      // Imaginary primaries far outside the visible colours: a matrix no
      // fixed-point scale holds, converted by Little CMS's own transform.
      {"imaginary", gammaProfileOf(d50, {{1.5, -0.5, 1}, {-0.5, 1.5, 1}, {0.1, -0.5, 1}}, 2.2)},
  };
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = Picture::unfilled(count * count, count);
    std::vector<double> samples;
    for (int y = 0; y < count; ++y)
      for (int x = 0; x < count * count; ++x) {
        const int red = levels[std::size_t(x / count)], green = levels[std::size_t(x % count)],
                  blue = levels[std::size_t(y)];
        picture.row(y)[x] = 0xff000000u | quint32(red << 16 | green << 8 | blue);
        samples.insert(samples.end(), {red / 255.0, green / 255.0, blue / 255.0});
      }
    cmsHPROFILE profile = cmsOpenProfileFromMem(c.profile.constData(), cmsUInt32Number(c.profile.size()));
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(transform, nullptr);
    std::vector<double> converted(samples.size());
    cmsDoTransform(transform, samples.data(), converted.data(), cmsUInt32Number(samples.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(profile);
    Picture reference = Picture::unfilled(picture.Width(), picture.Height());
    for (int y = 0, i = 0; y < count; ++y)
      for (int x = 0; x < count * count; ++x, i += 3) {
        auto level = [&](int channel) { return quint32(std::lround(std::clamp(converted[std::size_t(i + channel)], 0.0, 1.0) * 255)); };
        reference.row(y)[x] = 0xff000000u | level(0) << 16 | level(1) << 8 | level(2);
      }
    PictureFormats::ColourInfo colour;
    colour.icc = c.profile;
    ColourToSrgb::convert(picture, colour);
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(picture, reference, 1), "");
  }
  cmsCloseProfile(srgb);
}

TEST_F(ColourAndOrientation, AProfileThatCannotBeUsedLeavesTheSamples) {
  Picture picture = FormatTest::photoLike(40, 30);
  const Picture before = picture.copy();
  for (const QByteArray& icc : {QByteArray("not a profile at all"), FormatTest::cmykProfile(),
                                FormatTest::displayP3Profile().left(300)}) {
    PictureFormats::ColourInfo colour;
    colour.icc = icc;
    ColourToSrgb::convert(picture, colour);
    EXPECT_EQ(FormatTest::largestDifference(picture, before), 0);
  }
  PictureFormats::ColourInfo pq;  // PQ needs tone mapping: not converted
  pq.hasCicp = true;
  pq.colourPrimaries = 9;
  pq.transferCharacteristics = 16;
  ColourToSrgb::convert(picture, pq);
  EXPECT_EQ(FormatTest::largestDifference(picture, before), 0);
}

TEST_F(ColourAndOrientation, EachOrientationStandsAsTurnedByHand) {
  // The stored picture, three by two:   a b c
  //                                     d e f
  const quint32 a = 0xff000001, b = 0xff000002, c = 0xff000003, d = 0xff000004, e = 0xff000005, f = 0xff000006;
  Picture stored = Picture::unfilled(3, 2);
  std::copy_n(std::begin({a, b, c}), 3, stored.row(0));
  std::copy_n(std::begin({d, e, f}), 3, stored.row(1));
  const struct {
    int orientation;
    std::vector<std::vector<quint32>> rows;
  } cases[] = {
      {1, {{a, b, c}, {d, e, f}}},
      {2, {{c, b, a}, {f, e, d}}},
      {3, {{f, e, d}, {c, b, a}}},
      {4, {{d, e, f}, {a, b, c}}},
      {5, {{a, d}, {b, e}, {c, f}}},
      {6, {{d, a}, {e, b}, {f, c}}},
      {7, {{f, c}, {e, b}, {d, a}}},
      {8, {{c, f}, {b, e}, {a, d}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.orientation);
    const Picture upright = Orientation::apply(stored, test.orientation);
    ASSERT_EQ(upright.Height(), int(test.rows.size()));
    ASSERT_EQ(upright.Width(), int(test.rows[0].size()));
    for (int y = 0; y < upright.Height(); ++y)
      EXPECT_EQ(std::vector<quint32>(upright.constRow(y), upright.constRow(y) + upright.Width()), test.rows[std::size_t(y)]);
  }
  // A picture of several blocks and bands, its sides no multiple of them,
  // beside Qt's own turns and mirrors.
  const Picture large = FormatTest::photoLike(1001, 777);
  const QImage image = large.image();
  const QImage byQt[] = {image,
                         image.mirrored(true, false),
                         image.mirrored(true, true),
                         image.mirrored(false, true),
                         image.transformed(QTransform().rotate(90)).mirrored(true, false),
                         image.transformed(QTransform().rotate(90)),
                         image.transformed(QTransform().rotate(-90)).mirrored(true, false),
                         image.transformed(QTransform().rotate(-90))};
  for (int orientation = 1; orientation <= 8; ++orientation)
    EXPECT_EQ(FormatTest::largestDifference(Orientation::apply(large, orientation), Picture(byQt[orientation - 1])), 0)
        << orientation;
}

TEST_F(ColourAndOrientation, JpegOfEachOrientationOpensAsPilTurnsIt) {
  // PIL writes each orientation into the JPEG's EXIF, and turns the
  // decoded samples itself (ImageOps.exif_transpose) for the reference.
  const QString source = path("source.png");
  FormatTest::photoLike(72, 40).image().save(source);
  const QString script = QStringLiteral(
      "import sys\n"
      "from PIL import Image, ImageOps\n"
      "source, folder = sys.argv[1], sys.argv[2]\n"
      "for orientation in range(1, 9):\n"
      "    exif = Image.Exif()\n"
      "    exif[274] = orientation\n"
      "    jpeg = f'{folder}/orient{orientation}.jpg'\n"
      "    Image.open(source).convert('RGB').save(jpeg, quality=95, exif=exif)\n"
      "    ImageOps.exif_transpose(Image.open(jpeg)).save(f'{folder}/upright{orientation}.png')\n");
  QString output;
  ASSERT_TRUE(FormatTest::runPil(script, {source, dir_.path()}, &output)) << output.toStdString();
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const Picture opened = open(path(QStringLiteral("orient%1.jpg").arg(orientation)));
    EXPECT_EQ(opened.size(), orientation >= 5 ? QSize(40, 72) : QSize(72, 40));
    EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, Picture(QImage(path(QStringLiteral("upright%1.png").arg(orientation)))), 0), "");
  }
}

TEST_F(ColourAndOrientation, ExifOrientationIsReadOnlyWhereEveryOffsetHolds) {
  // Little-endian TIFF header, IFD at 8 with one entry: 274, SHORT, 1, 6.
  const QByteArray good("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
  QByteArray bigEndian("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x08\0\0", 22);
  EXPECT_EQ(Orientation::fromExif(good), 6);
  EXPECT_EQ(Orientation::fromExif(QByteArray("Exif\0\0", 6) + good), 6);
  EXPECT_EQ(Orientation::fromExif(bigEndian), 8);
  QByteArray entriesPastTheEnd = good;  // two entries, the first another tag, the second past the end
  entriesPastTheEnd[8] = '\x02';
  entriesPastTheEnd[10] = '\x00';
  QByteArray ifdPastTheEnd = good;
  ifdPastTheEnd[4] = '\x7f';
  QByteArray outOfRange = good;
  outOfRange[18] = '\x09';
  QByteArray wrongType = good;
  wrongType[12] = '\x04';
  for (const QByteArray& broken : {good.left(21), entriesPastTheEnd, ifdPastTheEnd, outOfRange, wrongType,
                                   QByteArray("Exif\0\0", 6), QByteArray()})
    EXPECT_EQ(Orientation::fromExif(broken), 1) << broken.toHex().toStdString();
}
