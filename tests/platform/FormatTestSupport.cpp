/*
 * Runs outside programs through QProcess, compares pictures channel by channel, and builds ICC
 * profiles in memory with Little CMS. The reference decoder turns a program's raw 16-bit output
 * into a Picture, which the two comparison functions can then set against a reader's result. The
 * profile makers all end in savedProfile, which serialises the profile and closes it, so a handle
 * must not be used after that call. Curves passed to rgbProfile are likewise consumed there.
 */
#include "FormatTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <lcms2.h>

namespace FormatTest {

bool run(const QString& program, const QStringList& arguments, QString* output, const QByteArray& input) {
  QProcess process;
  process.start(program, arguments);
  if (!input.isEmpty()) process.write(input);
  // Closing standard input lets a program that reads it to the end see that end; without this it
  // could wait until the timeout.
  process.closeWriteChannel();
  // The limit is in milliseconds, so two minutes. A program that could not be started also ends up
  // here as false.
  const bool finished = process.waitForFinished(120000);
  if (output) *output = QString::fromLocal8Bit(process.readAllStandardError());
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool runPil(const QString& script, const QStringList& arguments, QString* output) {
  return run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments, output);
}

Picture imageMagickReference(const QString& file, const QStringList& options) {
  QProcess process;
  // "[0]" takes the first image of a file that holds several. The caller's options follow the
  // input, so they act on the decoded picture before it is written. Standard output then carries a
  // text line with the size, followed directly by big-endian RGBA samples.
  process.start(QStringLiteral("convert"), QStringList{file + QStringLiteral("[0]")} + options +
                                               QStringList{QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-endian"), QStringLiteral("MSB"),
                                                           QStringLiteral("-format"), QStringLiteral("%w %h\n"),
                                                           QStringLiteral("-write"), QStringLiteral("info:-"),
                                                           QStringLiteral("rgba:-")});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
  const QByteArray out = process.readAllStandardOutput();
  // Only the first newline separates text from samples: the samples are binary and may hold the
  // same byte value.
  const qsizetype lineEnd = out.indexOf('\n');
  const QList<QByteArray> size = out.left(lineEnd).split(' ');
  const int width = size.value(0).toInt(), height = size.value(1).toInt();
  const QByteArray samples = out.mid(lineEnd + 1);
  // Four channels of two bytes make 8 bytes a pixel. A size that did not parse became 0 above and
  // is refused here, and the exact length check keeps the loop below inside the buffer.
  if (width <= 0 || height <= 0 || samples.size() != qsizetype(width) * height * 8) return {};
  Picture picture(width, height);
  const auto* data = reinterpret_cast<const uchar*>(samples.constData());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uchar* pixel = data + (qsizetype(y) * width + x) * 8;
      auto sample = [&](int i) { return double(pixel[2 * i] << 8 | pixel[2 * i + 1]); };
      const double alpha = sample(3);
      auto channel = [&](int i) {
        // Blending happens at 16 bits and rounding to 8 bits comes once, at the end. Black with
        // alpha 32768 gives 32767 on white, then 127.498, which rounds to 127.
        const double onWhite = (sample(i) * alpha + 65535.0 * (65535.0 - alpha)) / 65535.0;
        return quint32(std::floor(onWhite * 255.0 / 65535.0 + 0.5));
      };
      picture.row(y)[x] = 0xff000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
  return picture;
}

int largestDifference(const Picture& a, const Picture& b) {
  // -1 lies below every tolerance, so a caller that tests only an upper bound must also rule out a
  // negative result.
  if (a.isNull() || b.isNull() || a.size() != b.size()) return -1;
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int(a.constRow(y)[x] >> shift & 0xff) - int(b.constRow(y)[x] >> shift & 0xff)));
  return largest;
}

