#include "platform/formats/PngReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <spng.h>
#include <vector>

#include "platform/PictureFiles.h"
#include "platform/formats/Orientation.h"
#include "platform/formats/Samples.h"

namespace PngReader {
namespace {

using PictureFormats::kMaxMetadataBytes;

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

struct ContextFreer {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

quint32 bigEndian32(const uchar* at) { return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3]; }

// libspng 0.7 does not know cICP: the chunks before the image data are
// walked here for it, each length checked against the file.
bool findCicp(const QByteArray& bytes, PictureFormats::ColourInfo* colour) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const qint64 size = bytes.size();
  for (qint64 at = kSignature.size(); at + 12 <= size;) {
    const qint64 length = bigEndian32(data + at);
    const QByteArray type(reinterpret_cast<const char*>(data + at + 4), 4);
    if (type == "IDAT" || type == "IEND" || length > size - at - 12) return false;
    if (type == "cICP" && length == 4) {
      // Matrix 0 (RGB) is the only one PNG allows.
      if (data[at + 10] != 0) return false;
      colour->hasCicp = true;
      colour->colourPrimaries = data[at + 8];
      colour->transferCharacteristics = data[at + 9];
      return true;
    }
    at += 12 + length;
  }
  return false;
}

// The colour chunks in PNG's order of precedence: cICP, iCCP, sRGB, then
// gAMA with or without cHRM.
PictureFormats::ColourInfo colourOf(spng_ctx* context, const QByteArray& bytes) {
  PictureFormats::ColourInfo colour;
  if (findCicp(bytes, &colour)) return colour;
  spng_iccp iccp;
  if (spng_get_iccp(context, &iccp) == SPNG_OK && iccp.profile_len <= std::size_t(kMaxMetadataBytes)) {
    colour.icc = QByteArray(iccp.profile, qsizetype(iccp.profile_len));
    return colour;
  }
  uint8_t intent;
  if (spng_get_srgb(context, &intent) == SPNG_OK) return colour;
  double gamma;
  if (spng_get_gama(context, &gamma) != SPNG_OK) return colour;
  spng_chrm chrm;
  const bool hasChromaticities = spng_get_chrm(context, &chrm) == SPNG_OK;
  // gAMA 45455 with sRGB's chromaticities or none is what writers put
  // beside (or instead of) an sRGB chunk: shown as sRGB, as browsers do.
  auto near = [](double value, double expected) { return std::abs(value - expected) < 0.002; };
  if (near(gamma, 0.45455) &&
      (!hasChromaticities || (near(chrm.red_x, 0.64) && near(chrm.red_y, 0.33) && near(chrm.green_x, 0.30) &&
                              near(chrm.green_y, 0.60) && near(chrm.blue_x, 0.15) && near(chrm.blue_y, 0.06) &&
                              near(chrm.white_point_x, 0.3127) && near(chrm.white_point_y, 0.329))))
    return colour;
  colour.hasGamma = true;
  colour.gamma = gamma;
  if (hasChromaticities) {
    colour.hasChromaticities = true;
    colour.whiteX = chrm.white_point_x;
    colour.whiteY = chrm.white_point_y;
    colour.redX = chrm.red_x;
    colour.redY = chrm.red_y;
    colour.greenX = chrm.green_x;
    colour.greenY = chrm.green_y;
    colour.blueX = chrm.blue_x;
    colour.blueY = chrm.blue_y;
  }
  return colour;
}

// What libspng is given of the file: every chunk but the ones the program
// does not use (text, suggested palettes, calibration), which are passed
// over unread, so that no text is ever kept or inflated; with
// withProfile false, iCCP too. Where a chunk's length runs past the end,
// the rest goes as it is, for libspng to refuse.
struct FilteredFile {
  const QByteArray* bytes;
  std::vector<std::pair<qint64, qint64>> ranges;  // [start, end) of the bytes given, in order
  std::size_t range = 0;
  qint64 at = 0;
};

FilteredFile filtered(const QByteArray& bytes, bool withProfile) {
  static const QByteArray kUnused[] = {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "hIST", "tIME", "pHYs"};
  FilteredFile file{&bytes, {}, 0, 0};
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const qint64 size = bytes.size();
  qint64 kept = 0, at = kSignature.size();
  while (at + 12 <= size) {
    const qint64 length = bigEndian32(data + at);
    if (length > size - at - 12) break;
    const QByteArray type = QByteArray::fromRawData(reinterpret_cast<const char*>(data + at + 4), 4);
    const bool unused = std::find(std::begin(kUnused), std::end(kUnused), type) != std::end(kUnused) ||
                        (!withProfile && type == "iCCP");
    if (unused) {
      if (at > kept) file.ranges.emplace_back(kept, at);
      kept = at + 12 + length;
    }
    at += 12 + length;
  }
  if (size > kept) file.ranges.emplace_back(kept, size);
  file.at = file.ranges.empty() ? 0 : file.ranges.front().first;
  return file;
}

int giveBytes(spng_ctx*, void* user, void* destination, std::size_t length) {
  auto* file = static_cast<FilteredFile*>(user);
  auto* to = static_cast<char*>(destination);
  while (length > 0) {
    if (file->range >= file->ranges.size()) return SPNG_IO_EOF;
    const auto [start, end] = file->ranges[file->range];
    const qint64 now = std::min<qint64>(qint64(length), end - file->at);
    std::memcpy(to, file->bytes->constData() + file->at, std::size_t(now));
    to += now;
    length -= std::size_t(now);
    file->at += now;
    if (file->at == end && ++file->range < file->ranges.size()) file->at = file->ranges[file->range].first;
  }
  return 0;
}

QString reasonFor(int error) {
  switch (error) {
    case SPNG_ECHUNK_CRC:
      return QStringLiteral("The picture file is damaged: the checksum of one of its parts does not match.");
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIDAT_TOO_SHORT:
      return QStringLiteral("The picture file is truncated.");
    case SPNG_EMEM:
      return QStringLiteral("There is not enough memory for the picture.");
    default:
      return QStringLiteral("The picture file is broken.");
  }
}

// The pixels Adam7's pass `pass` holds on a row: every `step`-th from `first`.
struct PassColumns {
  int first, step;
};
PassColumns columnsOf(int pass, bool interlaced) {
  static constexpr PassColumns kPasses[] = {{0, 8}, {4, 8}, {0, 4}, {2, 4}, {0, 2}, {1, 2}, {0, 1}};
  return interlaced && pass >= 0 && pass < 7 ? kPasses[pass] : PassColumns{0, 1};
}

void convertRow(const uchar* from, int format, PassColumns columns, int width, quint32* to) {
  if (format == SPNG_FMT_RGB8) {
    for (int x = columns.first; x < width; x += columns.step) {
      const uchar* pixel = from + 3 * x;
      to[x] = Samples::rgb(pixel[0], pixel[1], pixel[2]);
    }
  } else if (format == SPNG_FMT_RGBA8) {
    for (int x = columns.first; x < width; x += columns.step) {
      const uchar* pixel = from + 4 * x;
      const quint32 alpha = pixel[3];
      to[x] = alpha == 255 ? Samples::rgb(pixel[0], pixel[1], pixel[2])
                           : Samples::rgb(Samples::onWhite8(pixel[0], alpha), Samples::onWhite8(pixel[1], alpha),
                                          Samples::onWhite8(pixel[2], alpha));
    }
  } else {
    const auto* samples = reinterpret_cast<const quint16*>(from);
    for (int x = columns.first; x < width; x += columns.step) {
      const quint16* pixel = samples + 4 * x;
      const quint64 alpha = pixel[3];
      to[x] = alpha == 65535 ? Samples::rgb(Samples::eightBits(pixel[0]), Samples::eightBits(pixel[1]),
                                            Samples::eightBits(pixel[2]))
                             : Samples::rgb(Samples::onWhite16(pixel[0], alpha), Samples::onWhite16(pixel[1], alpha),
                                            Samples::onWhite16(pixel[2], alpha));
    }
  }
}

}  // namespace

