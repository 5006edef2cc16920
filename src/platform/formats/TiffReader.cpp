#include "platform/formats/TiffReader.h"

#include <tiffio.h>


#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/PictureFiles.h"
#include "platform/formats/Bands.h"
#include "platform/PixelMemory.h"
#include "platform/formats/ColourToSrgb.h"
#include "platform/formats/Samples.h"

namespace TiffReader {
namespace {

// The most one strip, tile or band of rows may take once decoded. A larger
// strip is read a row at a time; a larger tile is refused (real files use
// tiles of a few hundred pixels a side).
constexpr qint64 kMaxBufferBytes = qint64(32) << 20;
// libtiff's largest single allocation, for the values of a tag above all: a
// larger tag (a layered editor's private data, say) is skipped, not read.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(32) << 20;

const QString kBroken = QStringLiteral("The picture file is broken.");

// ---- libtiff over the bytes in memory ------------------------------------

struct Source {
  const QByteArray& bytes;
  qint64 position = 0;
  QString firstError;
};

Source& sourceOf(thandle_t handle) { return *static_cast<Source*>(handle); }

tmsize_t readSource(thandle_t handle, void* buffer, tmsize_t size) {
  Source& source = sourceOf(handle);
  const qint64 available = std::max<qint64>(0, source.bytes.size() - source.position);
  const qint64 count = std::clamp<qint64>(size, 0, available);
  if (count > 0) std::memcpy(buffer, source.bytes.constData() + source.position, std::size_t(count));
  source.position += count;
  return tmsize_t(count);
}

tmsize_t writeSource(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekSource(thandle_t handle, toff_t offset, int whence) {
  Source& source = sourceOf(handle);
  const qint64 base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? source.bytes.size() : 0;
  // Offsets past 2^63 stand for negative ones (SEEK_CUR, SEEK_END).
  const qint64 target = base + qint64(offset);
  if (target < 0) return toff_t(-1);
  source.position = target;
  return toff_t(target);
}

int closeSource(thandle_t) { return 0; }

toff_t sizeOfSource(thandle_t handle) { return toff_t(sourceOf(handle).bytes.size()); }

// The bytes are in memory already: libtiff reads strips and tiles in place,
// and allocates no buffer for their compressed bytes.
int mapSource(thandle_t handle, void** base, toff_t* size) {
  const QByteArray& bytes = sourceOf(handle).bytes;
  *base = const_cast<char*>(bytes.constData());
  *size = toff_t(bytes.size());
  return 1;
}

void unmapSource(thandle_t, void*, toff_t) {}

int keepFirstError(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  Source& source = *static_cast<Source*>(userData);
  if (source.firstError.isEmpty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    source.firstError = module && *module ? QString::fromUtf8(module) + QStringLiteral(": ") + QString::fromUtf8(text)
                                          : QString::fromUtf8(text);
  }
  return 1;  // handled: libtiff's global handler (which prints) is not called
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

TiffHandle openTiff(Source& source) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return {};
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
  // Opening reads the header and the first directory only: the pages after
  // it are never walked.
  TiffHandle tiff(TIFFClientOpenExt("picture", "r", &source, readSource, writeSource, seekSource, closeSource,
                                    sizeOfSource, mapSource, unmapSource, options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

// ---- what the directory says ---------------------------------------------

enum class Colour { Grey, GreyWhiteIsZero, Palette, Rgb, Cmyk };

constexpr int kMaxSlots = 5;  // up to four colour samples and an alpha sample

struct Layout {
  int width = 0, height = 0;
  int bits = 0;
  int samplesPerPixel = 0;
  bool planes = false;  // each sample in a plane of its own
  Colour colour = Colour::Rgb;
  int colourSamples = 0;
  int alphaSample = -1;  // the sample holding alpha, or -1
  bool premultiplied = false;
  std::vector<quint32> palette;  // 0xffRRGGBB for each index
  const ColourToSrgb::CmykToSrgb* cmyk = nullptr;

  int slotCount() const { return colourSamples + (alphaSample >= 0 ? 1 : 0); }
  int sampleOfSlot(int slot) const { return slot < colourSamples ? slot : alphaSample; }
};

// The layout our own converter reads, or nothing when libtiff's RGBA
// conversion (or no one) must take the file.
std::optional<Layout> ownLayout(TIFF* tiff, int width, int height) {
  Layout layout;
  layout.width = width;
  layout.height = height;
  uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, photometric = 0,
           compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return {};
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return {};
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) return {};
  layout.bits = bits;
  layout.samplesPerPixel = samples;
  layout.planes = planar == PLANARCONFIG_SEPARATE && samples > 1;

  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: layout.colour = Colour::Grey, layout.colourSamples = 1; break;
    case PHOTOMETRIC_MINISWHITE: layout.colour = Colour::GreyWhiteIsZero, layout.colourSamples = 1; break;
    case PHOTOMETRIC_PALETTE: layout.colour = Colour::Palette, layout.colourSamples = 1; break;
    case PHOTOMETRIC_RGB: layout.colour = Colour::Rgb, layout.colourSamples = 3; break;
    case PHOTOMETRIC_SEPARATED: {
      uint16_t inkSet = INKSET_CMYK;
      TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
      if (inkSet != INKSET_CMYK) return {};
      layout.colour = Colour::Cmyk, layout.colourSamples = 4;
      break;
    }
    case PHOTOMETRIC_YCBCR:
      // libjpeg turns the samples of a JPEG-compressed file into RGB; other
      // YCbCr is libtiff's RGBA conversion's.
      if (compression != COMPRESSION_JPEG || layout.planes || bits != 8) return {};
      if (!TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return {};
      layout.colour = Colour::Rgb, layout.colourSamples = 3;
      break;
    default: return {};
  }
  if (samples < layout.colourSamples || samples > 64) return {};

  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  for (int i = 0; i < extraCount && layout.colourSamples + i < samples; ++i)
    if (extraKinds[i] == EXTRASAMPLE_ASSOCALPHA || extraKinds[i] == EXTRASAMPLE_UNASSALPHA) {
      layout.alphaSample = layout.colourSamples + i;
      layout.premultiplied = extraKinds[i] == EXTRASAMPLE_ASSOCALPHA;
      break;
    }
  // As libtiff's own RGBA conversion reads it: a fourth sample of RGB that
  // the file does not describe is premultiplied alpha.
  if (extraCount == 0 && photometric == PHOTOMETRIC_RGB && samples == 4)
    layout.alphaSample = 3, layout.premultiplied = true;

  if (layout.colour == Colour::Palette) {
    uint16_t *red, *green, *blue;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return {};
    layout.palette.resize(std::size_t(1) << bits);  // libtiff reads exactly this many entries
    for (std::size_t i = 0; i < layout.palette.size(); ++i)
      layout.palette[i] = Samples::rgb(Samples::eightBits(red[i]), Samples::eightBits(green[i]),
                                       Samples::eightBits(blue[i]));
  }
  return layout;
}

// ---- samples to pixels -----------------------------------------------------

// One row's samples of Bits bits each, packed from the most significant bit
// (libtiff has already put 16-bit samples in the machine's order and bits
// in the usual order).
template <int Bits>
quint32 sampleAt(const uchar* row, qint64 index) {
  if constexpr (Bits == 8) {
    return row[index];
  } else if constexpr (Bits == 16) {
    quint16 value;
    std::memcpy(&value, row + 2 * index, 2);
    return value;
  } else {
    const qint64 bit = index * Bits;
    return (row[bit >> 3] >> (8 - Bits - (bit & 7))) & ((1u << Bits) - 1);
  }
}

// Where each slot's samples are in a row: in one interleaved row, sample s
// of pixel x at x * stride + s; in planes, each slot its own row, stride 1.
struct RowSamples {
  const uchar* rows[kMaxSlots];
  int offsets[kMaxSlots];
  int stride;
};

template <int Bits>
struct Converter {
  static constexpr quint32 kMax = (1u << Bits) - 1;

  static quint32 eight(quint32 value) {
    if constexpr (Bits == 8) return value;
    return Samples::toEightBits(value, Bits);
  }
  static quint32 onWhite(quint32 colour, quint32 alpha, bool premultiplied) {
    if (premultiplied) return eight(std::min(colour + (kMax - alpha), kMax));
    if constexpr (Bits == 8) return Samples::onWhite8(colour, alpha);
    if constexpr (Bits == 16) return Samples::onWhite16(colour, alpha);
    return quint32(Samples::rounded((quint64(colour) * alpha + quint64(kMax) * (kMax - alpha)) * 255,
                                    quint64(kMax) * kMax));
  }

  // count pixels of the row into out; cmykRow holds 4 * count bytes.
  static void row(const Layout& layout, const RowSamples& samples, int count, quint32* out, uchar* cmykRow) {
    const int stride = samples.stride;
    auto at = [&](int slot, int x) {
      return sampleAt<Bits>(samples.rows[slot], qint64(x) * stride + samples.offsets[slot]);
    };
    const bool alpha = layout.alphaSample >= 0;
    const int alphaSlot = layout.colourSamples;
    const bool premultiplied = layout.premultiplied;
    switch (layout.colour) {
      case Colour::Grey:
      case Colour::GreyWhiteIsZero: {
        const bool whiteIsZero = layout.colour == Colour::GreyWhiteIsZero;
        for (int x = 0; x < count; ++x) {
          quint32 grey = at(0, x);
          if (whiteIsZero) grey = kMax - grey;
          grey = alpha ? onWhite(grey, at(alphaSlot, x), premultiplied) : eight(grey);
          out[x] = Samples::rgb(grey, grey, grey);
        }
        break;
      }
      case Colour::Palette:
        for (int x = 0; x < count; ++x) {
          const quint32 colour = layout.palette[at(0, x)];
          if (!alpha) {
            out[x] = colour;
            continue;
          }
          // The palette's colours are 8-bit already: alpha is laid in 8 bits.
          const quint32 alpha8 = eight(at(alphaSlot, x));
          out[x] = Samples::rgb(Samples::onWhite8(colour >> 16 & 0xff, alpha8),
                                Samples::onWhite8(colour >> 8 & 0xff, alpha8), Samples::onWhite8(colour & 0xff, alpha8));
        }
        break;
      case Colour::Rgb:
        if constexpr (Bits == 8) {
          if (!alpha && stride == 3) {  // the usual file: worth a loop of its own
            const uchar* in = samples.rows[0];
            for (int x = 0; x < count; ++x, in += 3) out[x] = Samples::rgb(in[0], in[1], in[2]);
            break;
          }
        }
        for (int x = 0; x < count; ++x) {
          if (alpha) {
            const quint32 a = at(alphaSlot, x);
            out[x] = Samples::rgb(onWhite(at(0, x), a, premultiplied), onWhite(at(1, x), a, premultiplied),
                                  onWhite(at(2, x), a, premultiplied));
          } else {
            out[x] = Samples::rgb(eight(at(0, x)), eight(at(1, x)), eight(at(2, x)));
          }
        }
        break;
      case Colour::Cmyk:
        // See-through ink over white paper is less ink: premultiplied
        // samples are the inks on white already, others are scaled by alpha.
        for (int x = 0; x < count; ++x) {
          const quint32 a = alpha && !premultiplied ? at(alphaSlot, x) : kMax;
          for (int ink = 0; ink < 4; ++ink)
            cmykRow[4 * x + ink] =
                uchar(Samples::rounded(quint64(at(ink, x)) * a * 255, quint64(kMax) * kMax));
        }
        layout.cmyk->convertRow(cmykRow, out, count);
        break;
    }
  }
};

using RowFunction = void (*)(const Layout&, const RowSamples&, int, quint32*, uchar*);

RowFunction rowFunctionFor(int bits) {
  switch (bits) {
    case 1: return Converter<1>::row;
    case 2: return Converter<2>::row;
    case 4: return Converter<4>::row;
    case 8: return Converter<8>::row;
    default: return Converter<16>::row;
  }
}

// ---- decoding --------------------------------------------------------------

// A strip's or tile's bytes lie inside the file (checked before libtiff is
// asked to decode it).
bool pieceInFile(TIFF* tiff, uint32_t piece, qint64 fileSize) {
  int error = 0;
  const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, piece, &error);
  const uint64_t size = TIFFGetStrileByteCountWithErr(tiff, piece, &error);
  return !error && size > 0 && offset <= uint64_t(fileSize) && size <= uint64_t(fileSize) - offset;
}

// How the picture is cut: bands of one strip (in every plane used) or one
// row of tiles, each decoded whole into a buffer of its own, then
// converted into the picture's rows.
struct Plan {
  bool tiled = false;
  uint32_t bandHeight = 0;  // rows per strip, or the tiles' height
  uint32_t tileWidth = 0;
  qint64 rowBytes = 0;      // a decoded row of one plane of a strip or tile
  qint64 pieceBytes = 0;    // a decoded strip or tile, one plane
  int bands = 0;
  bool rowByRow = false;    // a strip too large to decode whole
};

struct Decoding {
  TIFF* tiff;
  const Layout& layout;
  quint32* const* rows;  // the picture's rows, taken before any thread starts
  qint64 fileSize;
  RowFunction convert;
  std::vector<uchar> cmykRow;
  int piecesRead = 0;
  int piecesMissing = 0;  // strips or tiles whose bytes are not in the file

  bool present(uint32_t piece) {
    const bool inside = pieceInFile(tiff, piece, fileSize);
    if (!inside) ++piecesMissing;
    return inside;
  }

  void blacken(int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) std::fill_n(rows[y] + left, width, 0xff000000u);
  }

  // Rows of the samples in buffer (each slot's plane at slot * planeBytes,
  // rowBytes a row) into the picture at (left, top).
  void convertRows(const uchar* buffer, qint64 planeBytes, qint64 rowBytes, int left, int top, int width,
                   int height) {
    RowSamples samples;
    samples.stride = layout.planes ? 1 : layout.samplesPerPixel;
    for (int row = 0; row < height; ++row) {
      for (int slot = 0; slot < layout.slotCount(); ++slot) {
        samples.rows[slot] = buffer + (layout.planes ? slot * planeBytes : 0) + row * rowBytes;
        samples.offsets[slot] = layout.planes ? 0 : layout.sampleOfSlot(slot);
      }
      convert(layout, samples, width, rows[top + row] + left, cmykRow.data());
    }
  }

  int planesUsed() const { return layout.planes ? layout.slotCount() : 1; }
  uint16_t planeOf(int slot) const { return uint16_t(layout.planes ? layout.sampleOfSlot(slot) : 0); }
  qint64 bufferBytes(const Plan& plan) const { return plan.rowByRow ? plan.rowBytes : plan.pieceBytes * planesUsed(); }

  bool makePlan(Plan* plan, QString* reason) {
    plan->tiled = TIFFIsTiled(tiff);
    if (plan->tiled) {
      uint32_t tileWidth = 0, tileHeight = 0;
      TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
      TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
      plan->tileWidth = tileWidth;
      plan->bandHeight = tileHeight;
      plan->rowBytes = qint64(TIFFTileRowSize64(tiff));
      plan->pieceBytes = qint64(TIFFTileSize64(tiff));
      if (tileWidth == 0 || tileHeight == 0 || plan->rowBytes <= 0 || plan->pieceBytes <= 0) return false;
      if (plan->pieceBytes * planesUsed() > kMaxBufferBytes) {
        *reason = QStringLiteral("The picture's tiles are larger than the program reads.");
        return false;
      }
    } else {
      uint32_t rowsPerStrip = uint32_t(layout.height);
      TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      plan->bandHeight = std::clamp<uint32_t>(rowsPerStrip, 1, uint32_t(layout.height));
      plan->rowBytes = qint64(TIFFScanlineSize64(tiff));
      plan->pieceBytes = qint64(TIFFVStripSize64(tiff, plan->bandHeight));
      if (plan->rowBytes <= 0 || plan->pieceBytes <= 0) return false;
      if (plan->pieceBytes * planesUsed() > kMaxBufferBytes) {
        // Each plane would be decoded again from its start for every row.
        if (layout.planes) {
          *reason = QStringLiteral("The picture's strips are larger than the program reads.");
          return false;
        }
        plan->rowByRow = true;
      }
    }
    plan->bands = int((qint64(layout.height) + plan->bandHeight - 1) / plan->bandHeight);
    return true;
  }

  // Bands [first, end) into the picture; buffer holds bufferBytes(plan).
  void decodeBands(const Plan& plan, int first, int end, uchar* buffer) {
    if (plan.rowByRow) return decodeRowByRow(plan, buffer);
    for (int band = first; band < end; ++band) {
      const uint32_t top = uint32_t(band) * plan.bandHeight;
      const int height = int(std::min<uint32_t>(plan.bandHeight, uint32_t(layout.height) - top));
      const uint32_t pieceWidth = plan.tiled ? plan.tileWidth : uint32_t(layout.width);
      for (uint32_t left = 0; left < uint32_t(layout.width); left += pieceWidth) {
        const int width = int(std::min<uint32_t>(pieceWidth, uint32_t(layout.width) - left));
        bool read = true;
        for (int plane = 0; plane < planesUsed() && read; ++plane) {
          const uint32_t piece = plan.tiled ? TIFFComputeTile(tiff, left, top, 0, planeOf(plane))
                                            : TIFFComputeStrip(tiff, top, planeOf(plane));
          uchar* into = buffer + plane * plan.pieceBytes;
          read = present(piece) && (plan.tiled ? TIFFReadEncodedTile(tiff, piece, into, tmsize_t(-1))
                                               : TIFFReadEncodedStrip(tiff, piece, into, tmsize_t(-1))) >=
                                       (plan.tiled ? plan.pieceBytes : height * plan.rowBytes);
        }
        if (read) {
          convertRows(buffer, plan.pieceBytes, plan.rowBytes, int(left), int(top), width, height);
          ++piecesRead;
        } else {
          blacken(int(left), int(top), width, height);
        }
      }
    }
  }

  // A strip too large to decode whole (one strip for a whole large picture,
  // as some writers make it), a row at a time.
  void decodeRowByRow(const Plan& plan, uchar* buffer) {
    bool stripPresent = false;
    for (int y = 0; y < layout.height; ++y) {
      if (y % plan.bandHeight == 0) stripPresent = present(TIFFComputeStrip(tiff, uint32_t(y), 0));
      if (stripPresent && TIFFReadScanline(tiff, buffer, uint32_t(y), 0) == 1) {
        convertRows(buffer, 0, plan.rowBytes, 0, y, layout.width, 1);
        ++piecesRead;
      } else {
        blacken(0, y, layout.width, 1);
      }
    }
  }
};

// Threads that decode bands side by side, each with libtiff opened on the
// bytes on its own, for pictures where that pays; the buffers of all of them
// together stay within one band buffer's limit.
int workersFor(const Plan& plan, qint64 bufferBytes, qint64 pixels) {
  if (plan.rowByRow || pixels < (qint64(1) << 20)) return 1;
  // The cores this process may run on (one, under taskset -c N).
  const int cores = std::min(Bands::cores(), 8);
  const qint64 byMemory = kMaxBufferBytes / std::max<qint64>(bufferBytes, 1);
  return int(std::clamp<qint64>(std::min<qint64>({cores, byMemory, plan.bands / 4}), 1, cores));
}

// What libtiff's RGBA conversion reads (YCbCr outside JPEG, old-style JPEG,
// CIE L*a*b*), in bands of one strip or one row of tiles, each band read
// only when its strips or tiles (in every plane) lie inside the file. Its
// pixels are premultiplied 0xAABBGGRR.
bool readThroughRgba(TIFF* tiff, Picture& picture, qint64 fileSize, int* bandsRead, int* bandsMissing,
                     QString* reason) {
  char message[1024] = "";
  TIFFRGBAImage image;
  if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message)) {
    *reason = QStringLiteral("The picture's kind is not one the program reads (%1).").arg(QString::fromUtf8(message));
    return false;
  }
  const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> ending(&image, TIFFRGBAImageEnd);
  // Rows as stored: the orientation tag is the shared step's to apply.
  image.req_orientation = image.orientation;
  const int width = picture.Width(), height = picture.Height();
  const bool tiled = TIFFIsTiled(tiff);
  uint32_t bandHeight = uint32_t(height);
  if (tiled)
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &bandHeight);
  else
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &bandHeight);
  bandHeight = std::clamp<uint32_t>(bandHeight, 1, uint32_t(height));
  if (qint64(bandHeight) * width * 4 > kMaxBufferBytes) {
    *reason = QStringLiteral("The picture's strips are larger than the program reads.");
    return false;
  }
  std::vector<uint32_t> raster;
  try {
    raster.resize(std::size_t(bandHeight) * std::size_t(width));
  } catch (const std::bad_alloc&) {
    *reason = QStringLiteral("There is not enough memory for the picture.");
    return false;
  }
  const uint16_t planes = image.isContig ? 1 : image.samplesperpixel;
  for (int top = 0; top < height; top += int(bandHeight)) {
    const int rows = std::min(int(bandHeight), height - top);
    bool inside = true;
    for (uint16_t plane = 0; plane < planes && inside; ++plane) {
      const uint32_t first = tiled ? TIFFComputeTile(tiff, 0, uint32_t(top), 0, plane)
                                   : TIFFComputeStrip(tiff, uint32_t(top), plane);
      const uint32_t last = tiled ? TIFFComputeTile(tiff, uint32_t(width - 1), uint32_t(top), 0, plane) : first;
      for (uint32_t piece = first; piece <= last && inside; ++piece) inside = pieceInFile(tiff, piece, fileSize);
    }
    image.row_offset = top;
    image.col_offset = 0;
    const bool read = inside && TIFFRGBAImageGet(&image, raster.data(), uint32_t(width), uint32_t(rows)) != 0;
    ++*(read ? bandsRead : bandsMissing);
    for (int row = 0; row < rows; ++row) {
      quint32* out = picture.row(top + row);
      if (!read) {
        std::fill_n(out, width, 0xff000000u);
        continue;
      }
      const uint32_t* in = raster.data() + std::size_t(row) * std::size_t(width);
      for (int x = 0; x < width; ++x) {
        const quint32 abgr = in[x], clear = 255 - (abgr >> 24);
        out[x] = Samples::rgb(std::min(255u, (abgr & 0xff) + clear), std::min(255u, (abgr >> 8 & 0xff) + clear),
                              std::min(255u, (abgr >> 16 & 0xff) + clear));
      }
    }
  }
  return true;
}

