#include "platform/formats/HeifReader.h"

#include <QHash>
#include <libheif/heif.h>
#include <memory>
#include <vector>

#include "platform/PictureFiles.h"
#include "platform/formats/Bands.h"
#include "platform/formats/HeifBoxes.h"
#include "platform/formats/HeifCodedSize.h"
#include "platform/formats/Samples.h"

namespace HeifReader {
namespace {

const QString kBroken = QStringLiteral("The picture file is broken.");
const QString kNoMemory = QStringLiteral("There is not enough memory for the picture.");

QString tooLarge(qint64 width, qint64 height) {
  return QStringLiteral("The picture's size (%1 x %2) is more than the program opens.").arg(width).arg(height);
}

// ---- What the file claims about a derived primary image (a grid or an
// overlay), read from its boxes: libheif 1.15 tells neither the number of
// tiles nor their sizes before it decodes them all.

using HeifBoxes::BoxReader;
using HeifBoxes::fourCc;

struct DerivedClaim {
  bool readable = false;   // the boxes hold together as far as they were read
  qint64 items = 0;        // the items the file lists
  qint64 inputs = 0;       // tiles (or overlaid images) the primary image is made of
  qint64 inputPixels = 0;  // the sum of their areas, as their ispe boxes claim them
  bool nested = false;     // an input is itself made of others
  qint64 largestWidth = 0, largestHeight = 0;
};

// The number of items, the 'dimg' references of the primary image and the
// sizes its inputs claim, read before libheif reads the file: libheif 1.15
// takes time that grows with the square of the number of items (5 s for
// 10,000) before it could be asked anything. inputs stays 0 for an image
// coded on its own.
DerivedClaim claimOfPrimary(const QByteArray& bytes) {
  DerivedClaim claim;
  const BoxReader reader(bytes);
  BoxReader::Box meta, pitm, iinf, iref, iprp, ipco, ipma;
  if (!reader.find(0, bytes.size(), fourCc("meta"), &meta)) return claim;
  const qint64 children = meta.body + 4;  // a full box: version and flags first
  if (children > meta.end) return claim;
  if (!reader.find(children, meta.end, fourCc("pitm"), &pitm) || pitm.end - pitm.body < 6 ||
      !reader.find(children, meta.end, fourCc("iinf"), &iinf) || iinf.end - iinf.body < 6)
    return claim;
  const int primarySize = reader.number(pitm.body, 1) == 0 ? 2 : 4;
  if (pitm.end - pitm.body < 4 + primarySize) return claim;
  const quint32 primary = quint32(reader.number(pitm.body + 4, primarySize));
  const int countSize = reader.number(iinf.body, 1) == 0 ? 2 : 4;
  if (iinf.end - iinf.body < 4 + countSize) return claim;
  // libheif reads every 'infe' inside, whatever the count says.
  qint64 listed = 0;
  BoxReader::Box entry;
  for (qint64 at = iinf.body + 4 + countSize; listed <= kMaxItems && reader.next(&at, iinf.end, &entry);) ++listed;
  claim.items = std::max(qint64(reader.number(iinf.body + 4, countSize)), listed);
  if (claim.items > kMaxItems) {
    claim.readable = true;
    return claim;
  }

  std::vector<quint32> inputs;
  QHash<quint32, int> referencesFrom;  // how many 'dimg' references each item has
  if (reader.find(children, meta.end, fourCc("iref"), &iref)) {
    if (iref.end - iref.body < 4) return claim;
    const int idSize = reader.number(iref.body, 1) == 0 ? 2 : 4;
    BoxReader::Box reference;
    for (qint64 at = iref.body + 4; reader.next(&at, iref.end, &reference);) {
      qint64 p = reference.body;
      if (reference.end - p < idSize + 2) return claim;
      const quint32 from = quint32(reader.number(p, idSize));
      const qint64 count = qint64(reader.number(p + idSize, 2));
      p += idSize + 2;
      if (count * idSize > reference.end - p) return claim;
      if (reference.type != fourCc("dimg")) continue;
      referencesFrom[from] += int(count);
      if (from == primary)
        for (qint64 i = 0; i < count; ++i) inputs.push_back(quint32(reader.number(p + i * idSize, idSize)));
    }
  }
  claim.inputs = qint64(inputs.size());
  for (quint32 input : inputs)
    if (referencesFrom.value(input) > 0) claim.nested = true;
  if (inputs.empty() || claim.nested || claim.inputs > kMaxTiles) {
    claim.readable = true;
    return claim;
  }

  // Each input's 'ispe' through the property associations.
  if (!reader.find(children, meta.end, fourCc("iprp"), &iprp) ||
      !reader.find(iprp.body, iprp.end, fourCc("ipco"), &ipco) ||
      !reader.find(iprp.body, iprp.end, fourCc("ipma"), &ipma) || ipma.end - ipma.body < 8)
    return claim;
  std::vector<BoxReader::Box> properties;
  BoxReader::Box property;
  for (qint64 at = ipco.body; reader.next(&at, ipco.end, &property);) properties.push_back(property);

  const int version = int(reader.number(ipma.body, 1));
  const bool wideIndex = reader.number(ipma.body + 1, 3) & 1;
  const qint64 entries = qint64(reader.number(ipma.body + 4, 4));
  if (entries > kMaxItems) return claim;
  QHash<quint32, int> sizeProperty;  // item -> index into properties of its ispe
  qint64 p = ipma.body + 8;
  for (qint64 entry = 0; entry < entries; ++entry) {
    const int idSize = version < 1 ? 2 : 4;
    if (ipma.end - p < idSize + 1) return claim;
    const quint32 item = quint32(reader.number(p, idSize));
    const int count = int(reader.number(p + idSize, 1));
    p += idSize + 1;
    const int indexSize = wideIndex ? 2 : 1;
    if (qint64(count) * indexSize > ipma.end - p) return claim;
    for (int i = 0; i < count; ++i, p += indexSize) {
      const quint64 raw = reader.number(p, indexSize);
      const int index = int(raw & (wideIndex ? 0x7fff : 0x7f));
      if (index >= 1 && index <= int(properties.size()) && properties[index - 1].type == fourCc("ispe"))
        sizeProperty.insert(item, index - 1);
    }
  }
  for (quint32 input : inputs) {
    const auto found = sizeProperty.constFind(input);
    if (found == sizeProperty.constEnd()) return claim;  // a tile of unknown size
    const BoxReader::Box& ispe = properties[*found];
    if (ispe.end - ispe.body < 12) return claim;
    const qint64 width = qint64(reader.number(ispe.body + 4, 4));
    const qint64 height = qint64(reader.number(ispe.body + 8, 4));
    if (width * height > claim.largestWidth * claim.largestHeight) {
      claim.largestWidth = width;
      claim.largestHeight = height;
    }
    claim.inputPixels += width * height;
  }
  claim.readable = true;
  return claim;
}

// ---- Decoding

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct NclxDeleter {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

PictureFormats::ColourInfo colourOf(const heif_image_handle* handle) {
  PictureFormats::ColourInfo colour;
  const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle);
  if (iccSize > 0 && qint64(iccSize) <= PictureFormats::kMaxMetadataBytes) {
    QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
      colour.icc = icc;
      return colour;
    }
  }
  heif_color_profile_nclx* raw = nullptr;
  if (heif_image_handle_get_nclx_color_profile(handle, &raw).code == heif_error_Ok && raw) {
    const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(raw);
    colour.hasCicp = true;
    colour.colourPrimaries = int(nclx->color_primaries);
    colour.transferCharacteristics = int(nclx->transfer_characteristics);
  }
  return colour;
}

// Interleaved samples (one byte each, or for deep ones two, little-endian,
// of `bits` bits) into 0xffRRGGBB, see-through ones on white.
void copyRows(const uchar* samples, int stride, bool deep, int bits, bool alpha, bool premultiplied,
              Picture& picture) {
  const int width = picture.Width();
  if (!deep) {
    for (int y = 0; y < picture.Height(); ++y) {
      const uchar* in = samples + qint64(y) * stride;
      quint32* out = picture.row(y);
      if (!alpha) {
        for (int x = 0; x < width; ++x, in += 3) out[x] = Samples::rgb(in[0], in[1], in[2]);
      } else if (premultiplied) {
        for (int x = 0; x < width; ++x, in += 4)
          out[x] = Samples::rgb(Samples::premultipliedOnWhite8(in[0], in[3]),
                                Samples::premultipliedOnWhite8(in[1], in[3]),
                                Samples::premultipliedOnWhite8(in[2], in[3]));
      } else {
        for (int x = 0; x < width; ++x, in += 4)
          out[x] = Samples::rgb(Samples::onWhite8(in[0], in[3]), Samples::onWhite8(in[1], in[3]),
                                Samples::onWhite8(in[2], in[3]));
      }
    }
    return;
  }
  const quint64 max = (quint64(1) << bits) - 1;
  std::vector<uchar> eight(std::size_t(max) + 1);
  for (quint64 v = 0; v <= max; ++v) eight[v] = uchar(Samples::toEightBits(v, bits));
  // Samples beyond `bits` (a broken stream) are clipped to the largest.
  const auto sample = [max](const uchar* at) { return std::min<quint64>(quint64(at[0]) | quint64(at[1]) << 8, max); };
  // out = (c * a + M * (M - a)) / M, premultiplied c + (M - a), in units of M, to 8 bits.
  const auto onWhite = [&](quint64 c, quint64 a) {
    const quint64 units = premultiplied ? std::min(c + (max - a), max) * max : c * a + max * (max - a);
    return quint32(Samples::rounded(units * 255, max * max));
  };
  for (int y = 0; y < picture.Height(); ++y) {
    const uchar* in = samples + qint64(y) * stride;
    quint32* out = picture.row(y);
    if (!alpha) {
      for (int x = 0; x < width; ++x, in += 6)
        out[x] = Samples::rgb(eight[sample(in)], eight[sample(in + 2)], eight[sample(in + 4)]);
    } else {
      for (int x = 0; x < width; ++x, in += 8) {
        const quint64 a = sample(in + 6);
        out[x] = Samples::rgb(onWhite(sample(in), a), onWhite(sample(in + 2), a), onWhite(sample(in + 4), a));
      }
    }
  }
}

}  // namespace