bool recognises(const QByteArray& bytes) { return bytes.startsWith(kSignature); }

namespace {

PictureFormats::Decoded readFiltered(const QByteArray& bytes, bool withProfile, QString* reason, int* failure);

}  // namespace

PictureFormats::Decoded read(const QByteArray& bytes, QString* reason) {
  int failure = 0;
  PictureFormats::Decoded decoded = readFiltered(bytes, true, reason, &failure);
  // An iCCP that inflates past the cap, or is broken, costs the profile,
  // not the picture.
  if (decoded.picture.isNull() && failure != SPNG_ECHUNK_CRC && failure != SPNG_EMEM && failure > SPNG_OK) {
    QString again;
    int failedAgain = 0;
    PictureFormats::Decoded withoutProfile = readFiltered(bytes, false, &again, &failedAgain);
    if (!withoutProfile.picture.isNull()) {
      reason->clear();
      return withoutProfile;
    }
  }
  return decoded;
}

namespace {

PictureFormats::Decoded readFiltered(const QByteArray& bytes, bool withProfile, QString* reason, int* failure) {
  PictureFormats::Decoded decoded;
  struct Failure {
    int* code;
    QString* reason;
    void operator()(int error) const {
      *code = error;
      *reason = reasonFor(error);
    }
  } fail{failure, reason};
  const std::unique_ptr<spng_ctx, ContextFreer> context(spng_ctx_new(0));
  if (!context) {
    fail(SPNG_EMEM);
    return decoded;
  }
  spng_ctx* png = context.get();
  // No chunk can be longer than the file, and what libspng keeps (an
  // inflated iCCP) stays under the metadata cap: a lying length or a bomb
  // ends in a refusal, not an allocation.
  spng_set_chunk_limits(png, std::size_t(bytes.size()), std::size_t(kMaxMetadataBytes));
  spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
  FilteredFile file = filtered(bytes, withProfile);
  spng_set_png_stream(png, giveBytes, &file);

  spng_ihdr header;
  if (const int error = spng_get_ihdr(png, &header)) {
    fail(error);
    return decoded;
  }
  if (!PictureFiles::sizeCanBeOpened(header.width, header.height)) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.")
                  .arg(header.width)
                  .arg(header.height);
    return decoded;
  }
  const int width = int(header.width), height = int(header.height);
  // The first question past the header reads every chunk before the image
  // data: a failure there (a damaged checksum) is the file's.
  spng_trns transparency;
  const int transparencyRead = spng_get_trns(png, &transparency);
  if (transparencyRead != SPNG_OK && transparencyRead != SPNG_ECHUNKAVAIL) {
    fail(transparencyRead);
    return decoded;
  }
  const bool mayBeSeeThrough = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                               header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || transparencyRead == SPNG_OK;
  const int format = header.bit_depth == 16 ? SPNG_FMT_RGBA16 : mayBeSeeThrough ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  decoded.colour = colourOf(png, bytes);

