#include "platform/formats/HeifReader.h"

#include <QHash>
#include <libheif/heif.h>
#include <algorithm>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "platform/PictureFiles.h"
#include "platform/formats/Bands.h"
#include "platform/formats/HeifAv1Decoder.h"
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
  const heif_error read = heif_image_handle_get_nclx_color_profile(handle, &raw);
  // libheif 1.15 hands out the profile it made even when it refuses its
  // code points, with an error: it is ours to free either way.
  const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(raw);
  if (read.code == heif_error_Ok && nclx) {
    colour.hasCicp = true;
    colour.colourPrimaries = int(nclx->color_primaries);
    colour.transferCharacteristics = int(nclx->transfer_characteristics);
  }
  return colour;
}

// ---- From libheif's image to the picture's rows
//
// libheif 1.15 turns every YCbCr picture into planes of R, G and B (4:4:4,
// the coded depth) as it decodes, before it turns and mirrors it, whatever
// it is asked for: asked for YCbCr, it converts those planes back. Grey
// pictures stay one plane. So the planes it holds are asked for as they
// are (colorspace and chroma undefined) and made into the picture's pixels
// here; asked for interleaved RGB, libheif would interleave them into a
// buffer of its own first.

// One plane of libheif's image: `bits` deep, one byte a sample up to 8,
// two (in the machine's order) beyond.
struct Plane {
  const uchar* samples = nullptr;
  int stride = 0;
  int bits = 0;
  bool deep() const { return bits > 8; }
};

// The planes the picture is made of: red, green and blue (one grey plane
// three times), and alpha when the picture has it.
struct Planes {
  Plane red, green, blue, alpha;
  bool premultiplied = false;
};

// The planes of a decoded image whose layout is read here (planar RGB, or
// grey of 8 bits), each as large as the image; false for any other (read
// through libheif's interleaved RGB instead).
bool planesOf(heif_image* image, int width, int height, Planes* planes) {
  const auto plane = [&](heif_channel channel, Plane* out) {
    if (!heif_image_has_channel(image, channel) || heif_image_get_width(image, channel) != width ||
        heif_image_get_height(image, channel) != height)
      return false;
    out->bits = heif_image_get_bits_per_pixel_range(image, channel);
    out->samples = heif_image_get_plane_readonly(image, channel, &out->stride);
    return out->samples && out->bits >= 8 && out->bits <= 16 &&
           qint64(out->stride) >= qint64(width) * (out->deep() ? 2 : 1);
  };
  const heif_colorspace colorspace = heif_image_get_colorspace(image);
  const heif_chroma chroma = heif_image_get_chroma_format(image);
  if (colorspace == heif_colorspace_RGB && chroma == heif_chroma_444) {
    if (!plane(heif_channel_R, &planes->red) || !plane(heif_channel_G, &planes->green) ||
        !plane(heif_channel_B, &planes->blue) || planes->green.bits != planes->red.bits ||
        planes->blue.bits != planes->red.bits)
      return false;
  } else if (colorspace == heif_colorspace_monochrome && chroma == heif_chroma_monochrome) {
    // libheif makes deep grey into RGB through its YCbCr steps (and the
    // range nclx states); only 8-bit grey it copies as it is.
    if (!plane(heif_channel_Y, &planes->red) || planes->red.deep()) return false;
    planes->green = planes->blue = planes->red;
  } else {
    return false;
  }
  if (heif_image_has_channel(image, heif_channel_Alpha)) {
    if (!plane(heif_channel_Alpha, &planes->alpha)) return false;
    planes->premultiplied = heif_image_is_premultiplied_alpha(image);
  }
  return true;
}

// Hands the memory of a plane's rows [first, end) back to the system, whole
// pages only, once they are read: libheif's planes of a large picture are
// more than the room an Open may take beside the picture, and libheif
// frees them only all at once, after the picture is filled. Nothing reads
// them again; the image is released next.
class RowsGivenBack {
public:
  explicit RowsGivenBack(const Plane& plane) : plane_(plane) {}
  void upTo(int first, int end) {
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = std::max(givenBack_, (quintptr(plane_.samples + qint64(first) * plane_.stride) + page - 1) & ~(page - 1));
    const quintptr stop = quintptr(plane_.samples + qint64(end) * plane_.stride) & ~(page - 1);
    if (begin >= stop) return;
    ::madvise(reinterpret_cast<void*>(begin), stop - begin, MADV_DONTNEED);
    givenBack_ = stop;
  }

private:
  Plane plane_;
  quintptr givenBack_ = 0;
};