bool recognises(const QByteArray& bytes) {
  const heif_filetype_result type =
      heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.constData()), int(std::min<qsizetype>(bytes.size(), 64)));
  return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

PictureFormats::Decoded read(const QByteArray& bytes, QString* reason) {
  const DerivedClaim claim = claimOfPrimary(bytes);
  if (claim.items > kMaxItems) {
    *reason = QStringLiteral("The file holds %1 items, more than the program opens (%2).").arg(claim.items).arg(kMaxItems);
    return {};
  }
  if (claim.inputs > 0) {
    if (!claim.readable) {
      *reason = kBroken;
      return {};
    }
    if (claim.nested) {
      *reason = QStringLiteral("The picture is made of tiles that are made of tiles, which the program does not open.");
      return {};
    }
    if (claim.inputs > kMaxTiles) {
      *reason = QStringLiteral("The picture is made of %1 tiles, more than the program opens (%2).")
                    .arg(claim.inputs)
                    .arg(kMaxTiles);
      return {};
    }
    // Tiles cover the picture once, the last column and row overhanging
    // it: together never more than the open limit a tile larger.
    if (!PictureFiles::sizeCanBeOpened(claim.largestWidth, claim.largestHeight) ||
        claim.inputPixels > PictureFiles::kMaxOpenPixels * 2) {
      *reason = QStringLiteral("The picture's tiles are larger than the program opens.");
      return {};
    }
  }

  const HeifCodedSize::Finding coded = HeifCodedSize::codedItemsAgainstTheirBoxes(bytes);
  if (!coded.readable) {
    *reason = kBroken;
    return {};
  }
  if (coded.larger) {
    *reason = QStringLiteral("The picture's coded size (%1 x %2) is larger than its file states (%3 x %4).")
                  .arg(coded.codedWidth)
                  .arg(coded.codedHeight)
                  .arg(coded.boxWidth)
                  .arg(coded.boxHeight);
    return {};
  }

  const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
  if (!context) {
    *reason = kNoMemory;
    return {};
  }
  // libheif refuses any image item (tiles too) whose claimed side is larger,
  // as it reads the boxes.
  heif_context_set_maximum_image_size_limit(context.get(), Picture::kMaxSide);
  heif_context_set_max_decoding_threads(context.get(), Bands::cores());
  const heif_error readError =
      heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), std::size_t(bytes.size()), nullptr);
  if (readError.code != heif_error_Ok) {
    *reason = readError.subcode == heif_suberror_Security_limit_exceeded
                  ? QStringLiteral("The picture's size is more than the program opens.")
                  : kBroken;
    return {};
  }
  heif_image_handle* rawHandle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok || !rawHandle) {
    *reason = kBroken;
    return {};
  }
  const std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

  const qint64 width = heif_image_handle_get_width(handle.get());
  const qint64 height = heif_image_handle_get_height(handle.get());
  const qint64 storedWidth = heif_image_handle_get_ispe_width(handle.get());
  const qint64 storedHeight = heif_image_handle_get_ispe_height(handle.get());
  if (width <= 0 || height <= 0) {
    *reason = QStringLiteral("The picture's size cannot be read.");
    return {};
  }
  if (!PictureFiles::sizeCanBeOpened(width, height) || !PictureFiles::sizeCanBeOpened(storedWidth, storedHeight)) {
    *reason = tooLarge(std::max(width, storedWidth), std::max(height, storedHeight));
    return {};
  }

  const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
  const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  if (!options) {
    *reason = kNoMemory;
    return {};
  }
  options->ignore_transformations = 0;  // libheif turns and mirrors the picture as irot and imir say
  options->convert_hdr_to_8bit = 0;     // deep samples are rounded here, exactly
  heif_image* rawImage = nullptr;
  const heif_error decoded = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
  std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
  if (decoded.code != heif_error_Ok || !image) {
    *reason = decoded.code == heif_error_Memory_allocation_error ? kNoMemory : kBroken;
    return {};
  }

  const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  int stride = 0;
  const uint8_t* samples = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int bytesPerPixel = (deep ? 2 : 1) * (alpha ? 4 : 3);
  if (!samples || decodedWidth <= 0 || decodedHeight <= 0 || bits < 8 || bits > 16 ||
      qint64(stride) < qint64(decodedWidth) * bytesPerPixel) {
    *reason = kBroken;
    return {};
  }
  // The coded stream may state another size than the boxes did.
  if (!PictureFiles::sizeCanBeOpened(decodedWidth, decodedHeight)) {
    *reason = tooLarge(decodedWidth, decodedHeight);
    return {};
  }

  // libheif 1.15 decodes only into its own buffer: the picture is made
  // beside it, filled row by row, and libheif's buffer goes before anything
  // else is taken. The two together are the peak of an Open.
  PictureFormats::Decoded result;
  result.picture = Picture::unfilled(decodedWidth, decodedHeight);
  if (result.picture.isNull()) {
    *reason = kNoMemory;
    return {};
  }
  const bool premultiplied = alpha && heif_image_is_premultiplied_alpha(image.get());
  copyRows(samples, stride, deep, bits, alpha, premultiplied, result.picture);
  image.reset();
  result.colour = colourOf(handle.get());
  return result;
}

}  // namespace HeifReader
