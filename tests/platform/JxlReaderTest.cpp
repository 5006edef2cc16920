// JPEG XL files written by cjxl (and, for orientation, by libjxl's encoder,
// which cjxl 0.7 gives no option for), read by JxlReader. Lossless files are
// compared with their source pictures, exactly; lossy ones with what djxl
// decodes of the same file, within a level.

#include <gtest/gtest.h>
#include <jxl/encode.h>
#include <lcms2.h>

#include <QTemporaryDir>

#include "FormatTestSupport.h"
#include "FormatToolsSupport.h"
#include "HostileOpen.h"
#include "PictTestSupport.h"
#include "platform/PictureFiles.h"
#include "platform/formats/JxlReader.h"

namespace {

using FormatTools::Sample16;

class JxlReaderTest : public ::testing::Test {
 protected:
  QString file(const QString& name) const { return dir_.filePath(name); }
  // A 64 x 48 photo-like PNG (a gradient with noise), 8 or 16 bits, with
  // a falling alpha when seeThrough, grey when grey; sRGB (without the
  // gamma 1/2.2 that ImageMagick states, which cjxl would keep).
  QString source(int depth, bool seeThrough, bool grey = false) {
    const QString png = file(QStringLiteral("source%1-%2-%3.png").arg(depth).arg(seeThrough).arg(grey));
    QStringList arguments{"-size", "64x48", "gradient:#e04010-#2050c0", "-attenuate", "0.4", "+noise", "Gaussian"};
    if (grey) arguments << "-colorspace" << "Gray";
    if (seeThrough)
      arguments << "(" << "-size" << "64x48" << "gradient:white-black" << ")" << "-alpha" << "off" << "-compose"
                << "copy-opacity" << "-composite";
    arguments << "-define" << "png:exclude-chunk=gAMA,cHRM" << "-depth" << QString::number(depth) << png;
    QString log;
    EXPECT_TRUE(PictTest::runConvert(arguments, &log)) << log.toStdString();
    return png;
  }
  QString cjxl(const QString& input, const QString& output, const QStringList& options = {}) {
    QString log;
    EXPECT_TRUE(FormatTools::run("cjxl", QStringList{input, output} + options, &log)) << log.toStdString();
    return output;
  }
  QImage djxl(const QString& path, const QStringList& options = {}) {
    const QString png = path + ".reference.png";
    QString log;
    EXPECT_TRUE(FormatTools::run("djxl", QStringList{path, png} + options, &log)) << log.toStdString();
    return FormatTools::asRgba64(png);
  }
  PictureFormats::Decoded read(const QByteArray& bytes, const std::string& what) {
    EXPECT_TRUE(JxlReader::recognises(bytes)) << what;
    QString reason;
    PictureFormats::Decoded decoded = JxlReader::read(bytes, &reason);
    EXPECT_FALSE(decoded.picture.isNull()) << what << ": " << reason.toStdString();
    EXPECT_EQ(decoded.orientation, 1) << what;
    return decoded;
  }
  PictureFormats::Decoded read(const QString& path) { return read(FormatTools::fileBytes(path), path.toStdString()); }

