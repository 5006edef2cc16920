#include "platform/formats/ColourToSrgb.h"

#include <QSysInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <lcms2.h>
#include <mutex>
#include <vector>

#include "platform/formats/Bands.h"
#include "platform/formats/MatrixShaperVector.h"

namespace ColourToSrgb {
namespace {

// 0xAARRGGBB words as bytes in memory.
const cmsUInt32Number kPixelType = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TYPE_BGRA_8 : TYPE_ARGB_8;
// No one-pixel cache, so that one transform serves every band at once.
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// What converting from one colour space takes: nothing (the space is sRGB
// or cannot be used), an lcms transform of RGB pixels, or for grey a table
// of the 256 greys' sRGB colours.
struct Conversion {
  cmsHTRANSFORM transform = nullptr;
  bool grey = false;
  std::array<quint32, 256> greyColours{};
  // A matrix-shaper profile (every camera's, phone's and CICP's space) is
  // converted here without lcms's general pipeline, in integers: see
  // prepareMatrixShaper.
  bool matrixShaper = false;
  std::array<std::array<quint64, 256>, 3> contributions{};
  std::vector<uchar> encode;
  // The same sixteen pixels at a time, where the processor can.
  std::unique_ptr<MatrixShaperVector> vector;
  ~Conversion() {
    if (transform) cmsDeleteTransform(transform);
  }
  bool doesNothing() const { return !transform && !grey && !matrixShaper; }
};

cmsHPROFILE srgb() {
  static const Profile profile(cmsCreate_sRGBProfile());
  return profile.get();
}

// H.273 colour primaries: red, green, blue and white as CIE xy.
bool primariesOf(int code, cmsCIExyYTRIPLE* primaries, cmsCIExyY* white) {
  struct Known {
    int code;
    double rx, ry, gx, gy, bx, by, wx, wy;
  };
  static constexpr Known kKnown[] = {
      {1, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290},   // BT.709, sRGB
      {2, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290},   // unspecified: as BT.709
      {5, 0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 0.3127, 0.3290},   // BT.601 625 lines
      {6, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290},   // BT.601 525 lines
      {7, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290},   // SMPTE 240M
      {9, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290},   // BT.2020
      {11, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351},    // DCI-P3
      {12, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290},  // Display P3
  };
  for (const Known& known : kKnown) {
    if (known.code != code) continue;
    *primaries = {{known.rx, known.ry, 1}, {known.gx, known.gy, 1}, {known.bx, known.by, 1}};
    *white = {known.wx, known.wy, 1};
    return true;
  }
  return false;
}

Curve srgbCurve() {
  const double parameters[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return Curve(cmsBuildParametricToneCurve(nullptr, 4, parameters));
}

// H.273 transfer characteristics. The BT.709 family (1, 6, 14, 15) is shown
// with sRGB's curve, as a display shows such pictures; PQ and HLG need tone
// mapping the program does not do, so they are not converted at all.
Curve transferOf(int code) {
  switch (code) {
    case 1: case 2: case 6: case 13: case 14: case 15:
      return srgbCurve();
    case 4:
      return Curve(cmsBuildGamma(nullptr, 2.2));
    case 5:
      return Curve(cmsBuildGamma(nullptr, 2.8));
    case 8:
      return Curve(cmsBuildGamma(nullptr, 1.0));
    default:
      return {};
  }
}

Profile rgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, const Curve& curve) {
  if (!curve) return {};
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  return Profile(cmsCreateRGBProfile(&white, &primaries, curves));
}

Profile profileOf(const PictureFormats::ColourInfo& colour) {
  if (!colour.icc.isEmpty()) return Profile(cmsOpenProfileFromMem(colour.icc.constData(), cmsUInt32Number(colour.icc.size())));
  cmsCIExyYTRIPLE primaries;
  cmsCIExyY white;
  if (colour.hasCicp) {
    if (!primariesOf(colour.colourPrimaries, &primaries, &white)) return {};
    return rgbProfile(white, primaries, transferOf(colour.transferCharacteristics));
  }
  if (colour.hasGamma) {
    if (!(colour.gamma > 0.01 && colour.gamma < 10)) return {};
    primariesOf(1, &primaries, &white);
    if (colour.hasChromaticities) {
      const double values[] = {colour.whiteX, colour.whiteY, colour.redX,  colour.redY,
                               colour.greenX, colour.greenY, colour.blueX, colour.blueY};
      for (const double value : values)
        if (!(value > 0 && value <= 1)) return {};
      primaries = {{colour.redX, colour.redY, 1}, {colour.greenX, colour.greenY, 1}, {colour.blueX, colour.blueY, 1}};
      white = {colour.whiteX, colour.whiteY, 1};
    }
    return rgbProfile(white, primaries, Curve(cmsBuildGamma(nullptr, 1 / colour.gamma)));
  }
  return {};
}

// True when transform leaves every colour of a coarse grid within one step
// of itself: a profile that is sRGB in all but name (most cameras' and
// ImageMagick's), which then costs nothing.
bool isNearlyIdentity(cmsHTRANSFORM transform) {
  std::vector<quint32> grid, converted;
  for (int red = 0; red <= 256; red += 32)
    for (int green = 0; green <= 256; green += 32)
      for (int blue = 0; blue <= 256; blue += 32)
        grid.push_back(0xff000000u | quint32(std::min(red, 255)) << 16 | quint32(std::min(green, 255)) << 8 |
                       quint32(std::min(blue, 255)));
  converted = grid;
  cmsDoTransform(transform, grid.data(), converted.data(), cmsUInt32Number(grid.size()));
  for (std::size_t i = 0; i < grid.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int(grid[i] >> shift & 0xff) - int(converted[i] >> shift & 0xff)) > 1) return false;
  return true;
}

// The colorants (D50 XYZ of full red, green, blue) of a matrix-shaper
// profile, as the columns of a matrix.
bool colorantsOf(cmsHPROFILE profile, double to[3][3]) {
  const cmsTagSignature tags[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
  for (int column = 0; column < 3; ++column) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
    if (!xyz) return false;
    to[0][column] = xyz->X;
    to[1][column] = xyz->Y;
    to[2][column] = xyz->Z;
  }
  return true;
}

bool inverted(const double m[3][3], double to[3][3]) {
  const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::abs(determinant) < 1e-9) return false;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const int r1 = (column + 1) % 3, r2 = (column + 2) % 3, c1 = (row + 1) % 3, c2 = (row + 2) % 3;
      to[row][column] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / determinant;
    }
  return true;
}

