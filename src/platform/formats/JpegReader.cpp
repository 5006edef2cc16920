#include "platform/formats/JpegReader.h"

#include <QSysInfo>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <map>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/PictureFiles.h"
#include "platform/formats/Bands.h"
#include "platform/formats/ColourToSrgb.h"
#include "platform/formats/Orientation.h"

namespace JpegReader {
namespace {

using PictureFormats::kMaxMetadataBytes;

// A progressive file may hold any number of scans, and each pass over the
// whole picture costs time: more than this is refused (encoders write ten
// or so).
constexpr int kMaxScans = 100;

struct Segment {
  const uchar* data;
  qsizetype size;
};

// Everything the library's callbacks reach through client_data. Plain
// data only: the library leaves by longjmp, past any destructor.
struct Reading {
  jpeg_error_mgr errors;
  jmp_buf jump;
  jpeg_progress_mgr progress;
  bool truncated = false;
  bool tooManyScans = false;
  int scanAtTruncation = 0;
  Segment exif{nullptr, 0};
  Segment iccSegments[256] = {};
  int iccCount = 0;  // the segment count the profile's segments state
  bool iccBroken = false;
};

Reading* readingOf(j_common_ptr info) { return static_cast<Reading*>(info->client_data); }

void leave(j_common_ptr info) { std::longjmp(readingOf(info)->jump, 1); }

void noteMessage(j_common_ptr info, int level) {
  Reading* reading = readingOf(info);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF && !reading->truncated) {
    reading->truncated = true;
    reading->scanAtTruncation = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
  }
}

void countScans(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    readingOf(info)->tooManyScans = true;
    leave(info);
  }
}

// APP1 and APP2: noted where they lie in the file (jpeg_mem_src hands the
// library the file itself), then skipped.
boolean readAppSegment(j_decompress_ptr info) {
  Reading* reading = readingOf(reinterpret_cast<j_common_ptr>(info));
  jpeg_source_mgr* source = info->src;
  const int marker = info->unread_marker;
  if (source->bytes_in_buffer < 2) {
    source->next_input_byte += source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    return TRUE;
  }
  const qsizetype length = qsizetype(source->next_input_byte[0]) << 8 | source->next_input_byte[1];
  const uchar* payload = source->next_input_byte + 2;
  const qsizetype available = qsizetype(source->bytes_in_buffer) - 2;
  const qsizetype size = length - 2;
  if (size < 0 || size > available) {
    source->next_input_byte += source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    return TRUE;
  }
  if (marker == JPEG_APP0 + 1 && !reading->exif.data && size > 6 && std::equal(payload, payload + 6, "Exif\0\0")) {
    reading->exif = {payload, size};
  } else if (marker == JPEG_APP0 + 2 && size > 14 && std::equal(payload, payload + 12, "ICC_PROFILE\0")) {
    const int sequence = payload[12], count = payload[13];
    if (sequence == 0 || sequence > count || (reading->iccCount && reading->iccCount != count) ||
        reading->iccSegments[sequence].data) {
      reading->iccBroken = true;
    } else {
      reading->iccCount = count;
      reading->iccSegments[sequence] = {payload + 14, size - 14};
    }
  }
  source->next_input_byte += 2 + size;
  source->bytes_in_buffer -= std::size_t(2 + size);
  return TRUE;
}

// The profile's segments in order, or empty when one is missing, doubled,
// or the whole is above the metadata cap.
QByteArray iccProfileOf(const Reading& reading) {
  if (reading.iccBroken || reading.iccCount == 0) return {};
  qint64 total = 0;
  for (int i = 1; i <= reading.iccCount; ++i) {
    if (!reading.iccSegments[i].data) return {};
    total += reading.iccSegments[i].size;
  }
  if (total > kMaxMetadataBytes) return {};
  QByteArray profile;
  profile.reserve(qsizetype(total));
  for (int i = 1; i <= reading.iccCount; ++i)
    profile.append(reinterpret_cast<const char*>(reading.iccSegments[i].data), reading.iccSegments[i].size);
  return profile;
}

