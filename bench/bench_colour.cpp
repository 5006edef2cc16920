// The colour step of Open alone: ColourToSrgb::convert on a 4000 x 3000
// photo-like picture whose samples are taken to be in another space, as
// Open runs it (in bands over the cores; run on one core with taskset to
// see its cost there; the CPU column is the whole process's), and CMYK rows through a CMYK profile. The picture's
// samples are put back before each iteration, untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <lcms2.h>
#include <vector>

#include "PhotoPicture.h"
#include "Profiles.h"
#include "platform/formats/ColourToSrgb.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const Picture& source() {
  static const Picture picture = photoPicture(kWidth, kHeight);
  return picture;
}

int naiveCmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  double rgb[3], lab[3];
  const double black = in[3] / 65535.0;
  for (int i = 0; i < 3; ++i) rgb[i] = (1 - in[i] / 65535.0) * (1 - black);
  cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, lab, 1);
  cmsCIELab value{lab[0], lab[1], lab[2]};
  cmsFloat2LabEncodedV2(out, &value);
  return TRUE;
}

// A CMYK profile of one 4-dimensional table (naive inks through sRGB to
// Lab), as printers' profiles are tables.
QByteArray cmykProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipeline* toPcs = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 11, 4, 3, nullptr);
  cmsStageSampleCLut16bit(table, naiveCmykToLab, toLab, 0);
  cmsPipelineInsertStage(toPcs, cmsAT_END, table);
  for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag}) cmsWriteTag(profile, tag, toPcs);
  cmsPipelineFree(toPcs);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return savedProfile(profile);
}

void BM_Convert(benchmark::State& state, PictureFormats::ColourInfo colour) {
  Picture picture = source().copy();
  const qsizetype bytes = source().image().sizeInBytes();
  ColourToSrgb::convert(picture, colour);  // the conversion's tables made once, as for a folder of photos
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(picture.image().bits(), source().image().constBits(), std::size_t(bytes));
    state.ResumeTiming();
    ColourToSrgb::convert(picture, colour);
    benchmark::DoNotOptimize(picture.image().constBits());
  }
}

PictureFormats::ColourInfo icc(const QByteArray& profile) {
  PictureFormats::ColourInfo colour;
  colour.icc = profile;
  return colour;
}
PictureFormats::ColourInfo cicp(int primaries, int transfer) {
  PictureFormats::ColourInfo colour;
  colour.hasCicp = true;
  colour.colourPrimaries = primaries;
  colour.transferCharacteristics = transfer;
  return colour;
}
PictureFormats::ColourInfo gamma(double value) {
  PictureFormats::ColourInfo colour;
  colour.hasGamma = true;
  colour.gamma = value;
  return colour;
}

BENCHMARK_CAPTURE(BM_Convert, DisplayP3_icc, icc(displayP3Profile()))->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Convert, DisplayP3_cicp, cicp(12, 13))->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Convert, BT2020_cicp, cicp(9, 1))->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Convert, Gamma18, gamma(1 / 1.8))->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// CMYK rows as the JPEG reader hands them over, a picture's worth.
void BM_CmykRows(benchmark::State& state) {
  const ColourToSrgb::CmykToSrgb toSrgb(cmykProfile());
  std::vector<uchar> inks(std::size_t(kWidth) * 4);
  const Picture& photo = source();
  Picture picture = Picture::unfilled(kWidth, kHeight);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const quint32* from = photo.constRow(y);
      for (int x = 0; x < kWidth; ++x) {
        const quint32 pixel = from[x];
        const int c = 255 - int(pixel >> 16 & 0xff), m = 255 - int(pixel >> 8 & 0xff), yellow = 255 - int(pixel & 0xff);
        const int k = std::min({c, m, yellow});
        uchar* ink = inks.data() + 4 * x;
        ink[0] = uchar(c - k), ink[1] = uchar(m - k), ink[2] = uchar(yellow - k), ink[3] = uchar(k);
      }
      toSrgb.convertRow(inks.data(), picture.row(y), kWidth);
    }
    benchmark::DoNotOptimize(picture.image().constBits());
  }
}
BENCHMARK(BM_CmykRows)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