// Decodes with our converter, on several threads where that pays. Each
// worker but the first opens libtiff on the bytes again; a worker that
// cannot leaves its bands to the calling thread.
bool decodeOwnLayout(const QByteArray& bytes, TIFF* tiff, const Layout& layout, quint32* const* rows,
                     QString* firstError, int* piecesRead, int* piecesMissing, QString* reason) {
  const std::size_t cmykBytes = layout.colour == Colour::Cmyk ? std::size_t(layout.width) * 4 : 0;
  Decoding first{tiff, layout, rows, bytes.size(), rowFunctionFor(layout.bits), std::vector<uchar>(cmykBytes)};
  Plan plan;
  if (!first.makePlan(&plan, reason)) return false;
  const qint64 bufferBytes = first.bufferBytes(plan);
  const int workers = workersFor(plan, bufferBytes, qint64(layout.width) * layout.height);
  auto bandsOf = [&](int worker) { return int(qint64(plan.bands) * worker / workers); };

  struct Worker {
    std::thread thread;
    bool done = false;
    int piecesRead = 0, piecesMissing = 0;
    QString firstError;
  };
  std::vector<Worker> others(std::size_t(workers - 1));
  for (int w = 1; w < workers; ++w) {
    Worker& worker = others[std::size_t(w - 1)];
    auto work = [&, w] {
      Source source{bytes, 0, {}};
      const TiffHandle own = openTiff(source);
      const std::optional<Layout> ownLayoutCopy = own ? ownLayout(own.get(), layout.width, layout.height) : std::nullopt;
      PixelMemory::Buffer buffer{std::size_t(bufferBytes)};
      if (!ownLayoutCopy || buffer.isNull()) return;
      Layout sameLayout = *ownLayoutCopy;
      sameLayout.cmyk = layout.cmyk;
      Decoding decoding{own.get(), sameLayout, rows, bytes.size(), first.convert, std::vector<uchar>(cmykBytes)};
      decoding.decodeBands(plan, bandsOf(w), bandsOf(w + 1), reinterpret_cast<uchar*>(buffer.data()));
      worker.piecesRead = decoding.piecesRead;
      worker.piecesMissing = decoding.piecesMissing;
      worker.firstError = source.firstError;
      worker.done = true;
    };
    try {
      worker.thread = std::thread(work);
    } catch (const std::system_error&) {
      // No thread to be had: the bands are decoded below, on this one.
    }
  }

  PixelMemory::Buffer buffer{std::size_t(bufferBytes)};
  if (buffer.isNull()) {
    for (Worker& worker : others)
      if (worker.thread.joinable()) worker.thread.join();
    *reason = QStringLiteral("There is not enough memory for the picture.");
    return false;
  }
  uchar* data = reinterpret_cast<uchar*>(buffer.data());
  first.decodeBands(plan, 0, bandsOf(1), data);
  for (int w = 1; w < workers; ++w) {
    Worker& worker = others[std::size_t(w - 1)];
    if (worker.thread.joinable()) worker.thread.join();
    if (!worker.done) {
      first.decodeBands(plan, bandsOf(w), bandsOf(w + 1), data);
      continue;
    }
    first.piecesRead += worker.piecesRead;
    first.piecesMissing += worker.piecesMissing;
    if (firstError->isEmpty()) *firstError = worker.firstError;
  }
  *piecesRead = first.piecesRead;
  *piecesMissing = first.piecesMissing;
  return true;
}

