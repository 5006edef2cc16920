#pragma once
// Helpers of the HEIF tests: the coded picture of a one-picture file that
// heif-enc wrote, and a writer of HEIF files made of such pictures (grids,
// turned and mirrored pictures, sizes that lie), for what heif-enc 1.15 does
// not write itself.

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <utility>

namespace HeifTest {

inline QByteArray u8(int v) { return QByteArray(1, char(v)); }
inline QByteArray u16(quint32 v) { return u8(int(v >> 8)) + u8(int(v)); }
inline QByteArray u32(quint32 v) { return u16(v >> 16) + u16(v & 0xffff); }
inline QByteArray box(const char* type, const QByteArray& body) { return u32(quint32(body.size() + 8)) + type + body; }
inline QByteArray fullBox(const char* type, int version, quint32 flags, const QByteArray& body) {
  return box(type, u8(version) + u8(int(flags >> 16)) + u16(flags & 0xffff) + body);
}

inline QByteArray ispe(quint32 width, quint32 height) { return fullBox("ispe", 0, 0, u32(width) + u32(height)); }
// Turned counter-clockwise by quarterTurns * 90 degrees.
inline QByteArray irot(int quarterTurns) { return box("irot", u8(quarterTurns & 3)); }
// axis 0: mirrored top to bottom (about a horizontal axis); 1: left to right.
inline QByteArray imir(int axis) { return box("imir", u8(axis & 1)); }
inline QByteArray nclx(int primaries, int transfer, int matrix) {
  return box("colr", QByteArray("nclx") + u16(quint32(primaries)) + u16(quint32(transfer)) + u16(quint32(matrix)) + u8(0x80));
}
inline QByteArray gridData(int rows, int columns, quint32 width, quint32 height) {
  return u8(0) + u8(1) + u8(rows - 1) + u8(columns - 1) + u32(width) + u32(height);
}

struct Span {
  qint64 body = 0, end = 0;
  QByteArray type;
};
inline QList<Span> children(const QByteArray& file, qint64 from, qint64 to) {
  QList<Span> spans;
  while (to - from >= 8) {
    const qint64 size = qFromBigEndian<quint32>(file.constData() + from);
    if (size < 8 || from + size > to) break;
    spans.append({from + 8, from + size, file.mid(from + 4, 4)});
    from += size;
  }
  return spans;
}
inline Span child(const QByteArray& file, const Span& parent, const char* type, int skip = 0) {
  for (const Span& span : children(file, parent.body + skip, parent.end))
    if (span.type == type) return span;
  return {};
}

// The coded picture of a file heif-enc wrote (the item its hvcC or av1C
// belongs to; heif-enc may put a grid of one tile before it, to cut it to
// size): its decoder configuration box, its other properties (ispe, pixi,
// colour) and its data.
struct Coded {
  QByteArray itemType;  // "hvc1" or "av01"
  QByteArray configuration;
  QList<QByteArray> otherProperties;
  QByteArray data;
};
inline Coded codedPicture(const QByteArray& file) {
  Coded coded;
  const Span meta = child(file, {0, file.size(), {}}, "meta");
  const Span iprp = child(file, meta, "iprp", 4);
  const Span ipco = child(file, iprp, "ipco");
  const QList<Span> properties = children(file, ipco.body, ipco.end);
  // ipma as heif-enc writes it: version 0, 8-bit indices.
  const Span ipma = child(file, iprp, "ipma");
  const uchar* p = reinterpret_cast<const uchar*>(file.constData()) + ipma.body + 4;
  const quint32 entries = qFromBigEndian<quint32>(p);
  p += 4;
  quint32 codedItem = 0;
  for (quint32 e = 0; e < entries && !codedItem; ++e) {
    const quint32 item = qFromBigEndian<quint16>(p);
    const int count = p[2];
    p += 3;
    Coded candidate;
    for (int i = 0; i < count; ++i, ++p) {
      const Span& property = properties[(*p & 0x7f) - 1];
      const QByteArray whole = file.mid(property.body - 8, property.end - property.body + 8);
      if (property.type == "hvcC" || property.type == "av1C") {
        candidate.configuration = whole;
        candidate.itemType = property.type == "hvcC" ? "hvc1" : "av01";
        codedItem = item;
      } else {
        candidate.otherProperties << whole;
      }
    }
    if (codedItem) coded = candidate;
  }
  // iloc as heif-enc writes it: one extent an item, absolute offsets.
  const Span iloc = child(file, meta, "iloc", 4);
  const uchar* at = reinterpret_cast<const uchar*>(file.constData()) + iloc.body;
  const int version = at[0];
  const int offsetSize = at[4] >> 4, lengthSize = at[4] & 15, baseSize = at[5] >> 4;
  const int indexSize = version >= 1 ? (at[5] & 15) : 0;
  auto number = [&](int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | *at++;
    return value;
  };
  at += 6;
  const int items = int(number(version < 2 ? 2 : 4));
  for (int item = 0; item < items; ++item) {
    const quint64 id = number(version < 2 ? 2 : 4);
    if (version >= 1) number(2);
    number(2);  // data reference index
    const quint64 base = number(baseSize);
    const int extents = int(number(2));
    for (int e = 0; e < extents; ++e) {
      number(indexSize);
      const quint64 offset = number(offsetSize), length = number(lengthSize);
      if (id == codedItem) coded.data += file.mid(qint64(base + offset), qint64(length));
    }
  }
  return coded;
}

// A HEIF file: items with their types, data and properties (indices into
// `properties`, the first of each essential), the first item the primary;
// derivedFrom: (item, its inputs); auxiliaryOf: (an auxiliary item, such
// as an alpha picture, the item it belongs to).
struct Item {
  QByteArray type;
  QByteArray data;
  QList<int> properties;
  bool hidden = false;
};
inline QByteArray file(const QByteArray& brand, const QList<QByteArray>& properties, const QList<Item>& items,
                       const QList<std::pair<int, QList<int>>>& derivedFrom = {},
                       const QList<std::pair<int, int>>& auxiliaryOf = {}) {
  const auto id = [](int index) { return quint32(index + 1); };
  QByteArray infeBoxes;
  for (int i = 0; i < items.size(); ++i)
    infeBoxes += fullBox("infe", 2, items[i].hidden ? 1 : 0, u16(id(i)) + u16(0) + items[i].type + u8(0));
  QByteArray associations;
  for (int i = 0; i < items.size(); ++i) {
    associations += u16(id(i)) + u8(int(items[i].properties.size()));
    bool first = true;
    for (int property : items[i].properties) {
      associations += u16(quint32(property + 1) | (first ? 0x8000u : 0u));
      first = false;
    }
  }
  QByteArray references;
  for (const auto& [from, inputs] : derivedFrom) {
    QByteArray body = u16(id(from)) + u16(quint32(inputs.size()));
    for (int input : inputs) body += u16(id(input));
    references += box("dimg", body);
  }
  for (const auto& [auxiliary, master] : auxiliaryOf) references += box("auxl", u16(id(auxiliary)) + u16(1) + u16(id(master)));
  const QByteArray ftyp = box("ftyp", brand + u32(0) + "mif1" + brand + "miaf");
  // Identical data is stored once.
  QList<QByteArray> stored;
  QList<int> storedAt;
  for (const Item& item : items) {
    int index = int(stored.indexOf(item.data));
    if (index < 0) {
      index = int(stored.size());
      stored << item.data;
    }
    storedAt << index;
  }
  auto metaWith = [&](quint32 dataStart) {
    QList<quint32> offsets;
    quint32 offset = dataStart;
    for (const QByteArray& data : stored) {
      offsets << offset;
      offset += quint32(data.size());
    }
    QByteArray iloc = u8(0x44) + u8(0x00) + u16(quint32(items.size()));
    for (int i = 0; i < items.size(); ++i)
      iloc += u16(id(i)) + u16(0) + u16(1) + u32(offsets[storedAt[i]]) + u32(quint32(items[i].data.size()));
    QByteArray ipco;
    for (const QByteArray& property : properties) ipco += property;
    QByteArray body = fullBox("hdlr", 0, 0, u32(0) + "pict" + u32(0) + u32(0) + u32(0) + u8(0)) +
                      fullBox("pitm", 0, 0, u16(1)) + fullBox("iloc", 0, 0, iloc) +
                      fullBox("iinf", 0, 0, u16(quint32(items.size())) + infeBoxes);
    if (!references.isEmpty()) body += fullBox("iref", 0, 0, references);
    body += box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 1, u32(quint32(items.size())) + associations));
    return fullBox("meta", 0, 0, body);
  };
  const quint32 metaSize = quint32(metaWith(0).size());
  QByteArray mdat;
  for (const QByteArray& data : stored) mdat += data;
  return ftyp + metaWith(quint32(ftyp.size()) + metaSize + 8) + box("mdat", mdat);
}

}  // namespace HeifTest