// Scans row by row and stops at the first channel whose difference exceeds the tolerance; a
// difference equal to it passes. The message shows both whole colours as six hex digits, not just
// the channel that failed.
std::string firstDifferenceBeyond(const Picture& a, const Picture& b, int tolerance) {
  if (a.isNull() || b.isNull()) return "null picture";
  if (a.size() != b.size())
    return QStringLiteral("size %1x%2 vs %3x%4").arg(a.Width()).arg(a.Height()).arg(b.Width()).arg(b.Height()).toStdString();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift : {0, 8, 16})
        if (std::abs(int(a.constRow(y)[x] >> shift & 0xff) - int(b.constRow(y)[x] >> shift & 0xff)) > tolerance)
          return QStringLiteral("pixel (%1,%2): %3 vs %4")
              .arg(x)
              .arg(y)
              .arg(a.constRow(y)[x] & 0xffffff, 6, 16, QChar('0'))
              .arg(b.constRow(y)[x] & 0xffffff, 6, 16, QChar('0'))
              .toStdString();
  return "";
}

Picture photoLike(int width, int height) {
  // The pixels may start unfilled because the loops below write each of them.
  Picture picture = Picture::unfilled(width, height);
  for (int y = 0; y < height; ++y) {
    quint32* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      // The sine swings 127.5 either way around 127.5, which keeps the value within 0 to 255.
      const int red = int(127.5 + 127.5 * std::sin(6.1 * u + 2.3 * v));
      const int green = int(127.5 + 127.5 * std::sin(4.3 * v - 1.7 * u + 1));
      // Blocks of 37 x 29 pixels give the hard edges: every third one along a row or column is a
      // flat 230, the rest follow a smooth ramp. At (0,0) blue is 230; at (37,0) the block sum is
      // 1 and blue is 0.
      const int blue = (x / 37 + y / 29) % 3 == 0 ? 230 : int(255 * u * v);
      row[x] = 0xff000000u | quint32(red) << 16 | quint32(green) << 8 | quint32(blue);
    }
  }
  return picture;
}

