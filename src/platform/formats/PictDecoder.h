#pragma once
// The PICT reader's state and its reading of the data: the opcode walker
// (PictReader.cpp) and the reading of BitMaps and PixMaps (PictPixmapReader.cpp)
// share the position, the canvas and the first error.

#include <QString>

#include "platform/Picture.h"
#include "platform/formats/PictRowSink.h"

namespace PictCodec {

class Decoder {
public:
  Decoder(const uchar* data, qsizetype size, qint64 maxPixels) : data_(data), size_(size), maxPixels_(maxPixels) {}

  // The picture, or a null one with *error (when given) set.
  Picture run(QString* error);

private:
  void restart();

  bool fail(const char* why) {
    if (error_.isEmpty()) error_ = QString::fromLatin1(why);
    return false;
  }
  bool truncated() { return fail("The picture file is truncated."); }

  bool has(qsizetype n) const { return n >= 0 && size_ - pos_ >= n; }
  int u8() { return data_[pos_++]; }
  int u16() {
    const int v = (data_[pos_] << 8) | data_[pos_ + 1];
    pos_ += 2;
    return v;
  }
  int s16() { return int(qint16(quint16(u16()))); }
  quint32 u32() {
    const quint32 v = (quint32(data_[pos_]) << 24) | (quint32(data_[pos_ + 1]) << 16) |
                      (quint32(data_[pos_ + 2]) << 8) | data_[pos_ + 3];
    pos_ += 4;
    return v;
  }
  bool skip(qsizetype n) {
    if (!has(n)) return truncated();
    pos_ += n;
    return true;
  }
  bool readRect(Rect& r) {
    if (!has(8)) return truncated();
    r.top = s16();
    r.left = s16();
    r.bottom = s16();
    r.right = s16();
    return true;
  }
  // A region or polygon: a size word that counts itself, then the rest.
  bool skipSized(int minimum) {
    if (!has(2)) return truncated();
    const int size = u16();
    if (size < minimum) return fail("The picture holds a region or polygon of a wrong size.");
    return skip(size - 2);
  }

  // The opcode walker (PictReader.cpp).
  bool decode();
  bool opcode(int op);
  bool skipWordCounted();
  bool skipLongCounted();
  bool skipText(int before);

  // BitMaps and PixMaps (PictPixmapReader.cpp).
  // rowBytes and bounds of a BitMap, or a whole PixMap (without baseAddr).
  bool readPixelFormat(PixelFormat& format, bool forceDirect);
  bool readColourTable(PixelFormat& format);
  bool skipPixPat();
  bool bitsOp(int op);
  bool directBitsOp(int op);
  bool drawOp(PixelFormat& format, bool packed, bool hasRegion);
  // How the rows are stored.
  enum class Packing { Raw, Bytes, Words };
  // Reads (and, with source and target, draws) the pixel data that follows
  // a BitMap/PixMap. packed: the opcode is one of the packed ones.
  bool pixelData(const PixelFormat& format, bool packed, const Rect* source, const Rect* target);

  const uchar* data_;
  qsizetype size_;
  qint64 maxPixels_;
  qsizetype pos_ = 0;
  qsizetype origin_ = 0;
  int version_ = 2;
  Rect frame_;
  Picture canvas_;
  bool drewPixels_ = false;
  bool canvasFilled_ = false;
  qint64 paintedPixels_ = 0;
  bool sawSmallPackedRows_ = false;  // a packed opcode had rows shorter than 8 bytes
  bool smallRowsPacked_ = false;
  QString error_;
};

}  // namespace PictCodec
