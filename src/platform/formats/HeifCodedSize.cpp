/*
 * Walks a HEIF file's property associations and, for each item with a decoder configuration,
 * gathers the sizes its HEVC or AV1 headers state and holds them against its ispe. Boxes are read
 * in place; an item's bytes are joined from its iloc extents, split into NAL units or OBUs, and
 * just the sequence headers are parsed bit by bit. The first item that is too large or unreadable
 * ends the walk. Sizes are gathered afresh for each item, while the unit count is carried from one
 * to the next, so that it bounds the work for the whole file.
 */
#include "platform/formats/HeifCodedSize.h"

#include <QHash>
#include <vector>

#include "platform/formats/HeifBoxes.h"

namespace HeifCodedSize {
namespace {

using HeifBoxes::BoxReader;
using HeifBoxes::fourCc;

// The longest parameter set read; real ones take a few dozen bytes.
constexpr qint64 kMaxHeaderBytes = 4096;

// Bits, most significant first, of bytes already freed of emulation
// prevention. Reading past the end sets failed.
class BitReader {
 public:
  // Keeps a reference, so the byte array must outlive the reader.
  explicit BitReader(const QByteArray& bytes) : bytes_(bytes) {}
  quint64 bits(int count) {
    quint64 value = 0;
    for (int i = 0; i < count; ++i) {
      // The position stays at the end and failed stays set, so a parser can read on through zeros
      // and check failed once, when it is done.
      if (position_ >= qint64(bytes_.size()) * 8) {
        failed = true;
        return 0;
      }
      value = value << 1 | ((uchar(bytes_[position_ / 8]) >> (7 - position_ % 8)) & 1);
      ++position_;
    }
    return value;
  }
  void skip(int count) { bits(count); }
  // ue(v): exp-Golomb, as HEVC codes sizes.
  quint64 exponentialGolomb() {
    // Counts the zeros before the first 1, then reads as many bits again: 00101 has two zeros and
    // then 01, which gives 4 - 1 + 1 = 4. More than 32 zeros count as a failure, which also keeps
    // the shift below within 64 bits.
    int zeros = 0;
    while (!failed && bits(1) == 0)
      if (++zeros > 32) failed = true;
    return failed ? 0 : (quint64(1) << zeros) - 1 + bits(zeros);
  }
  // uvlc(): AV1's variable-length code.
  quint64 uvlc() {
    int zeros = 0;
    while (!failed && bits(1) == 0) ++zeros;
    // From 32 zeros on the value is the largest 32-bit number and no further bits belong to it;
    // returning here also keeps the shift below in range.
    if (zeros >= 32) return 0xffffffffu;
    return bits(zeros) + (quint64(1) << zeros) - 1;
  }
  bool failed = false;

 private:
  const QByteArray& bytes_;
  qint64 position_ = 0;
};

// An item's data as the decoder gets it: extents of the file, one after another.
class ItemData {
 public:
  // Points into the file's bytes and owns nothing; those bytes must stay in place while the item
  // is read.
  struct Extent {
    const uchar* data;
    qint64 length;
  };
  void add(const uchar* data, qint64 length) {
    extents_.push_back({data, length});
    total_ += length;
  }
  qint64 size() const { return total_; }
  // count bytes from at, false when they run past the end.
  bool read(qint64 at, qint64 count, QByteArray* out) const {
    out->clear();
    if (at < 0 || count < 0 || at + count > total_) return false;
    out->reserve(qsizetype(count));
    // Extents before `at` are skipped by taking their length off it; after the first piece,
    // reading goes on from the start of each next extent. With extents of 3 and 5 bytes, 4 bytes
    // from 2 are one byte of the first and three of the second.
    for (const Extent& extent : extents_) {
      if (count == 0) break;
      if (at >= extent.length) {
        at -= extent.length;
        continue;
      }
      const qint64 take = std::min(count, extent.length - at);
      out->append(reinterpret_cast<const char*>(extent.data + at), qsizetype(take));
      count -= take;
      at = 0;
    }
    return true;
  }
  // Gives 0 when the bytes run past the end, which looks like a real 0, so callers compare with
  // size() first.
  quint64 number(qint64 at, int size) const {
    QByteArray bytes;
    if (!read(at, size, &bytes)) return 0;
    quint64 value = 0;
    for (const char byte : bytes) value = value << 8 | uchar(byte);
    return value;
  }

