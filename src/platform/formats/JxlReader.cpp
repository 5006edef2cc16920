#include "platform/formats/JxlReader.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <memory>
#include <type_traits>

#include "platform/PictureFiles.h"
#include "platform/formats/Bands.h"
#include "platform/formats/Samples.h"

namespace JxlReader {
namespace {

const QString kBroken = QStringLiteral("The picture file is broken.");
const QString kNoMemory = QStringLiteral("There is not enough memory for the picture.");

struct DecoderDeleter {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDeleter {
  void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

bool isSrgb(const JxlColorEncoding& encoding) {
  const bool space = encoding.color_space == JXL_COLOR_SPACE_RGB || encoding.color_space == JXL_COLOR_SPACE_GRAY;
  const bool primaries = encoding.color_space == JXL_COLOR_SPACE_GRAY || encoding.primaries == JXL_PRIMARIES_SRGB;
  return space && primaries && encoding.white_point == JXL_WHITE_POINT_D65 &&
         encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

JxlColorEncoding srgb(bool grey) {
  JxlColorEncoding encoding{};
  encoding.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
  encoding.white_point = JXL_WHITE_POINT_D65;
  encoding.primaries = JXL_PRIMARIES_SRGB;
  encoding.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
  encoding.rendering_intent = JXL_RENDERING_INTENT_RELATIVE;
  return encoding;
}

// Where libjxl's threads put the rows they finish: rows of the picture,
// reached through their addresses only (a Picture is not to be touched from
// several threads).
struct RowTarget {
  uchar* firstRow = nullptr;
  qsizetype bytesPerLine = 0;
  int width = 0, height = 0;
  bool alpha = false;
  bool premultiplied = false;
  int channels = 3;  // samples a pixel in what libjxl hands over
};

// A float sample (0..1, as libjxl computes it) as 16 bits, as libjxl
// would round it; anything outside, NaN too, to the nearer end.
quint32 sixteenBits(float value) {
  return value > 0 ? (value < 1 ? quint32(value * 65535.0f + 0.5f) : 65535u) : 0u;
}

// Rows of 8-bit samples (the picture's own rows, turned into pixels where
// they lie) or of floats (handed over by libjxl's threads).
template <typename Sample>
void takeRows(void* opaque, size_t x, size_t y, size_t count, const void* pixels) {
  const RowTarget& target = *static_cast<const RowTarget*>(opaque);
  if (y >= size_t(target.height) || x >= size_t(target.width)) return;
  count = std::min(count, size_t(target.width) - x);
  quint32* out = reinterpret_cast<quint32*>(target.firstRow + qsizetype(y) * target.bytesPerLine) + x;
  const int channels = target.channels;
  const Sample* in = static_cast<const Sample*>(pixels);
  if constexpr (std::is_same_v<Sample, float>) {
    for (size_t i = 0; i < count; ++i, in += channels) {
      const quint32 red = sixteenBits(in[0]), green = sixteenBits(in[1]), blue = sixteenBits(in[2]);
      if (!target.alpha) {
        out[i] = Samples::rgb(Samples::eightBits(red), Samples::eightBits(green), Samples::eightBits(blue));
      } else if (const quint32 alpha = sixteenBits(in[3]); target.premultiplied) {
        const auto onWhite = [alpha](quint32 c) { return Samples::eightBits(std::min<quint32>(c + (65535 - alpha), 65535)); };
        out[i] = Samples::rgb(onWhite(red), onWhite(green), onWhite(blue));
      } else {
        out[i] = Samples::rgb(Samples::onWhite16(red, alpha), Samples::onWhite16(green, alpha),
                              Samples::onWhite16(blue, alpha));
      }
    }
  } else {
    for (size_t i = 0; i < count; ++i, in += channels) {
      if (!target.alpha) {
        out[i] = Samples::rgb(in[0], in[1], in[2]);
      } else if (target.premultiplied) {
        out[i] = Samples::rgb(Samples::premultipliedOnWhite8(in[0], in[3]), Samples::premultipliedOnWhite8(in[1], in[3]),
                              Samples::premultipliedOnWhite8(in[2], in[3]));
      } else {
        out[i] = Samples::rgb(Samples::onWhite8(in[0], in[3]), Samples::onWhite8(in[1], in[3]),
                              Samples::onWhite8(in[2], in[3]));
      }
    }
  }
}

// What libjxl composites before the first frame the file shows. A still
// may be made of layers, an animation's first shown frame of zero-duration
// frames before it, and libjxl blends them all before it hands over any
// pixel. libjxl 0.7 blends each layer onto a canvas of the picture's size
// that it keeps for the next, so a layer costs the picture's area besides
// its own: 40 to 75 ns of CPU a canvas pixel (257 layers of 8 x 8 on
// 864 x 864 take 8 to 10 s, 12 on 4000 x 4000 13 to 17 s), and 0.3 ms of
// set-up. A small file of many layers could keep Open busy for hours.
//
// Layered files from editors hold tens of layers, often cropped to what
// they cover. The bounds let such files through at the sizes people work
// at (a 12-megapixel picture of 8 full-size layers or 16 small ones, a
// 2-megapixel one of 90) and hold the work to compositing the largest
// picture the program opens eight times over: seconds, not hours.
constexpr int kMaxLayers = 256;
constexpr qint64 kMaxLayerWork = 8 * PictureFiles::kMaxOpenPixels;  // pixels: each layer's own and the picture's

// Reads the frame headers only (libjxl skips the frames' data when no
// pixels are asked for) up to and including the first frame shown. Empty
// when the layers are within bounds, or when the file is beyond the open
// limit or broken, which the decode itself then reports; otherwise why
// the file is refused.
QString layersBeyondBounds(const QByteArray& bytes) {
  const std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) return kNoMemory;
  JxlDecoder* const dec = decoder.get();
  if (JxlDecoderSetCoalescing(dec, JXL_FALSE) != JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())) !=
          JXL_DEC_SUCCESS)
    return {};
  JxlDecoderCloseInput(dec);
  qint64 pictureArea = 0, work = 0;
  for (int layers = 0;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info{};
      if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS || !PictureFiles::sizeCanBeOpened(info.xsize, info.ysize))
        return {};
      pictureArea = qint64(info.xsize) * info.ysize;
    } else if (status == JXL_DEC_FRAME) {
      JxlFrameHeader header{};
      if (JxlDecoderGetFrameHeader(dec, &header) != JXL_DEC_SUCCESS) return {};
      if (++layers > kMaxLayers)
        return QStringLiteral("The picture is made of more than %1 layers, which the program does not open.")
            .arg(kMaxLayers);
      work += pictureArea + qint64(header.layer_info.xsize) * header.layer_info.ysize;
      if (work > kMaxLayerWork) return QStringLiteral("The picture's layers are larger than the program opens.");
      if (header.duration != 0 || header.is_last) return {};
    } else {
      return {};
    }
  }
}

}  // namespace