QString withDetail(const QString& sentence, const QString& detail) {
  if (detail.isEmpty()) return sentence;
  return sentence.left(sentence.size() - 1) + QStringLiteral(" (") + detail + QStringLiteral(").");
}

}  // namespace

bool recognises(const QByteArray& bytes) {
  return bytes.startsWith(QByteArrayLiteral("II\x2a\x00")) || bytes.startsWith(QByteArrayLiteral("MM\x00\x2a")) ||
         bytes.startsWith(QByteArrayLiteral("II\x2b\x00")) || bytes.startsWith(QByteArrayLiteral("MM\x00\x2b"));
}

PictureFormats::Decoded read(const QByteArray& bytes, QString* reason) {
  PictureFormats::Decoded decoded;
  Source source{bytes, 0, {}};
  const TiffHandle tiffHandle = openTiff(source);
  TIFF* tiff = tiffHandle.get();
  if (!tiff) {
    *reason = withDetail(kBroken, source.firstError);
    return {};
  }
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0) {
    *reason = withDetail(kBroken, source.firstError);
    return {};
  }
  if (!PictureFiles::sizeCanBeOpened(width, height)) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.").arg(width).arg(height);
    return {};
  }

  uint16_t orientation = ORIENTATION_TOPLEFT;
  if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8)
    decoded.orientation = orientation;
  QByteArray icc;
  uint32_t iccSize = 0;
  void* iccData = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &iccData) && iccData && iccSize > 0 &&
      iccSize <= PictureFormats::kMaxMetadataBytes)
    icc = QByteArray(static_cast<const char*>(iccData), int(iccSize));

  std::optional<Layout> layout = ownLayout(tiff, int(width), int(height));
  std::optional<ColourToSrgb::CmykToSrgb> cmyk;
  if (layout && layout->colour == Colour::Cmyk) {
    cmyk.emplace(icc);
    layout->cmyk = &*cmyk;
  }

  Picture picture = Picture::unfilled(int(width), int(height));
  if (picture.isNull()) {
    *reason = QStringLiteral("There is not enough memory for the picture.");
    return {};
  }
  int piecesRead = 0, piecesMissing = 0;
  QString why;
  if (layout) {
    std::vector<quint32*> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = picture.row(int(y));
    if (!decodeOwnLayout(bytes, tiff, *layout, rows.data(), &source.firstError, &piecesRead, &piecesMissing, &why)) {
      *reason = why.isEmpty() ? withDetail(kBroken, source.firstError) : why;
      return {};
    }
  } else if (!readThroughRgba(tiff, picture, bytes.size(), &piecesRead, &piecesMissing, &why)) {
    *reason = why;
    return {};
  }
  if (piecesRead == 0) {
    *reason = piecesMissing > 0 && source.firstError.isEmpty() ? QStringLiteral("The picture file is truncated.")
                                                               : withDetail(kBroken, source.firstError);
    return {};
  }

  decoded.picture = std::move(picture);
  // CMYK went through its profile here; libtiff's conversion of CIE L*a*b*
  // gives sRGB-like values its profile does not describe.
  uint16_t photometric = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (layout ? layout->colour != Colour::Cmyk : photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_RGB)
    decoded.colour.icc = icc;
  return decoded;
}

}  // namespace TiffReader