QByteArray savedProfile(void* profile) {
  cmsUInt32Number size = 0;
  // With no buffer, Little CMS only reports the size needed; the second call fills the bytes.
  cmsSaveProfileToMem(profile, nullptr, &size);
  QByteArray bytes(qsizetype(size), '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

namespace {

QByteArray rgbProfile(cmsCIExyYTRIPLE primaries, cmsToneCurve* curve, const char* description) {
  const cmsCIExyY d65{0.3127, 0.3290, 1};
  // One curve serves all three channels, so it is freed once, below.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", description);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
  // cmsWriteTag stored its own copy, so the text can go before the profile is saved.
  cmsMLUfree(text);
  cmsFreeToneCurve(curve);
  return savedProfile(profile);
}

cmsToneCurve* srgbCurve() {
  // In order: exponent, a, b, c, d. From d upwards the result is (a*x + b)^2.4, below it c*x. An
  // input of 0.5 gives about 0.214.
  const double parameters[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// The CMYK profile's tables: naive inks to and from sRGB, sRGB to and from
// Lab through Little CMS's own sRGB.
struct CmykTables {
  // Both must outlive the table sampling in cmykProfile, which creates and deletes them.
  cmsHTRANSFORM toLab, fromLab;
};

// Little CMS calls this once for each grid node, with inks from 0 to 65535. Returning TRUE lets
// the sampling go on.
int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* tables = static_cast<const CmykTables*>(cargo);
  double rgb[3], lab[3];
  const double black = in[3] / 65535.0;
  // Full cyan alone gives (0, 1, 1); full black gives 0 in each channel whatever the other inks.
  for (int i = 0; i < 3; ++i) rgb[i] = (1 - in[i] / 65535.0) * (1 - black);
  cmsDoTransform(tables->toLab, rgb, lab, 1);
  cmsCIELab value{lab[0], lab[1], lab[2]};
  // The profile is version 2, whose 16-bit tables encode Lab differently from version 4; labToCmyk
  // decodes by the same rule.
  cmsFloat2LabEncodedV2(out, &value);
  return TRUE;
}

int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* tables = static_cast<const CmykTables*>(cargo);
  cmsCIELab value;
  cmsLabEncoded2FloatV2(&value, in);
  double lab[3] = {value.L, value.a, value.b}, rgb[3];
  cmsDoTransform(tables->fromLab, lab, rgb, 1);
  // Many Lab grid nodes lie outside sRGB and come back below 0 or above 1; unclamped, they would
  // give ink amounts that do not fit 16 bits.
  for (double& channel : rgb) channel = std::clamp(channel, 0.0, 1.0);
  const double black = 1 - std::max({rgb[0], rgb[1], rgb[2]});
  // Black takes the share common to the three inks, and the rest is rescaled to undo cmykToLab's
  // product. For (0.5, 0.25, 0) black is 0.5 and the inks are 0, 0.5 and 1. Pure black would
  // divide by zero, so its colour inks are set to 0.
  for (int i = 0; i < 3; ++i)
    out[i] = black >= 1 ? 0 : cmsUInt16Number(std::lround((1 - rgb[i] - black) / (1 - black) * 65535));
  out[3] = cmsUInt16Number(std::lround(black * 65535));
  return TRUE;
}

}  // namespace

QByteArray srgbProfile() { return savedProfile(cmsCreate_sRGBProfile()); }

QByteArray displayP3Profile() {
  return rgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, srgbCurve(), "Display P3 (test)");
}

QByteArray adobeRgbProfile() {
  return rgbProfile({{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}}, cmsBuildGamma(nullptr, 563.0 / 256),
                    "Adobe RGB (1998) primaries (test)");
}

QByteArray gammaProfile(double gamma, bool displayP3Primaries) {
  const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  const cmsCIExyYTRIPLE srgb{{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};
  return rgbProfile(displayP3Primaries ? p3 : srgb, cmsBuildGamma(nullptr, gamma), "gamma (test)");
}

QByteArray greyGamma18Profile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  // The grey profile holds its own copy of the curve, so this one is released here.
  cmsFreeToneCurve(curve);
  return savedProfile(profile);
}

QByteArray cmykProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  CmykTables tables{
      cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0),
      cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0)};
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  // This precedes the tag writes because Little CMS chooses how a tag is stored by the profile's
  // version.
  cmsSetProfileVersion(profile, 2.1);  // lut16Type: the simplest table a CMYK profile can hold
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipeline* toPcs = cmsPipelineAlloc(nullptr, 4, 3);
  // 11 steps for each of four inks make 14641 nodes; the other direction has 33 for each of three
  // Lab axes, 35937 nodes. Colours between nodes are interpolated.
  cmsStage* toPcsTable = cmsStageAllocCLut16bit(nullptr, 11, 4, 3, nullptr);
  cmsStageSampleCLut16bit(toPcsTable, cmykToLab, &tables, 0);
  // The pipeline owns the stage from here on, so only the pipelines are freed below.
  cmsPipelineInsertStage(toPcs, cmsAT_END, toPcsTable);
  cmsPipeline* fromPcs = cmsPipelineAlloc(nullptr, 3, 4);
  cmsStage* fromPcsTable = cmsStageAllocCLut16bit(nullptr, 33, 3, 4, nullptr);
  cmsStageSampleCLut16bit(fromPcsTable, labToCmyk, &tables, 0);
  cmsPipelineInsertStage(fromPcs, cmsAT_END, fromPcsTable);
  // The same table serves every rendering intent, so choosing another intent does not select
  // different ink values.
  for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag}) cmsWriteTag(profile, tag, toPcs);
  for (cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag}) cmsWriteTag(profile, tag, fromPcs);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", "Naive CMYK (test)");
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  cmsPipelineFree(toPcs);
  cmsPipelineFree(fromPcs);
  cmsDeleteTransform(tables.toLab);
  cmsDeleteTransform(tables.fromLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return savedProfile(profile);
}

// An existing file of that name is replaced. The file closes as the function returns, so an
// outside program can be given the path at once.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

}  // namespace FormatTest