  QTemporaryDir dir_;
};

// 16-bit samples (an 8-bit file's as v * 257) on white, to 8 bits.
Picture onWhite(const QImage& image) {
  return FormatTools::referencePicture(image, [](Sample16 s) {
    return FormatTools::rgb(FormatTools::onWhite(s.red, s.alpha, 65535), FormatTools::onWhite(s.green, s.alpha, 65535),
                            FormatTools::onWhite(s.blue, s.alpha, 65535));
  });
}

TEST_F(JxlReaderTest, LosslessFilesGiveTheirSourceExactly) {
  const struct {
    int depth;
    bool seeThrough, grey;
  } cases[] = {{8, false, false}, {8, true, false}, {16, false, false}, {16, true, false}, {8, false, true}};
  for (const auto& c : cases) {
    const QString png = source(c.depth, c.seeThrough, c.grey);
    const QString jxl = cjxl(png, png + ".jxl", {"-d", "0"});
    QImage expected = FormatTools::asRgba64(png);
    // cjxl 0.7 keeps 8 bits of a 16-bit alpha (jxlinfo says so).
    for (int y = 0; y < expected.height() && c.depth == 16; ++y)
      for (int x = 0; x < expected.width(); ++x) {
        QRgba64& pixel = reinterpret_cast<QRgba64*>(expected.scanLine(y))[x];
        pixel.setAlpha(quint16(FormatTools::eightBits(pixel.alpha(), 65535) * 257));
      }
    EXPECT_EQ(PictTest::firstDifference(read(jxl).picture, onWhite(expected)), "")
        << c.depth << " bits, alpha " << c.seeThrough << ", grey " << c.grey;
  }
}

TEST_F(JxlReaderTest, LossyFilesMatchDjxl) {
  for (bool seeThrough : {false, true}) {
    const QString jxl = cjxl(source(8, seeThrough), file(QStringLiteral("lossy%1.jxl").arg(seeThrough)));
    const PictureFormats::Decoded decoded = read(jxl);
    EXPECT_TRUE(decoded.colour.isEmpty());
    EXPECT_LE(FormatTools::largestDifference(decoded.picture, onWhite(djxl(jxl))), 1) << "alpha " << seeThrough;
  }
}

// Closes libjxl's encoder's input and returns all it writes (empty when it
// fails); the encoder is destroyed.
QByteArray closedAndWritten(JxlEncoder* encoder) {
  JxlEncoderCloseInput(encoder);
  QByteArray out;
  JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
  while (status == JXL_ENC_NEED_MORE_OUTPUT) {
    const qsizetype done = out.size();
    out.resize(done + (1 << 20));
    uint8_t* next = reinterpret_cast<uint8_t*>(out.data() + done);
    size_t available = 1 << 20;
    status = JxlEncoderProcessOutput(encoder, &next, &available);
    out.resize(out.size() - qsizetype(available));
  }
  JxlEncoderDestroy(encoder);
  return status == JXL_ENC_SUCCESS ? out : QByteArray();
}

// A lossless JPEG XL of `picture` (opaque, 8 bits) whose orientation field
// says `orientation`, written by libjxl's encoder at its quickest effort.
QByteArray encodedWithOrientation(const Picture& picture, int orientation) {
  JxlEncoder* encoder = JxlEncoderCreate(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = quint32(picture.Width());
  info.ysize = quint32(picture.Height());
  info.bits_per_sample = 8;
  info.uses_original_profile = JXL_TRUE;
  info.orientation = JxlOrientation(orientation);
  JxlEncoderSetBasicInfo(encoder, &info);
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
  JxlEncoderSetColorEncoding(encoder, &srgb);
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
  JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1);
  QByteArray samples(qsizetype(picture.Width()) * picture.Height() * 3, Qt::Uninitialized);
  char* sample = samples.data();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const quint32 p = picture.constRow(y)[x];
      *sample++ = char(p >> 16);
      *sample++ = char(p >> 8);
      *sample++ = char(p);
    }
  const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  JxlEncoderAddImageFrame(settings, &format, samples.constData(), std::size_t(samples.size()));
  return closedAndWritten(encoder);
}

TEST_F(JxlReaderTest, StandsAsItsOrientationSays) {
  const Picture stored = PictTest::variedPicture(40, 24);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Where stored pixel (x, y) lands in the standing picture, by hand.
    const bool sideways = orientation >= 5;
    const int width = sideways ? stored.Height() : stored.Width(), height = sideways ? stored.Width() : stored.Height();
    Picture expected(width, height);
    for (int y = 0; y < stored.Height(); ++y)
      for (int x = 0; x < stored.Width(); ++x) {
        const int right = stored.Width() - 1 - x, bottom = stored.Height() - 1 - y;
        const QPoint to[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom},
                             {y, x}, {bottom, x}, {bottom, right}, {y, right}};
        expected.row(to[orientation - 1].y())[to[orientation - 1].x()] = stored.constRow(y)[x];
      }
    const QByteArray bytes = encodedWithOrientation(stored, orientation);
    ASSERT_FALSE(bytes.isEmpty());
    // The reader gives the picture as stored and leaves the turn to Open.
    QString reason, error;
    const PictureFormats::Decoded decoded = JxlReader::read(bytes, &reason);
    EXPECT_EQ(decoded.orientation, orientation);
    EXPECT_EQ(PictTest::firstDifference(decoded.picture, stored), "") << "orientation " << orientation;
    EXPECT_EQ(PictTest::firstDifference(PictureFiles::fromBytes(bytes, "turned.jxl", &error, &reason), expected), "")
        << "orientation " << orientation << ": " << reason.toStdString();
  }
}