// Fills conversion's matrix-shaper tables from profile; false when it is
// not one (a table-based profile goes through lcms's own transform).
//
// Each output channel is sRGB's curve of a sum of three terms, matrix
// entry times an input channel's linear light. The terms are fixed point,
// `scale` to linear 1, and each input value's three terms (one for each
// output channel) sit in one 64-bit word as 16-bit lanes: a pixel's three
// output channels are then two additions of words from the three tables
// of 256 words. A negative entry's term gets -entry * scale added so that
// no lane goes below zero (or borrows from its neighbour), and every lane
// is made to carry the same offset, `bias`; the scale is the largest that
// keeps the sum of a lane's largest terms within 16 bits. One table of
// sRGB's curve, indexed by the lane (value bias + linear light * scale),
// then gives the 8-bit channel, clamped to 0 and 255 outside [0, 1].
bool prepareMatrixShaper(cmsHPROFILE profile, Conversion* conversion) {
  if (!cmsIsMatrixShaper(profile) || cmsGetColorSpace(profile) != cmsSigRgbData) return false;
  double source[3][3], srgbColorants[3][3], fromXyz[3][3];
  if (!colorantsOf(profile, source) || !colorantsOf(srgb(), srgbColorants) || !inverted(srgbColorants, fromXyz))
    return false;
  double linear[3][256];
  const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int channel = 0; channel < 3; ++channel) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[channel]));
    if (!curve) return false;
    for (int value = 0; value < 256; ++value)
      linear[channel][value] = std::clamp<double>(cmsEvalToneCurveFloat(curve, float(value / 255.0)), 0, 1);
  }
  double matrix[3][3];
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += fromXyz[row][k] * source[k][column];
      matrix[row][column] = sum;
    }
  // Coarser than 8192 steps to linear 1, sRGB's steep foot would put dark
  // colours more than a level off.
  for (qint64 scale = 32768; scale >= 8192; scale /= 2) {
    qint64 terms[3][3][256], offsets[3] = {}, highest = 0;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        const double entry = matrix[row][column];
        const qint64 offset = entry < 0 ? std::llround(-entry * double(scale)) : 0;
        offsets[row] += offset;
        for (int value = 0; value < 256; ++value)
          terms[row][column][value] = std::llround(entry * linear[column][value] * double(scale)) + offset;
      }
    const qint64 bias = *std::max_element(offsets, offsets + 3);
    for (int row = 0; row < 3; ++row) {
      qint64 largest = 0;
      for (int column = 0; column < 3; ++column) {
        qint64* term = terms[row][column];
        if (column == 0)
          for (int value = 0; value < 256; ++value) term[value] += bias - offsets[row];
        largest += *std::max_element(term, term + 256);
      }
      highest = std::max(highest, largest);
    }
    if (highest > 0xffff) continue;
    for (int column = 0; column < 3; ++column)
      for (int value = 0; value < 256; ++value)
        conversion->contributions[std::size_t(column)][std::size_t(value)] =
            quint64(terms[0][column][value]) << 32 | quint64(terms[1][column][value]) << 16 |
            quint64(terms[2][column][value]);
    conversion->encode.resize(std::size_t(highest) + 1);
    for (qint64 lane = 0; lane <= highest; ++lane) {
      const double light = std::clamp(double(lane - bias) / double(scale), 0.0, 1.0);
      const double encoded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
      conversion->encode[std::size_t(lane)] = uchar(std::lround(encoded * 255));
    }
    conversion->matrixShaper = true;
    const bool oneCurve = std::equal(linear[0], linear[0] + 256, linear[1]) &&
                          std::equal(linear[0], linear[0] + 256, linear[2]);
    if (oneCurve && MatrixShaperVector::available()) {
      conversion->vector = std::make_unique<MatrixShaperVector>();
      if (!conversion->vector->prepare(linear[0], matrix)) conversion->vector.reset();
    }
    return true;
  }
  return false;  // a matrix too far from sRGB's for 16 bits: lcms converts
}

