#include "platform/formats/WebpReader.h"

#include <QSysInfo>
#include <algorithm>
#include <memory>
#include <webp/decode.h>
#include <webp/demux.h>

#include "platform/PictureFiles.h"
#include "platform/formats/Orientation.h"
#include "platform/formats/Samples.h"

namespace WebpReader {
namespace {

using PictureFormats::kMaxMetadataBytes;

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

// The chunk named fourCc, when the file has one no larger than the cap.
QByteArray chunkOf(WebPDemuxer* demux, const char* fourCc) {
  WebPChunkIterator chunk;
  QByteArray bytes;
  if (WebPDemuxGetChunk(demux, fourCc, 1, &chunk)) {
    if (chunk.chunk.size <= std::size_t(kMaxMetadataBytes))
      bytes = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return bytes;
}

}  // namespace

bool recognises(const QByteArray& bytes) {
  return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

PictureFormats::Decoded read(const QByteArray& bytes, QString* reason) {
  PictureFormats::Decoded decoded;
  // The size the header claims is checked first, before the container is
  // parsed: a claim above the limit is refused as such even when the rest
  // of the file would not parse.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()), &features) ==
          VP8_STATUS_OK &&
      !PictureFiles::sizeCanBeOpened(features.width, features.height)) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.")
                  .arg(features.width)
                  .arg(features.height);
    return decoded;
  }
  const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
  WebPDemuxState state;
  const Demux demux(WebPDemuxPartial(&data, &state));
  if (!demux || state != WEBP_DEMUX_DONE) {
    *reason = demux && state != WEBP_DEMUX_PARSE_ERROR ? QStringLiteral("The picture file is truncated.")
                                                       : QStringLiteral("The picture file is broken.");
    return decoded;
  }
  const quint32 width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const quint32 height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  if (!PictureFiles::sizeCanBeOpened(width, height)) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.").arg(width).arg(height);
    return decoded;
  }
  const quint32 flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
  if (flags & ICCP_FLAG) decoded.colour.icc = chunkOf(demux.get(), "ICCP");
  if (flags & EXIF_FLAG) decoded.orientation = Orientation::fromExif(chunkOf(demux.get(), "EXIF"));

  WebPIterator frame;
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    *reason = QStringLiteral("The picture file is broken.");
    return decoded;
  }
  const std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(&frame, WebPDemuxReleaseIterator);
  Picture picture = Picture::unfilled(int(width), int(height));
  if (picture.isNull()) {
    *reason = QStringLiteral("There is not enough memory for the picture.");
    return decoded;
  }
  // demux keeps the frame inside the canvas; what it leaves of the canvas
  // is see-through, so white.
  const bool wholeCanvas = frame.x_offset == 0 && frame.y_offset == 0 && quint32(frame.width) == width &&
                           quint32(frame.height) == height;
  if (!wholeCanvas) picture.fill(0xffffffffu);
  uchar* bits = picture.image().bits();
  const qsizetype stride = picture.image().bytesPerLine();
  uchar* frameBits = bits + stride * frame.y_offset + 4 * qsizetype(frame.x_offset);

  WebPDecoderConfig config;
  WebPInitDecoderConfig(&config);
  // Qt's 32-bit formats are 0xAARRGGBB words: B, G, R, A in memory on a
  // little-endian machine. Without alpha libwebp writes 255 there.
  config.output.colorspace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? MODE_BGRA : MODE_ARGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = frameBits;
  config.output.u.RGBA.stride = int(stride);
  config.output.u.RGBA.size = std::size_t(stride) * std::size_t(frame.height - 1) + std::size_t(frame.width) * 4;
  config.options.use_threads = 1;
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    *reason = status == VP8_STATUS_NOT_ENOUGH_DATA ? QStringLiteral("The picture file is truncated.")
              : status == VP8_STATUS_OUT_OF_MEMORY ? QStringLiteral("There is not enough memory for the picture.")
                                                   : QStringLiteral("The picture file is broken.");
    return decoded;
  }
  if (frame.has_alpha) {
    for (int y = 0; y < frame.height; ++y) {
      auto* row = reinterpret_cast<quint32*>(frameBits + stride * y);
      for (int x = 0; x < frame.width; ++x) {
        const quint32 pixel = row[x], alpha = pixel >> 24;
        if (alpha != 255)
          row[x] = Samples::rgb(Samples::onWhite8(pixel >> 16 & 0xff, alpha), Samples::onWhite8(pixel >> 8 & 0xff, alpha),
                                Samples::onWhite8(pixel & 0xff, alpha));
      }
    }
  }
  decoded.picture = picture;
  return decoded;
}

}  // namespace WebpReader