// The primaries of a matrix-shaper profile: the red, green and blue
// colorants (D50-adapted XYZ) as Little CMS reads them.
std::array<double, 9> colorants(const QByteArray& icc) {
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
  std::array<double, 9> values{};
  if (!profile) return values;
  int i = 0;
  for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
    if (xyz) {
      values[i] = xyz->X;
      values[i + 1] = xyz->Y;
      values[i + 2] = xyz->Z;
    }
    i += 3;
  }
  cmsCloseProfile(profile);
  return values;
}

TEST_F(JxlReaderTest, ColourComesAsSrgbOrWithTheProfileOfItsSamples) {
  const QString png = source(8, false);
  const QByteArray p3 = FormatTest::displayP3Profile();
  {
    QFile out(file("p3.icc"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(p3) == p3.size());
  }
  QString log;
  ASSERT_TRUE(PictTest::runConvert({png, "-profile", file("p3.icc"), file("p3.png")}, &log)) << log.toStdString();

  // Lossless: the samples as stored, with the profile that describes them.
  const PictureFormats::Decoded lossless = read(cjxl(file("p3.png"), file("p3-lossless.jxl"), {"-d", "0"}));
  ASSERT_FALSE(lossless.colour.icc.isEmpty());
  const auto expected = colorants(p3), got = colorants(lossless.colour.icc);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], expected[i], 0.002) << i;
  EXPECT_EQ(PictTest::firstDifference(lossless.picture, onWhite(FormatTools::asRgba64(file("p3.png")))), "");

  // Lossy (XYB): libjxl gives sRGB itself, as djxl does when asked.
  const QString lossyPath = cjxl(file("p3.png"), file("p3-lossy.jxl"));
  const PictureFormats::Decoded lossy = read(lossyPath);
  EXPECT_TRUE(lossy.colour.isEmpty());
  EXPECT_LE(FormatTools::largestDifference(lossy.picture, onWhite(djxl(lossyPath, {"--color_space=RGB_D65_SRG_Rel_SRG"}))),
            1);

  // sRGB, lossless: nothing left for the colour step; gamma 1/2.2 (as
  // ImageMagick states it in a PNG): a profile that says so.
  EXPECT_TRUE(read(cjxl(png, file("srgb.jxl"), {"-d", "0"})).colour.isEmpty());
  ASSERT_TRUE(PictTest::runConvert({png, file("gamma.png")}, &log)) << log.toStdString();
  EXPECT_FALSE(read(cjxl(file("gamma.png"), file("gamma.jxl"), {"-d", "0"})).colour.icc.isEmpty());
}

TEST_F(JxlReaderTest, AnAnimationGivesItsFirstFrame) {
  QString log;
  ASSERT_TRUE(PictTest::runConvert({"-size", "24x16", "xc:#c03020", file("one.png")}, &log)) << log.toStdString();
  ASSERT_TRUE(PictTest::runConvert({"-size", "24x16", "xc:#2040e0", file("two.png")}, &log)) << log.toStdString();
  ASSERT_TRUE(PictTest::runConvert({"-delay", "10", file("one.png"), file("two.png"), file("both.gif")}, &log))
      << log.toStdString();
  const Picture first = read(cjxl(file("both.gif"), file("both.jxl"), {"-d", "0"})).picture;
  Picture expected(24, 16);
  expected.fill(0xffc03020);
  EXPECT_EQ(PictTest::firstDifference(first, expected), "");
}