 private:
  std::vector<Extent> extents_;
  qint64 total_ = 0;
};

// Width and height are maximised apart: headers of 4000 x 100 and 100 x 3000 count as 4000 x 3000.
// Once readable is false nothing sets it back, and the sizes no longer matter.
struct Largest {
  qint64 width = 0, height = 0;
  bool readable = true;
  qint64 units = 0;  // NAL units and OBUs read so far, in the whole file
  void take(bool read, qint64 w, qint64 h) {
    if (!read) readable = false;
    width = std::max(width, w);
    height = std::max(height, h);
  }
  // Counts one more unit; false (and unreadable) past kMaxUnits.
  bool counted() {
    if (++units > kMaxUnits) readable = false;
    return readable;
  }
};

QByteArray withoutEmulationPrevention(const QByteArray& nal) {
  QByteArray out;
  out.reserve(nal.size());
  int zeros = 0;
  for (const char byte : nal) {
    // Two zeros and a 3 lose the 3: 00 00 03 01 becomes 00 00 01. Left in, it would shift every
    // later bit of the header. The zero count starts again after it, so 00 00 03 00 00 03 loses
    // both.
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    out.append(byte);
  }
  return out;
}

constexpr int kHevcSps = 33;

void hevcNal(const QByteArray& nal, Largest* largest) {
  // The unit's type is the six bits after the first: 0x42 >> 1 is 33, a sequence parameter set.
  // Other units, and those too short for the 2-byte header, say nothing about the size here.
  if (nal.size() < 2 || ((uchar(nal[0]) >> 1) & 0x3f) != kHevcSps) return;
  qint64 width = 0, height = 0;
  const bool read = hevcSpsSize(nal, &width, &height);
  largest->take(read, width, height);
}

// hvcC: a fixed head of 22 bytes, then arrays of NAL units with 2-byte lengths.
void hevcConfiguration(const BoxReader& reader, const BoxReader::Box& hvcC, Largest* largest) {
  qint64 p = hvcC.body + 22;
  if (hvcC.end - p < 1) return largest->take(false, 0, 0);
  const int arrays = int(reader.number(p, 1));
  ++p;
  for (int a = 0; a < arrays; ++a) {
    if (hvcC.end - p < 3) return largest->take(false, 0, 0);
    const int units = int(reader.number(p + 1, 2));
    // Passes the array's type byte and its count; each unit is judged by the type in its own
    // header instead.
    p += 3;
    for (int u = 0; u < units; ++u) {
      if (hvcC.end - p < 2 || !largest->counted()) return largest->take(false, 0, 0);
      const qint64 length = qint64(reader.number(p, 2));
      p += 2;
      if (hvcC.end - p < length) return largest->take(false, 0, 0);
      // A longer unit is cut for the parser, but p still moves by its full length, so the next one
      // is found where it starts.
      hevcNal(QByteArray(reinterpret_cast<const char*>(reader.at(p)), qsizetype(std::min(length, kMaxHeaderBytes))),
              largest);
      p += length;
    }
  }
}

// The data: NAL units, each after a 4-byte length, as libheif hands them on.
void hevcData(const ItemData& data, Largest* largest) {
  QByteArray nal;
  for (qint64 at = 0; data.size() - at >= 4;) {
    if (!largest->counted()) return;
    const qint64 length = qint64(data.number(at, 4));
    at += 4;
    if (length > data.size() - at) return;  // the decoder stops there too
    // Two bytes are enough to tell the type, so the large units of picture data are passed over
    // without being copied.
    if (length >= 2 && data.read(at, 2, &nal) && ((uchar(nal[0]) >> 1) & 0x3f) == kHevcSps) {
      data.read(at, std::min(length, kMaxHeaderBytes), &nal);
      hevcNal(nal, largest);
    }
    at += length;
  }
}

constexpr int kAv1SequenceHeader = 1;

// OBUs of the av1C's configuration then of the data, one stream as the
// decoder gets it.
void av1Stream(const ItemData& stream, Largest* largest) {
  QByteArray bytes;
  for (qint64 at = 0; at < stream.size();) {
    if (!largest->counted()) return;
    const int header = int(stream.number(at, 1));
    // A first byte of 0x0a gives type 1 (a sequence header), no extension byte, and a size field
    // to follow.
    const int type = header >> 3 & 15;
    const bool extension = header >> 2 & 1, hasSize = header >> 1 & 1;
    at += extension ? 2 : 1;
    // Without a size field the OBU takes all that is left of the stream, from the configuration on
    // into the data.
    qint64 size = stream.size() - at;
    if (hasSize) {
      quint64 value = 0;
      int i = 0;
      for (;; ++i) {
        if (i == 8 || at >= stream.size()) return largest->take(false, 0, 0);
        const quint64 byte = stream.number(at++, 1);
        // Seven bits a byte, lowest first, the top bit saying that another follows: 0x96 0x01 is
        // 22 + (1 << 7) = 150. Eight bytes are the most, so the value stays within 56 bits.
        value |= (byte & 0x7f) << (7 * i);
        if (!(byte & 0x80)) break;
      }
      if (value > quint64(stream.size() - at)) return largest->take(false, 0, 0);
      size = qint64(value);
    }
    // Negative when the stream ends right after a header byte that announces an extension byte and
    // has no size field.
    if (size < 0) return largest->take(false, 0, 0);
    if (type == kAv1SequenceHeader) {
      stream.read(at, std::min(size, kMaxHeaderBytes), &bytes);
      qint64 width = 0, height = 0;
      const bool read = av1SequenceHeaderSize(bytes, &width, &height);
      largest->take(read, width, height);
    }
    at += size;
  }
}

struct Location {
  int method = 0;  // 0: offsets in the file, 1: in the idat box
  std::vector<std::pair<quint64, quint64>> extents;  // offset, length (0: to the end)
};

// iloc: where each item's data lies. False when the box does not hold together.
bool readLocations(const BoxReader& reader, const BoxReader::Box& iloc, QHash<quint32, Location>* locations) {
  qint64 p = iloc.body;
  if (iloc.end - p < 6) return false;
  const int version = int(reader.number(p, 1));
  if (version > 2) return false;
  // The widths of the fields below come from the box itself, four bits each; a width of 0 means
  // the field is absent and reads as 0. The index width exists from version 1 on.
  const int offsetSize = int(reader.number(p + 4, 1) >> 4), lengthSize = int(reader.number(p + 4, 1) & 15);
  const int baseSize = int(reader.number(p + 5, 1) >> 4);
  const int indexSize = version >= 1 ? int(reader.number(p + 5, 1) & 15) : 0;
  for (const int size : {offsetSize, lengthSize, baseSize, indexSize})
    if (size != 0 && size != 4 && size != 8) return false;
  p += 6;
  const int idSize = version < 2 ? 2 : 4;
  if (iloc.end - p < idSize) return false;
  const qint64 count = qint64(reader.number(p, idSize));
  p += idSize;
  for (qint64 i = 0; i < count; ++i) {
    // The fixed part of an entry is checked as a whole, so the reads up to the extent count need
    // no checks of their own. In version 1 with a 4-byte base it is 2 + 2 + 2 + 4 + 2 = 12 bytes.
    // As each entry uses up its bytes, a count too large for the box ends here.
    const qint64 head = idSize + (version >= 1 ? 2 : 0) + 2 + baseSize + 2;
    if (iloc.end - p < head) return false;
    const quint32 item = quint32(reader.number(p, idSize));
    p += idSize;
    Location location;
    if (version >= 1) {
      location.method = int(reader.number(p, 2) & 15);
      p += 2;
    }
    p += 2;  // data reference index
    const quint64 base = reader.number(p, baseSize);
    p += baseSize;
    const qint64 extents = qint64(reader.number(p, 2));
    p += 2;
    // At most 65535 extents of 24 bytes, so the product cannot overflow; the loop below relies on
    // this one check.
    if (extents * (indexSize + offsetSize + lengthSize) > iloc.end - p) return false;
    for (qint64 e = 0; e < extents; ++e) {
      p += indexSize;
      const quint64 offset = reader.number(p, offsetSize);
      const quint64 length = reader.number(p + offsetSize, lengthSize);
      p += offsetSize + lengthSize;
      location.extents.push_back({base + offset, length});
    }
    // A repeated item replaces its earlier entry.
    locations->insert(item, location);
  }
  return true;
}

}  // namespace

bool hevcSpsSize(const QByteArray& nal, qint64* width, qint64* height) {
  // The 2-byte NAL header goes first; the fields start right behind it.
  const QByteArray rbsp = withoutEmulationPrevention(nal.mid(2));
  BitReader bits(rbsp);
  bits.skip(4);  // sps_video_parameter_set_id
  const int subLayers = int(bits.bits(3));
  bits.skip(1);
  // profile_tier_level: the general profile (88 bits) and level (8), then
  // what each sub-layer has.
  bits.skip(88 + 8);
  // The flags of all sub-layers (0 to 7) come before any sub-layer's data, so they are kept until
  // that data is passed over.
  std::vector<std::pair<bool, bool>> present(std::size_t(subLayers), {false, false});
  for (auto& [profile, level] : present) {
    profile = bits.bits(1);
    level = bits.bits(1);
  }
  // With any sub-layers at all, the flag pairs are filled up to eight: for 2 sub-layers, six more
  // pairs, 12 bits, are skipped.
  if (subLayers > 0)
    for (int i = subLayers; i < 8; ++i) bits.skip(2);
  for (const auto& [profile, level] : present) {
    if (profile) bits.skip(88);
    if (level) bits.skip(8);
  }
  bits.exponentialGolomb();  // sps_seq_parameter_set_id
  if (bits.exponentialGolomb() == 3) bits.skip(1);  // chroma_format_idc 4:4:4: separate_colour_plane_flag
  *width = qint64(bits.exponentialGolomb());
  *height = qint64(bits.exponentialGolomb());
  // False also covers a failure far earlier; width and height have been written even then and must
  // not be used.
  return !bits.failed;
}

// The width lies behind optional fields of varying length, so each one has to be walked exactly: a
// single bit too many or too few would give a wrong size.
bool av1SequenceHeaderSize(const QByteArray& payload, qint64* width, qint64* height) {
  BitReader bits(payload);
  bits.skip(3);  // seq_profile
  bits.skip(1);  // still_picture
  if (bits.bits(1)) {  // reduced_still_picture_header
    bits.skip(5);
  } else {
    bool decoderModel = false;
    int delayLength = 0;
    if (bits.bits(1)) {  // timing_info_present_flag
      bits.skip(64);
      if (bits.bits(1)) bits.uvlc();  // equal_picture_interval: num_ticks_per_picture_minus_1
      decoderModel = bits.bits(1);
      if (decoderModel) {
        // 1 to 32 bits, the length of the two delays that an operating point may carry below,
        // followed by one flag: hence 2 * delayLength + 1.
        delayLength = int(bits.bits(5)) + 1;
        bits.skip(32 + 5 + 5);
      }
    }
    const bool initialDisplayDelay = bits.bits(1);
    const int operatingPoints = int(bits.bits(5)) + 1;
    for (int i = 0; i < operatingPoints && !bits.failed; ++i) {
      bits.skip(12);  // operating_point_idc
      if (bits.bits(5) > 7) bits.skip(1);  // seq_level_idx, seq_tier
      if (decoderModel && bits.bits(1)) bits.skip(2 * delayLength + 1);
      if (initialDisplayDelay && bits.bits(1)) bits.skip(4);
    }
  }
  // Both field lengths come before both sizes. Four bits of 11 announce a 12-bit width, and 3999
  // in it means 4000, as sizes are stored less one; the largest possible is 65536.
  const int widthBits = int(bits.bits(4)) + 1, heightBits = int(bits.bits(4)) + 1;
  *width = qint64(bits.bits(widthBits)) + 1;
  *height = qint64(bits.bits(heightBits)) + 1;
  return !bits.failed;
}

Finding codedItemsAgainstTheirBoxes(const QByteArray& bytes) {
  Finding finding;
  const BoxReader reader(bytes);
  BoxReader::Box meta, iloc, idat, iprp, ipco, ipma;
  if (!reader.find(0, bytes.size(), fourCc("meta"), &meta)) return finding;
  // meta is a full box: 4 bytes of version and flags come before its children.
  const qint64 children = meta.body + 4;
  if (children > meta.end || !reader.find(children, meta.end, fourCc("iprp"), &iprp) ||
      !reader.find(iprp.body, iprp.end, fourCc("ipco"), &ipco) ||
      !reader.find(iprp.body, iprp.end, fourCc("ipma"), &ipma) || ipma.end - ipma.body < 8)
    return finding;  // no coded item libheif could decode
  std::vector<BoxReader::Box> properties;
  BoxReader::Box property;
  // Boxes of every type are kept in file order, as ipma refers to them by their position, counted
  // from 1.
  for (qint64 at = ipco.body; reader.next(&at, ipco.end, &property);) properties.push_back(property);
  QHash<quint32, Location> locations;
  const bool located = reader.find(children, meta.end, fourCc("iloc"), &iloc) && readLocations(reader, iloc, &locations);
  const bool hasIdat = reader.find(children, meta.end, fourCc("idat"), &idat);

  Largest largest;
  const int version = int(reader.number(ipma.body, 1));
  const bool wideIndex = reader.number(ipma.body + 1, 3) & 1;
  const qint64 entries = qint64(reader.number(ipma.body + 4, 4));
  qint64 p = ipma.body + 8;
  for (qint64 entry = 0; entry < entries; ++entry) {
    const int idSize = version < 1 ? 2 : 4;
    // Each association entry counts as a unit too, so entries without coded data also use up
    // kMaxUnits.
    if (ipma.end - p < idSize + 1 || !largest.counted()) {
      finding.readable = false;
      return finding;
    }
    const quint32 item = quint32(reader.number(p, idSize));
    const int count = int(reader.number(p + idSize, 1));
    p += idSize + 1;
    const int indexSize = wideIndex ? 2 : 1;
    if (qint64(count) * indexSize > ipma.end - p) {
      finding.readable = false;
      return finding;
    }
    const BoxReader::Box* configuration = nullptr;
    const BoxReader::Box* size = nullptr;
    for (int i = 0; i < count; ++i, p += indexSize) {
      // The top bit is a flag and not part of the index: 0x81 means property 1. Index 0 means no
      // property, and one past the list is ignored.
      const int index = int(reader.number(p, indexSize) & (wideIndex ? 0x7fff : 0x7f));
      if (index < 1 || index > int(properties.size())) continue;
      const BoxReader::Box& found = properties[std::size_t(index - 1)];
      if (found.type == fourCc("hvcC") || found.type == fourCc("av1C")) configuration = &found;
      if (found.type == fourCc("ispe")) size = &found;
    }
    // Items without a coded stream of these two kinds, such as grids, have nothing to compare; p
    // already stands at the next entry.
    if (!configuration) continue;

    ItemData data;
    const bool hevc = configuration->type == fourCc("hvcC");
    // The OBUs of av1C start after its 4 fixed bytes and go in front of the item's data. An hvcC
    // is laid out differently and has its own reader below.
    if (!hevc && configuration->end - configuration->body > 4)
      data.add(reader.at(configuration->body + 4), configuration->end - configuration->body - 4);
    const auto location = located ? locations.constFind(item) : locations.constEnd();
    if (location != locations.constEnd() && (location->method == 0 || (location->method == 1 && hasIdat))) {
      // Offsets count from the start of the file, or for method 1 from the start of idat's
      // content, and may not pass the end of that range.
      const qint64 start = location->method == 0 ? 0 : idat.body;
      const qint64 end = location->method == 0 ? bytes.size() : idat.end;
      for (const auto& [offset, length] : location->extents) {
        // Data outside the file: libheif refuses the item when it reads it.
        if (offset > quint64(end - start)) continue;
        const qint64 from = start + qint64(offset);
        const qint64 room = end - from;
        // Length 0 means up to the end of the range, and a longer one is cut there, so the extent
        // stays inside the bytes held.
        data.add(reader.at(from), length == 0 || length > quint64(room) ? room : qint64(length));
      }
    }

    Largest stated;
    stated.units = largest.units;
    if (hevc) {
      hevcConfiguration(reader, *configuration, &stated);
      hevcData(data, &stated);
    } else {
      av1Stream(data, &stated);
    }
    largest.units = stated.units;
    if (!stated.readable) {
      finding.readable = false;
      return finding;
    }
    // The ispe content is 4 bytes of version and flags, then width and height of 4 bytes each.
    // Without a complete one both are 0, so that a stream stating more than 64 either way counts
    // as larger.
    const qint64 boxWidth = size && size->end - size->body >= 12 ? qint64(reader.number(size->body + 4, 4)) : 0;
    const qint64 boxHeight = size && size->end - size->body >= 12 ? qint64(reader.number(size->body + 8, 4)) : 0;
    // A stream of 1920 x 1088 passes for a box of 1920 x 1080, as 1088 is within 1080 + 64; one of
    // 4000 x 4000 in a 64 x 64 box exceeds 128 and is reported.
    if (stated.width > boxWidth + kCodingMargin || stated.height > boxHeight + kCodingMargin) {
      finding.larger = true;
      finding.codedWidth = stated.width;
      finding.codedHeight = stated.height;
      finding.boxWidth = boxWidth;
      finding.boxHeight = boxHeight;
      return finding;
    }
  }
  return finding;
}

}  // namespace HeifCodedSize