struct Decompressor {
  jpeg_decompress_struct info;
  Reading reading;
  Decompressor() {
    info.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = leave;
    reading.errors.emit_message = noteMessage;
    info.client_data = &reading;
    jpeg_create_decompress(&info);
    reading.progress.progress_monitor = countScans;
    info.progress = &reading.progress;
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// The header, up to the first scan. False when the library gave up.
bool readHeader(Decompressor& jpeg, const QByteArray& bytes) {
  if (setjmp(jpeg.reading.jump)) return false;
  jpeg_mem_src(&jpeg.info, reinterpret_cast<const uchar*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
  jpeg_set_marker_processor(&jpeg.info, JPEG_APP0 + 1, readAppSegment);
  jpeg_set_marker_processor(&jpeg.info, JPEG_APP0 + 2, readAppSegment);
  return jpeg_read_header(&jpeg.info, TRUE) == JPEG_HEADER_OK;
}

// Rows into rows[y] (4 bytes a pixel, as out_color_space has them), until
// the end or the data runs out. Returns the number of rows that hold the
// file's data; -1 when the library gave up before any.
int readRows(Decompressor& jpeg, uchar** rows) {
  // volatile: read after a longjmp back here.
  volatile int goodRows = -1;
  if (setjmp(jpeg.reading.jump)) return goodRows;
  jpeg_start_decompress(&jpeg.info);
  // A progressive file's scans are all read by now: a cut after its first
  // scan still gives the whole picture, coarser.
  if (jpeg.reading.truncated && (!jpeg.info.progressive_mode || jpeg.reading.scanAtTruncation <= 1)) return -1;
  const bool wholeBeforeRows = jpeg.reading.truncated;
  goodRows = 0;
  while (jpeg.info.output_scanline < jpeg.info.output_height) {
    const int first = int(jpeg.info.output_scanline);
    jpeg_read_scanlines(&jpeg.info, rows + first, jpeg.info.output_height - JDIMENSION(first));
    if (jpeg.reading.truncated && !wholeBeforeRows) return goodRows;
    goodRows = int(jpeg.info.output_scanline);
  }
  return goodRows;
}

}  // namespace

bool recognises(const QByteArray& bytes) { return bytes.size() >= 3 && bytes.startsWith("\xff\xd8\xff"); }

PictureFormats::Decoded read(const QByteArray& bytes, QString* reason) {
  PictureFormats::Decoded decoded;
  Decompressor jpeg;
  if (!readHeader(jpeg, bytes)) {
    *reason = jpeg.reading.truncated ? QStringLiteral("The picture file is truncated.")
                                     : QStringLiteral("The picture file is broken.");
    return decoded;
  }
  const int width = int(jpeg.info.image_width), height = int(jpeg.info.image_height);
  if (!PictureFiles::sizeCanBeOpened(jpeg.info.image_width, jpeg.info.image_height)) {
    *reason = QStringLiteral("The picture's size (%1 x %2) is more than the program opens.")
                  .arg(jpeg.info.image_width)
                  .arg(jpeg.info.image_height);
    return decoded;
  }
  const bool cmyk = jpeg.info.jpeg_color_space == JCS_CMYK || jpeg.info.jpeg_color_space == JCS_YCCK;
  jpeg.info.out_color_space =
      cmyk ? JCS_CMYK : QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  const QByteArray profile = iccProfileOf(jpeg.reading);
  if (jpeg.reading.exif.data)
    decoded.orientation = Orientation::fromExif(
        QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg.reading.exif.data), jpeg.reading.exif.size));

  Picture picture = Picture::unfilled(width, height);
  if (picture.isNull()) {
    *reason = QStringLiteral("There is not enough memory for the picture.");
    return decoded;
  }
  // CMYK rows land in a buffer of their own, 4 bytes a pixel like the
  // picture's, and are converted in place.
  uchar* bits = picture.image().bits();
  const qsizetype stride = picture.image().bytesPerLine();
  std::vector<uchar*> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows[std::size_t(y)] = bits + stride * y;
  const int goodRows = readRows(jpeg, rows.data());
  if (goodRows <= 0) {
    *reason = jpeg.reading.tooManyScans        ? QStringLiteral("The picture file holds too many scans.")
              : jpeg.reading.truncated         ? QStringLiteral("The picture file is truncated.")
                                               : QStringLiteral("The picture file is broken.");
    return decoded;
  }
  for (int y = goodRows; y < height; ++y) std::fill_n(picture.row(y), width, 0xff000000u);
  if (cmyk) {
    const ColourToSrgb::CmykToSrgb toSrgb(profile);
    // Adobe's files store ink inverted (255 = none).
    const bool inverted = jpeg.info.saw_Adobe_marker;
    // A profile's CMYK is a 4-dimensional table, tens of ns a pixel: in
    // bands over the cores.
    Bands::overRows(goodRows, qint64(width) * goodRows, 1, [&](int first, int end) {
      std::vector<uchar> inks(std::size_t(width) * 4);
      for (int y = first; y < end; ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + stride * y);
        const auto* samples = reinterpret_cast<const uchar*>(row);
        for (std::size_t i = 0; i < inks.size(); ++i) inks[i] = inverted ? uchar(255 - samples[i]) : samples[i];
        toSrgb.convertRow(inks.data(), row, width);
      }
    });
  } else {
    decoded.colour.icc = profile;
  }
  decoded.picture = picture;
  return decoded;
}

}  // namespace JpegReader