// A codestream that claims width x height: its size header, then image
// metadata "all default" (8-bit sRGB), and nothing after.
QByteArray claimOf(quint32 width, quint32 height) {
  QByteArray bytes("\xff\x0a", 2);
  std::vector<int> bits;  // first written, lowest bit of the first byte
  auto put = [&](quint64 value, int n) {
    for (int i = 0; i < n; ++i) bits.push_back(int(value >> i & 1));
  };
  // A side as JPEG XL's U32 codes it: selector 3, then side - 1 in 30 bits.
  auto side = [&](quint32 value) {
    put(3, 2);
    put(value - 1, 30);
  };
  put(0, 1);  // not small
  side(height);
  put(0, 3);  // no ratio: the width follows
  side(width);
  put(1, 1);  // image metadata all default
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    int byte = 0;
    for (std::size_t b = 0; b < 8 && i + b < bits.size(); ++b) byte |= bits[i + b] << b;
    bytes += char(byte);
  }
  return bytes + QByteArray(32, '\0');
}

TEST_F(JxlReaderTest, RefusesSizesBeyondTheOpenLimitAtOnce) {
  const struct {
    const char* name;
    QByteArray bytes;
    std::string reason;
  } cases[] = {
      {"100000 x 100000", claimOf(100000, 100000), "The picture's size (100000 x 100000) is more than the program opens."},
      {"5001 x 5000", claimOf(5001, 5000), "The picture's size (5001 x 5000) is more than the program opens."},
      {"30001 x 10", claimOf(30001, 10), "The picture's size (30001 x 10) is more than the program opens."},
      {"cut short", FormatTools::fileBytes(cjxl(source(8, false), file("whole.jxl"))).left(100),
       "The picture file is broken."},
  };
  for (const auto& c : cases) {
    QString reason;
    EXPECT_TRUE(JxlReader::recognises(c.bytes)) << c.name;
    EXPECT_TRUE(JxlReader::read(c.bytes, &reason).picture.isNull()) << c.name;
    EXPECT_EQ(reason.toStdString(), c.reason) << c.name;
  }
  for (const QByteArray& other : {QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("\xff\xd8\xff\xe0", 4), QByteArray()})
    EXPECT_FALSE(JxlReader::recognises(other)) << other.toHex().toStdString();
}

// libjxl 0.7 hands rows over as it finishes them only as 8-bit samples into
// a buffer or as floats to a callback, and only for a picture it need not
// turn; otherwise it keeps whole frames besides (300 to 600 MB for 5000 x
// 5000). What it keeps in any case grows with the picture too: VarDCT's
// loop filters keep rows across its groups, some 3 bytes a pixel (75 MB
// here). A 16-bit file and a turned one take no more than an 8-bit one;
// a turned picture is turned by Open into a second picture. The
// address-space limit leaves room for the whole frames: under a tighter
// one libjxl 0.7 ends the process (a trap) instead of failing the decode.
TEST_F(JxlReaderTest, ALargePictureTakesItsOwnMemoryAndLibjxlsRows) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  QString log;
  for (int depth : {8, 16})
    ASSERT_TRUE(PictTest::runConvert({"-size", "5000x5000", "gradient:#e04010-#2050c0", "-depth", QString::number(depth),
                                      file(QStringLiteral("large%1.png").arg(depth))},
                                     &log))
        << log.toStdString();
  Picture gradient(5000, 5000);
  for (int y = 0; y < gradient.Height(); ++y)
    for (int x = 0; x < gradient.Width(); ++x) gradient.row(y)[x] = 0xff000000u | quint32(x * 255 / 4999) << 16 | quint32(y * 255 / 4999);
  const qint64 pictureBytes = qint64(5000) * 5000 * 4, rowsBytes = qint64(5000) * 5000 * 3,
               framesBytes = qint64(5000) * 5000 * 24;
  const struct {
    const char* name;
    QByteArray bytes;
    int pictures;  // the picture's own memory, and its turned copy
  } cases[] = {
      {"8 bits", FormatTools::fileBytes(cjxl(file("large8.png"), file("large8.jxl"), {"-e", "1"})), 1},
      {"16 bits", FormatTools::fileBytes(cjxl(file("large16.png"), file("large16.jxl"), {"-e", "1"})), 1},
      {"turned (orientation 6)", encodedWithOrientation(gradient, 6), 2},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
    const HostileOpen::Outcome outcome =
        HostileOpen::open(c.bytes, "large.jxl", c.pictures * pictureBytes + framesBytes + HostileOpen::kRoomBytes);
    EXPECT_TRUE(outcome.finished) << c.name << ": " << outcome.failure.toStdString();
    EXPECT_TRUE(outcome.opened) << c.name << ": " << outcome.reason.toStdString();
    EXPECT_EQ(outcome.size, QSize(5000, 5000)) << c.name;
    EXPECT_LE(outcome.peakBytes, c.pictures * pictureBytes + rowsBytes + HostileOpen::kRoomBytes) << c.name;
    RecordProperty(QStringLiteral("peak_resident_mb %1").arg(c.name).toStdString(), int(outcome.peakBytes >> 20));
  }
}