// The channels' bytes in a 0xffRRGGBB word in memory.
constexpr int kRedByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 2 : 1;
constexpr int kGreenByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 2;
constexpr int kBlueByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 3;

// Byte by byte, the alpha byte left as it is: a quarter faster than taking
// the word apart and putting it together.
void convertMatrixShaperRow(const Conversion& conversion, quint32* row, int width) {
  const auto& [red, green, blue] = conversion.contributions;
  const uchar* encode = conversion.encode.data();
  auto* pixel = reinterpret_cast<uchar*>(row);
  for (int x = 0; x < width; ++x, pixel += 4) {
    const quint64 lanes = red[pixel[kRedByte]] + green[pixel[kGreenByte]] + blue[pixel[kBlueByte]];
    pixel[kRedByte] = encode[lanes >> 32];
    pixel[kGreenByte] = encode[lanes >> 16 & 0xffff];
    pixel[kBlueByte] = encode[lanes & 0xffff];
  }
}

std::shared_ptr<const Conversion> makeConversion(const PictureFormats::ColourInfo& colour) {
  auto conversion = std::make_shared<Conversion>();
  const Profile profile = profileOf(colour);
  if (!profile) return conversion;
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
  if (space == cmsSigGrayData) {
    const cmsHTRANSFORM transform = cmsCreateTransform(profile.get(), TYPE_GRAY_8, srgb(), TYPE_RGB_8,
                                                       INTENT_RELATIVE_COLORIMETRIC, kFlags);
    if (!transform) return conversion;
    std::array<uchar, 256> greys;
    std::array<uchar, 256 * 3> colours;
    for (int i = 0; i < 256; ++i) greys[std::size_t(i)] = uchar(i);
    cmsDoTransform(transform, greys.data(), colours.data(), 256);
    cmsDeleteTransform(transform);
    for (std::size_t i = 0; i < 256; ++i)
      conversion->greyColours[i] = 0xff000000u | quint32(colours[3 * i]) << 16 | quint32(colours[3 * i + 1]) << 8 |
                                   colours[3 * i + 2];
    conversion->grey = true;
    return conversion;
  }
  if (space != cmsSigRgbData) return conversion;  // a CMYK or Lab profile on RGB samples: unusable
  conversion->transform =
      cmsCreateTransform(profile.get(), kPixelType, srgb(), kPixelType, INTENT_RELATIVE_COLORIMETRIC, kFlags);
  if (conversion->transform && isNearlyIdentity(conversion->transform)) {
    cmsDeleteTransform(conversion->transform);
    conversion->transform = nullptr;
    return conversion;
  }
  if (conversion->transform && prepareMatrixShaper(profile.get(), conversion.get())) {
    cmsDeleteTransform(conversion->transform);
    conversion->transform = nullptr;
  }
  return conversion;
}

