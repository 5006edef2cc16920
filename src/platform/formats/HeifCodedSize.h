#pragma once
// HeifCodedSize: the picture sizes a HEIF file's coded streams state for
// themselves, read before any decoder sees them.
//
// The decoders allocate what the stream's own headers say (HEVC's sequence
// parameter sets, AV1's sequence headers), not what the item's 'ispe' box
// says, and libheif 1.15 compares the two only after decoding: a 64 x 64
// item whose stream states 4000 x 4000 takes some 130 MB in libde265 and
// libheif before anything could refuse it. So every coded item's headers
// are read here, from its decoder configuration (hvcC, av1C) and from its
// data (through iloc, as the decoder will get it), and the largest size
// they state is held against the item's ispe.

#include <QByteArray>

namespace HeifCodedSize {

// How far a stream's size may pass its item's stated size: HEVC codes whole
// coding blocks and crops (its conformance window), up to a 64-sample block.
constexpr qint64 kCodingMargin = 64;

// The most NAL units or OBUs read in one file. A still picture has a few in
// each coded item; a file made of nothing but tiny units is not read on.
constexpr qint64 kMaxUnits = 100000;

struct Finding {
  bool readable = true;  // false: a header could not be read, or the file holds more than kMaxUnits units
  bool larger = false;   // an item's stream states a larger picture than its ispe (by more than kCodingMargin)
  qint64 codedWidth = 0, codedHeight = 0;  // then: what the stream states
  qint64 boxWidth = 0, boxHeight = 0;      // and what the item's ispe does
};

// Every item with an hvcC or av1C property, held against its ispe (an item
// without one states 0 x 0).
Finding codedItemsAgainstTheirBoxes(const QByteArray& bytes);

// The largest width and height any HEVC sequence parameter set (a NAL unit
// from its header on, emulation prevention bytes still in) or AV1 sequence
// header OBU payload states; false when it cannot be read.
bool hevcSpsSize(const QByteArray& nal, qint64* width, qint64* height);
bool av1SequenceHeaderSize(const QByteArray& payload, qint64* width, qint64* height);

}  // namespace HeifCodedSize