// Through Open: a lossless Display P3 file arrives in sRGB as ImageMagick
// converts its source with the same profile.
TEST_F(JxlReaderTest, OpenGivesALosslessDisplayP3FileInSrgb) {
  const QString p3Icc = FormatTest::writeFile(dir_.path(), "p3.icc", FormatTest::displayP3Profile());
  const QString srgbIcc = FormatTest::writeFile(dir_.path(), "srgb.icc", FormatTest::srgbProfile());
  QString log;
  ASSERT_TRUE(PictTest::runConvert({source(8, false), "-profile", p3Icc, file("p3.png")}, &log)) << log.toStdString();
  const QString jxl = cjxl(file("p3.png"), file("p3.jxl"), {"-d", "0"});
  const Picture reference = FormatTest::imageMagickReference(
      file("p3.png"), {"-intent", "Relative", "-black-point-compensation", "-profile", srgbIcc});
  ASSERT_FALSE(reference.isNull());
  QString error, reason;
  const Picture opened = PictureFiles::open(jxl, &error, &reason);
  ASSERT_FALSE(opened.isNull()) << reason.toStdString();
  EXPECT_EQ(FormatTest::firstDifferenceBeyond(opened, reference, 2), "");
  EXPECT_GT(FormatTest::largestDifference(opened, FormatTest::imageMagickReference(file("p3.png"))), 6);
}

// A lossless JPEG XL written by libjxl's encoder, of 8 x 8 frames: `frames`
// frames of `duration` ticks (an animation when that is not 0; otherwise a
// still, its frames layers), with an ICC profile of iccBytes when given
// (sRGB's, a private tag filling it up). On a larger canvas (canvas x
// canvas pixels) each frame is cropped to 8 x 8 at its corner; when
// shownAfterLayers, all frames but the last take no time, so that they are
// shown together with it.
QByteArray encodedSmall(int frames, int duration, qsizetype iccBytes = 0, int canvas = 8, bool shownAfterLayers = false) {
  JxlEncoder* encoder = JxlEncoderCreate(nullptr);
  JxlEncoderUseContainer(encoder, JXL_TRUE);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = info.ysize = quint32(canvas);
  info.bits_per_sample = 8;
  info.uses_original_profile = JXL_TRUE;
  info.have_animation = duration > 0;
  info.animation.tps_numerator = 100;
  info.animation.tps_denominator = 1;
  JxlEncoderSetBasicInfo(encoder, &info);
  if (iccBytes > 0) {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const QByteArray filler(iccBytes, '\0');
    cmsWriteRawTag(profile, cmsTagSignature(0x76787470), filler.constData(), cmsUInt32Number(filler.size()));
    const QByteArray icc = FormatTest::savedProfile(profile);
    JxlEncoderSetICCProfile(encoder, reinterpret_cast<const uint8_t*>(icc.constData()), std::size_t(icc.size()));
  } else {
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    JxlEncoderSetColorEncoding(encoder, &srgb);
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
  JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1);
  const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  for (int frame = 0; frame < frames; ++frame) {
    JxlFrameHeader header;
    JxlEncoderInitFrameHeader(&header);
    header.duration = quint32(shownAfterLayers && frame < frames - 1 ? 0 : duration);
    if (canvas > 8) {
      header.layer_info.have_crop = JXL_TRUE;
      header.layer_info.xsize = header.layer_info.ysize = 8;
    }
    JxlEncoderSetFrameHeader(settings, &header);
    const QByteArray samples(8 * 8 * 3, char(frame * 7));
    JxlEncoderAddImageFrame(settings, &format, samples.constData(), std::size_t(samples.size()));
  }
  return closedAndWritten(encoder);
}