QByteArray keyOf(const PictureFormats::ColourInfo& colour) {
  if (!colour.icc.isEmpty()) return QByteArray("icc:") + colour.icc;
  if (colour.hasCicp) return QByteArray("cicp:") + QByteArray::number(colour.colourPrimaries) + ':' +
                             QByteArray::number(colour.transferCharacteristics);
  QByteArray key = "gamma:" + QByteArray::number(colour.gamma, 'g', 17);
  if (colour.hasChromaticities)
    for (const double value : {colour.whiteX, colour.whiteY, colour.redX, colour.redY, colour.greenX, colour.greenY,
                               colour.blueX, colour.blueY})
      key += ':' + QByteArray::number(value, 'g', 17);
  return key;
}

// The last few conversions made: a folder of photos from one camera or
// phone carries one profile, and making its transform takes milliseconds.
std::shared_ptr<const Conversion> conversionFor(const PictureFormats::ColourInfo& colour) {
  constexpr std::size_t kKept = 8;
  static std::mutex mutex;
  static std::vector<std::pair<QByteArray, std::shared_ptr<const Conversion>>> kept;
  const QByteArray key = keyOf(colour);
  {
    const std::lock_guard lock(mutex);
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != kept.end()) {
      std::rotate(kept.begin(), found, found + 1);
      return kept.front().second;
    }
  }
  std::shared_ptr<const Conversion> made = makeConversion(colour);
  const std::lock_guard lock(mutex);
  kept.insert(kept.begin(), {key, made});
  if (kept.size() > kKept) kept.pop_back();
  return made;
}

}  // namespace

void convert(Picture& picture, const PictureFormats::ColourInfo& colour) {
  if (picture.isNull() || colour.isEmpty()) return;
  const std::shared_ptr<const Conversion> conversion = conversionFor(colour);
  if (conversion->doesNothing()) return;
  const int width = picture.Width();
  uchar* bits = picture.image().bits();  // detached here, once, before the bands write
  const qsizetype stride = picture.image().bytesPerLine();
  Bands::overRows(picture.Height(), qint64(width) * picture.Height(), 1, [&](int first, int end) {
    if (conversion->grey) {
      // The rows are grey, R = G = B: any channel names the grey.
      for (int y = first; y < end; ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + stride * y);
        for (int x = 0; x < width; ++x) row[x] = conversion->greyColours[row[x] & 0xff];
      }
      return;
    }
    if (conversion->vector) {
      for (int y = first; y < end; ++y) conversion->vector->convertRow(reinterpret_cast<quint32*>(bits + stride * y), width);
      return;
    }
    if (conversion->matrixShaper) {
      for (int y = first; y < end; ++y)
        convertMatrixShaperRow(*conversion, reinterpret_cast<quint32*>(bits + stride * y), width);
      return;
    }
    uchar* band = bits + stride * first;
    cmsDoTransformLineStride(conversion->transform, band, band, cmsUInt32Number(width), cmsUInt32Number(end - first),
                             cmsUInt32Number(stride), cmsUInt32Number(stride), 0, 0);
  });
}

struct CmykToSrgb::Transform {
  cmsHTRANSFORM transform = nullptr;
  ~Transform() {
    if (transform) cmsDeleteTransform(transform);
  }
};

CmykToSrgb::CmykToSrgb(const QByteArray& iccProfile) : transform_(std::make_unique<Transform>()) {
  if (iccProfile.isEmpty()) return;
  const Profile profile(cmsOpenProfileFromMem(iccProfile.constData(), cmsUInt32Number(iccProfile.size())));
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return;
  transform_->transform =
      cmsCreateTransform(profile.get(), TYPE_CMYK_8, srgb(), kPixelType, INTENT_RELATIVE_COLORIMETRIC, kFlags);
}

CmykToSrgb::~CmykToSrgb() = default;

void CmykToSrgb::convertRow(const uchar* cmyk, quint32* out, int width) const {
  if (transform_->transform) {
    cmsDoTransform(transform_->transform, cmyk, out, cmsUInt32Number(width));
    for (int x = 0; x < width; ++x) out[x] |= 0xff000000u;  // lcms leaves the alpha byte as it found it
    return;
  }
  for (int x = 0; x < width; ++x) {
    const uchar* ink = cmyk + 4 * x;
    auto channel = [&](int colourInk) { return quint32(255 - std::min(255, colourInk + ink[3])); };
    out[x] = 0xff000000u | channel(ink[0]) << 16 | channel(ink[1]) << 8 | channel(ink[2]);
  }
}

}  // namespace ColourToSrgb