// The samples of one row of a plane as 0..max, clipped to max (a broken
// stream may set bits beyond `bits`).
quint32 sampleAt(const Plane& plane, const uchar* row, int x) {
  if (!plane.deep()) return row[x];
  const quint32 max = (quint32(1) << plane.bits) - 1;
  return std::min<quint32>(reinterpret_cast<const quint16*>(row)[x], max);
}

// Rows [first, end) of the planes into 0xffRRGGBB: deeper samples to 8 bits
// as round(v * 255 / max), see-through ones on white (Samples.h), colour
// and alpha each in units of their own maximum.
void planeRows(const Planes& planes, const std::vector<uchar>& eight, int first, int end, int width, uchar* bits,
               qsizetype bytesPerLine) {
  const Plane& alpha = planes.alpha;
  const quint64 colourMax = (quint64(1) << planes.red.bits) - 1;
  const quint64 alphaMax = (quint64(1) << alpha.bits) - 1;
  // c / Mc * a / Ma + (1 - a / Ma), or premultiplied c / Mc + (1 - a / Ma)
  // (at most 1), in units of Mc * Ma, to 8 bits.
  const auto onWhite = [&](quint64 c, quint64 a) {
    const quint64 units = planes.premultiplied ? std::min(c * alphaMax + colourMax * (alphaMax - a), colourMax * alphaMax)
                                               : c * a + colourMax * (alphaMax - a);
    return quint32(Samples::rounded(units * 255, colourMax * alphaMax));
  };
  for (int y = first; y < end; ++y) {
    const uchar* red = planes.red.samples + qint64(y) * planes.red.stride;
    const uchar* green = planes.green.samples + qint64(y) * planes.green.stride;
    const uchar* blue = planes.blue.samples + qint64(y) * planes.blue.stride;
    auto* out = reinterpret_cast<quint32*>(bits + bytesPerLine * y);
    if (!alpha.samples) {
      if (!planes.red.deep()) {
        for (int x = 0; x < width; ++x) out[x] = Samples::rgb(red[x], green[x], blue[x]);
      } else {
        for (int x = 0; x < width; ++x)
          out[x] = Samples::rgb(eight[sampleAt(planes.red, red, x)], eight[sampleAt(planes.green, green, x)],
                                eight[sampleAt(planes.blue, blue, x)]);
      }
      continue;
    }
    const uchar* see = alpha.samples + qint64(y) * alpha.stride;
    if (!planes.red.deep() && !alpha.deep()) {
      if (planes.premultiplied) {
        for (int x = 0; x < width; ++x)
          out[x] = Samples::rgb(Samples::premultipliedOnWhite8(red[x], see[x]),
                                Samples::premultipliedOnWhite8(green[x], see[x]),
                                Samples::premultipliedOnWhite8(blue[x], see[x]));
      } else {
        for (int x = 0; x < width; ++x)
          out[x] = Samples::rgb(Samples::onWhite8(red[x], see[x]), Samples::onWhite8(green[x], see[x]),
                                Samples::onWhite8(blue[x], see[x]));
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const quint64 a = sampleAt(alpha, see, x);
      out[x] = Samples::rgb(onWhite(sampleAt(planes.red, red, x), a), onWhite(sampleAt(planes.green, green, x), a),
                            onWhite(sampleAt(planes.blue, blue, x), a));
    }
  }
}

// The planes into the picture, in bands over the cores, each band handing
// back the planes' rows it has read as it goes.
void fromPlanes(const Planes& planes, Picture& picture) {
  std::vector<uchar> eight;
  if (planes.red.deep()) {
    const quint64 max = (quint64(1) << planes.red.bits) - 1;
    eight.resize(std::size_t(max) + 1);
    for (quint64 v = 0; v <= max; ++v) eight[v] = uchar(Samples::toEightBits(v, planes.red.bits));
  }
  // Rows between two hand-backs: a few hundred KB of each plane.
  constexpr int kRowsPerStep = 64;
  const int width = picture.Width(), height = picture.Height();
  uchar* bits = picture.image().bits();  // detached here, once, before the bands write
  const qsizetype bytesPerLine = picture.image().bytesPerLine();
  Bands::overRows(height, qint64(width) * height, 1, [&](int first, int end) {
    std::vector<RowsGivenBack> givenBack;
    for (const Plane* plane : {&planes.red, &planes.green, &planes.blue, &planes.alpha})
      if (plane->samples && (plane == &planes.red || plane->samples != planes.red.samples))
        givenBack.emplace_back(*plane);
    for (int step = first; step < end; step += kRowsPerStep) {
      const int stepEnd = std::min(end, step + kRowsPerStep);
      planeRows(planes, eight, step, stepEnd, width, bits, bytesPerLine);
      for (RowsGivenBack& plane : givenBack) plane.upTo(first, stepEnd);
    }
  });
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

  // AV1 through our own decoder (dav1d one frame at a time), in place
  // before libheif decodes anything.
  HeifAv1Decoder::registerOnce();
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

  const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
  if (!options) {
    *reason = kNoMemory;
    return {};
  }
  options->ignore_transformations = 0;  // libheif turns and mirrors the picture as irot and imir say
  options->convert_hdr_to_8bit = 0;     // deep samples are rounded here, exactly
  const auto decode = [&](heif_colorspace colorspace, heif_chroma chroma) {
    heif_image* rawImage = nullptr;
    const heif_error decoded = heif_decode_image(handle.get(), &rawImage, colorspace, chroma, options.get());
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    if (decoded.code != heif_error_Ok || !image) {
      *reason = decoded.code == heif_error_Memory_allocation_error ? kNoMemory : kBroken;
      image.reset();
    }
    return image;
  };
  // The coded stream may state another size than the boxes did.
  const auto newPicture = [&](int decodedWidth, int decodedHeight) {
    if (decodedWidth <= 0 || decodedHeight <= 0) {
      *reason = kBroken;
      return Picture();
    }
    if (!PictureFiles::sizeCanBeOpened(decodedWidth, decodedHeight)) {
      *reason = tooLarge(decodedWidth, decodedHeight);
      return Picture();
    }
    Picture picture = Picture::unfilled(decodedWidth, decodedHeight);
    if (picture.isNull()) *reason = kNoMemory;
    return picture;
  };

  PictureFormats::Decoded result;
  std::unique_ptr<heif_image, ImageDeleter> image = decode(heif_colorspace_undefined, heif_chroma_undefined);
  if (!image) return {};
  const int decodedWidth = heif_image_get_primary_width(image.get());
  const int decodedHeight = heif_image_get_primary_height(image.get());
  Planes planes;
  if (planesOf(image.get(), decodedWidth, decodedHeight, &planes)) {
    result.picture = newPicture(decodedWidth, decodedHeight);
    if (result.picture.isNull()) return {};
    fromPlanes(planes, result.picture);
  } else {
    // A layout not read here (deep grey, planes of unlike sizes or depths):
    // libheif's own interleaved RGB, decoded again.
    image.reset();
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
    image = decode(heif_colorspace_RGB, deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB));
    if (!image) return {};
    const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* samples = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int interleavedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int bytesPerPixel = (deep ? 2 : 1) * (alpha ? 4 : 3);
    if (!samples || bits < 8 || bits > 16 || qint64(stride) < qint64(interleavedWidth) * bytesPerPixel) {
      *reason = kBroken;
      return {};
    }
    result.picture = newPicture(interleavedWidth, heif_image_get_height(image.get(), heif_channel_interleaved));
    if (result.picture.isNull()) return {};
    copyRows(samples, stride, deep, bits, alpha, alpha && heif_image_is_premultiplied_alpha(image.get()), result.picture);
  }
  // libheif's planes go before anything else is taken.
  image.reset();
  result.colour = colourOf(handle.get());
  return result;
}

}  // namespace HeifReader