bool recognises(const QByteArray& bytes) {
  const JxlSignature signature =
      JxlSignatureCheck(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
  return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

PictureFormats::Decoded read(const QByteArray& bytes, QString* reason) {
  if (const QString beyond = layersBeyondBounds(bytes); !beyond.isEmpty()) {
    *reason = beyond;
    return {};
  }
  const std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
  const std::unique_ptr<void, RunnerDeleter> runner(
      JxlThreadParallelRunnerCreate(nullptr, std::size_t(Bands::cores())));
  if (!decoder || !runner) {
    *reason = kNoMemory;
    return {};
  }
  JxlDecoder* const dec = decoder.get();
  if (JxlDecoderSetParallelRunner(dec, JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      // The orientation is left to the shared step: libjxl 0.7 stands a
      // picture up only from whole frames it keeps besides (570 MB more for
      // 5000 x 5000, and three times the time).
      JxlDecoderSetKeepOrientation(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())) !=
          JXL_DEC_SUCCESS) {
    *reason = kBroken;
    return {};
  }
  JxlDecoderCloseInput(dec);

  PictureFormats::Decoded result;
  JxlBasicInfo info{};
  RowTarget target;
  bool deep = false, decodesInPlace = false;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    if (status == JXL_DEC_BASIC_INFO) {
      if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) break;
      // The stored size, decoded as stored; orientations 5 to 8 stand it on
      // its side, as the refusal says.
      const bool sideways = info.orientation >= JXL_ORIENT_TRANSPOSE;
      if (!PictureFiles::sizeCanBeOpened(info.xsize, info.ysize)) {
        *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.")
                      .arg(sideways ? info.ysize : info.xsize)
                      .arg(sideways ? info.xsize : info.ysize);
        return {};
      }
      target.width = int(info.xsize);
      target.height = int(info.ysize);
      target.alpha = info.alpha_bits > 0;
      target.premultiplied = target.alpha && info.alpha_premultiplied;
      deep = info.bits_per_sample > 8 || (target.alpha && info.alpha_bits > 8);
      result.orientation = info.orientation >= JXL_ORIENT_IDENTITY && info.orientation <= JXL_ORIENT_ROTATE_90_CCW
                               ? int(info.orientation)
                               : 1;
    } else if (status == JXL_DEC_COLOR_ENCODING) {
      JxlColorEncoding original{};
      const bool grey = info.num_color_channels == 1;
      const bool described = JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL,
                                                                &original) == JXL_DEC_SUCCESS;
      if (!info.uses_original_profile || (described && isSrgb(original))) {
        const JxlColorEncoding wanted = srgb(grey);
        if (!info.uses_original_profile && JxlDecoderSetPreferredColorProfile(dec, &wanted) != JXL_DEC_SUCCESS) break;
      }
      JxlColorEncoding data{};
      const bool dataDescribed =
          JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &data) == JXL_DEC_SUCCESS;
      size_t iccSize = 0;
      if (!(dataDescribed && isSrgb(data)) &&
          JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &iccSize) == JXL_DEC_SUCCESS &&
          iccSize > 0 && qint64(iccSize) <= PictureFormats::kMaxMetadataBytes) {
        QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
        if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           reinterpret_cast<uint8_t*>(icc.data()), iccSize) == JXL_DEC_SUCCESS)
          result.colour.icc = icc;
      }
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      result.picture = Picture::unfilled(target.width, target.height);
      if (result.picture.isNull()) {
        *reason = kNoMemory;
        return {};
      }
      target.firstRow = result.picture.image().bits();
      target.bytesPerLine = result.picture.image().bytesPerLine();
      // libjxl 0.7 writes rows as it finishes them in two forms only: 8-bit
      // samples into a buffer, and floats to a callback. Any other (16 bits,
      // or 8 to a callback) it makes from a whole frame of floats it keeps
      // besides, 12 bytes a pixel (and three times the time). So 8-bit
      // samples go straight into the picture's own rows as RGBA, each row
      // then turned into pixels where it lies; deeper ones come as floats.
      const JxlPixelFormat rgba{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
      std::size_t needed = 0;
      decodesInPlace = !deep && target.bytesPerLine == qsizetype(target.width) * 4 &&
                       JxlDecoderImageOutBufferSize(dec, &rgba, &needed) == JXL_DEC_SUCCESS &&
                       needed == std::size_t(target.bytesPerLine) * std::size_t(target.height);
      if (decodesInPlace) {
        target.channels = 4;
        if (JxlDecoderSetImageOutBuffer(dec, &rgba, target.firstRow, needed) != JXL_DEC_SUCCESS) break;
      } else {
        target.channels = target.alpha ? 4 : 3;
        const JxlPixelFormat floats{std::uint32_t(target.channels), JXL_TYPE_FLOAT, JXL_NATIVE_ENDIAN, 0};
        if (JxlDecoderSetImageOutCallback(dec, &floats, takeRows<float>, &target) != JXL_DEC_SUCCESS) break;
      }
    } else if (status == JXL_DEC_FULL_IMAGE) {
      if (result.picture.isNull()) break;
      if (decodesInPlace)
        for (int y = 0; y < target.height; ++y)
          takeRows<uchar>(&target, 0, std::size_t(y), std::size_t(target.width), target.firstRow + y * target.bytesPerLine);
      return result;  // the first frame: an animation's further frames are not read
    } else {
      break;  // an error, the end of a file that held no frame, or one cut short
    }
  }
  *reason = kBroken;
  return {};
}

}  // namespace JxlReader