  Picture picture = Picture::unfilled(width, height);
  if (picture.isNull()) {
    fail(SPNG_EMEM);
    return decoded;
  }
  std::size_t imageBytes;
  if (const int error = spng_decoded_image_size(png, format, &imageBytes)) {
    fail(error);
    return decoded;
  }
  if (const int error = spng_decode_image(png, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
    fail(error);
    return decoded;
  }
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  std::vector<uchar> row(imageBytes / std::size_t(height));
  for (;;) {
    spng_row_info info;
    int error = spng_get_row_info(png, &info);
    if (error == SPNG_EOI) break;
    if (!error) error = spng_decode_row(png, row.data(), row.size());
    if (error && error != SPNG_EOI) {
      fail(error);
      return decoded;
    }
    convertRow(row.data(), format, columnsOf(info.pass, interlaced), width, picture.row(int(info.row_num)));
    if (error == SPNG_EOI) break;
  }
  // The chunks after the image (an eXIf may stand there); their failure
  // does not spoil a picture already whole, but for the image data's own
  // checksum, which is read only now (an ancillary chunk's is ignored).
  if (spng_decode_chunks(png) == SPNG_ECHUNK_CRC) {
    fail(SPNG_ECHUNK_CRC);
    return decoded;
  }
  spng_exif exif;
  if (spng_get_exif(png, &exif) == SPNG_OK && exif.length <= std::size_t(kMaxMetadataBytes))
    decoded.orientation = Orientation::fromExif(QByteArray::fromRawData(exif.data, qsizetype(exif.length)));
  decoded.picture = picture;
  return decoded;
}

}  // namespace
}  // namespace PngReader