// Hostile files through Open in a child process under an address-space
// limit: refused, or opened at their first frame, within a second of CPU
// and the memory bound.
TEST_F(JxlReaderTest, HostileFilesAreRefusedOrOpenedWithinBounds) {
  if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  HostileOpen::expectRefused(claimOf(1000000, 1000000), "claims-1000000.jxl");
  HostileOpen::expectRefused(claimOf(1, 1000000000), "claims-1-by-1000000000.jxl");
  const QByteArray frames = encodedSmall(10000, 1);
  ASSERT_FALSE(frames.isEmpty());
  HostileOpen::expectOpens(frames, "ten-thousand-frames.jxl", QSize(8, 8));
  // A profile of 8 MB, most of it one tag of zeros, codes to little; libjxl
  // 0.7 takes it for a broken stream as it decodes it.
  const QByteArray largeProfile = encodedSmall(1, 0, qsizetype(8) << 20);
  ASSERT_FALSE(largeProfile.isEmpty());
  EXPECT_LT(largeProfile.size(), 1 << 20);
  HostileOpen::expectRefused(largeProfile, "large-profile.jxl");
}

// libjxl blends every layer before the first frame shown onto a canvas of
// the picture's size: small layers on a large canvas, or many of them,
// would take seconds of CPU (and, on the large canvas, libjxl's frame
// memory) before Open answers. They are counted first, from the frames'
// headers; a file within the bounds opens. In a child process under the
// address-space limit, where it can run, as well as here.
TEST_F(JxlReaderTest, LayersBeyondTheBoundsAreRefusedBeforeTheyAreBlended) {
  const std::string tooMany = "The picture is made of more than 256 layers, which the program does not open.";
  const std::string tooLarge = "The picture's layers are larger than the program opens.";
  const struct {
    const char* name;
    int layers, canvas;
    bool animation;
    std::string reason;  // empty: opens
  } cases[] = {
      {"256-layers.jxl", 256, 64, false, ""},
      // On 864 x 864 the layers' canvases stay within the other bound;
      // blending them all would take some 8 s of CPU.
      {"257-layers.jxl", 257, 864, false, tooMany},
      {"257-frames-shown-as-one.jxl", 257, 864, true, tooMany},
      // 13 layers on 4000 x 4000: their canvases alone are 8 times the open
      // limit, and a little (12 would pass).
      {"13-layers-on-4000.jxl", 13, 4000, false, tooLarge},
  };
  const QString cannotRun = HostileOpen::cannotRun();
  for (const auto& c : cases) {
    const QByteArray bytes = encodedSmall(c.layers, c.animation ? 10 : 0, 0, c.canvas, c.animation);
    ASSERT_FALSE(bytes.isEmpty()) << c.name;
    QString reason;
    const Picture picture = JxlReader::read(bytes, &reason).picture;
    EXPECT_EQ(reason.toStdString(), c.reason) << c.name;
    EXPECT_EQ(picture.isNull(), !c.reason.empty()) << c.name;
    if (!cannotRun.isEmpty()) continue;
    if (c.reason.empty())
      HostileOpen::expectOpens(bytes, c.name, QSize(c.canvas, c.canvas));
    else
      HostileOpen::expectRefused(bytes, c.name);
  }
  if (!cannotRun.isEmpty()) GTEST_SKIP() << "in a child: " << cannotRun.toStdString();
}

}  // namespace

namespace {

TEST_F(JxlReaderTest, OpenReadsJpegXlFilesWhateverTheirNames) {
  const QString png = source(8, false);
  QString error, reason;
  const Picture opened =
      PictureFiles::fromBytes(FormatTools::fileBytes(cjxl(png, file("a.jxl"), {"-d", "0"})), "named.jpg", &error, &reason);
  EXPECT_EQ(PictTest::firstDifference(opened, onWhite(FormatTools::asRgba64(png))), "") << reason.toStdString();
}

}  // namespace
