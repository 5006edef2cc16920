#include "platform/formats/HeifAv1Decoder.h"

#include <dav1d/dav1d.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/formats/Bands.h"

namespace HeifAv1Decoder {
namespace {

// Above libheif's own dav1d (150) and aom (100) decoders.
constexpr int kPriority = 200;
// The largest frame dav1d decodes, as libheif's plugin sets it: libheif's
// own limit on the sides (the reader's limits are checked before).
constexpr unsigned kLargestFrame = 32768u * 32768u;

// libheif's plugin's answers, message texts included.
constexpr heif_error kOk{heif_error_Ok, heif_suberror_Unspecified, "Success"};
constexpr heif_error kDecoderFailed{heif_error_Decoder_plugin_error, heif_suberror_Unspecified, ""};
constexpr heif_error kOpenFailed{heif_error_Decoder_plugin_error, heif_suberror_Unspecified, "Success"};
constexpr heif_error kNoMemory{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "Success"};

struct Decoder {
  Dav1dContext* context = nullptr;
  Dav1dData data{};
  bool strict = false;
};

// dav1d's settings for one still picture.
Dav1dSettings settings() {
  Dav1dSettings settings;
  dav1d_default_settings(&settings);
  settings.frame_size_limit = kLargestFrame;
  settings.all_layers = 0;
  // One frame in flight: there is only one. Its tiles, rows and filters
  // still go to a thread for every core.
  settings.max_frame_delay = 1;
  settings.n_threads = std::clamp(Bands::cores(), 1, DAV1D_MAX_THREADS);
  return settings;
}

const char* pluginName() { return "dav1d, one frame at a time"; }

void initPlugin() {}

void deinitPlugin() {}

int doesSupportFormat(heif_compression_format format) { return format == heif_compression_AV1 ? kPriority : 0; }

void freeDecoder(void* raw) {
  auto* decoder = static_cast<Decoder*>(raw);
  if (!decoder) return;
  dav1d_data_unref(&decoder->data);  // held even when empty: dav1d makes a reference for no bytes too
  if (decoder->context) dav1d_close(&decoder->context);
  delete decoder;
}

heif_error newDecoder(void** out) {
  auto* decoder = new (std::nothrow) Decoder;
  if (!decoder) return kNoMemory;
  const Dav1dSettings chosen = settings();
  if (dav1d_open(&decoder->context, &chosen) != 0) {
    freeDecoder(decoder);
    return kOpenFailed;
  }
  *out = decoder;
  return kOk;
}

void setStrictDecoding(void* raw, int flag) { static_cast<Decoder*>(raw)->strict = flag != 0; }

heif_error pushData(void* raw, const void* bytes, size_t size) {
  auto* decoder = static_cast<Decoder*>(raw);
  dav1d_data_unref(&decoder->data);  // libheif pushes once; a second push replaces the first
  uint8_t* to = dav1d_data_create(&decoder->data, size);
  if (!to) return kNoMemory;
  if (size) std::memcpy(to, bytes, size);  // an empty stream comes with no bytes at all
  return kOk;
}

// A picture dav1d handed over, given back on every path.
struct PictureRef {
  Dav1dPicture picture{};
  ~PictureRef() { dav1d_picture_unref(&picture); }
};

// The picture the data decodes to, as libheif's plugin gets it: data is
// sent until dav1d has taken it all, then dav1d is drained once.
bool decodePicture(Decoder* decoder, Dav1dPicture* picture) {
  bool drained = false;
  for (;;) {
    int result = dav1d_send_data(decoder->context, &decoder->data);
    if (result < 0 && result != DAV1D_ERR(EAGAIN)) return false;
    result = dav1d_get_picture(decoder->context, picture);
    if (!drained && result == DAV1D_ERR(EAGAIN)) {
      if (decoder->data.sz == 0) drained = true;
      continue;
    }
    return result >= 0;
  }
}

heif_error decodeImage(void* raw, heif_image** out) {
  auto* decoder = static_cast<Decoder*>(raw);
  PictureRef frame;
  if (!decodePicture(decoder, &frame.picture)) return kDecoderFailed;
  const Dav1dPictureParameters& p = frame.picture.p;

  heif_chroma chroma;
  heif_colorspace colorspace = heif_colorspace_YCbCr;
  switch (p.layout) {
    case DAV1D_PIXEL_LAYOUT_I420: chroma = heif_chroma_420; break;
    case DAV1D_PIXEL_LAYOUT_I422: chroma = heif_chroma_422; break;
    case DAV1D_PIXEL_LAYOUT_I444: chroma = heif_chroma_444; break;
    case DAV1D_PIXEL_LAYOUT_I400:
      chroma = heif_chroma_monochrome;
      colorspace = heif_colorspace_monochrome;
      break;
    default: return kDecoderFailed;
  }
  // dav1d's own picture: these hold for every one it hands over, and the
  // copy below relies on them.
  if (p.w <= 0 || p.h <= 0 || (p.bpc != 8 && p.bpc != 10 && p.bpc != 12) || !frame.picture.seq_hdr)
    return kDecoderFailed;

  heif_image* image = nullptr;
  heif_error error = heif_image_create(p.w, p.h, colorspace, chroma, &image);
  if (error.code != heif_error_Ok) return error;
  struct ImageRef {
    heif_image* image;
    ~ImageRef() {
      if (image) heif_image_release(image);
    }
  } made{image};

  // The colour description the stream states; libheif's setters make a
  // code point they do not know "unspecified" and say so, a warning on the
  // image or, decoding strictly, the refusal.
  heif_color_profile_nclx nclx{};
  const Dav1dSequenceHeader& header = *frame.picture.seq_hdr;
  for (const heif_error set : {heif_nclx_color_profile_set_color_primaries(&nclx, uint16_t(header.pri)),
                               heif_nclx_color_profile_set_transfer_characteristics(&nclx, uint16_t(header.trc)),
                               heif_nclx_color_profile_set_matrix_coefficients(&nclx, uint16_t(header.mtrx))}) {
    if (set.code == heif_error_Ok) continue;
    if (decoder->strict) return set;
    heif_image_add_decoding_warning(image, set);
  }
  nclx.full_range_flag = header.color_range != 0;
  heif_image_set_nclx_color_profile(image, &nclx);

  // The planes, row by row. Sizes and strides are dav1d's own picture's;
  // each row copied is held against both strides, in ptrdiff_t.
  const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  const int planes = chroma == heif_chroma_monochrome ? 1 : 3;
  const std::ptrdiff_t bytesPerSample = (p.bpc + 7) / 8;
  for (int c = 0; c < planes; ++c) {
    const bool subsampledAcross = c > 0 && chroma != heif_chroma_444;
    const bool subsampledDown = c > 0 && chroma == heif_chroma_420;
    const int width = subsampledAcross ? (p.w + 1) / 2 : p.w;
    const int height = subsampledDown ? (p.h + 1) / 2 : p.h;
    error = heif_image_add_plane(image, channels[c], width, height, p.bpc);
    if (error.code != heif_error_Ok) return error;
    int toStride = 0;
    uint8_t* to = heif_image_get_plane(image, channels[c], &toStride);
    const auto* from = static_cast<const uint8_t*>(frame.picture.data[c]);
    const std::ptrdiff_t fromStride = frame.picture.stride[c > 0 ? 1 : 0];
    const std::ptrdiff_t rowBytes = width * bytesPerSample;
    if (!to || !from || toStride < rowBytes || fromStride < rowBytes) return kDecoderFailed;
    for (int y = 0; y < height; ++y) std::memcpy(to + y * std::ptrdiff_t(toStride), from + y * fromStride, std::size_t(rowBytes));
  }

  *out = made.image;
  made.image = nullptr;
  return kOk;
}

const heif_decoder_plugin kPlugin{
    3,  // plugin_api_version: set_strict_decoding and id_name are read
    pluginName,
    initPlugin,
    deinitPlugin,
    doesSupportFormat,
    newDecoder,
    freeDecoder,
    pushData,
    decodeImage,
    setStrictDecoding,
    kId,
};

}  // namespace

void registerOnce() {
  static std::once_flag once;
  std::call_once(once, [] { heif_register_decoder_plugin(&kPlugin); });
}

}  // namespace HeifAv1Decoder
