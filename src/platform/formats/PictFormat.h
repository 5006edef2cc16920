#pragma once
// What the PICT reader and writer both need of QuickDraw's picture format:
// Apple, "Inside Macintosh: Imaging With QuickDraw" (1994), appendix A
// "Picture Opcodes" (the opcodes, table A-2) and chapter 4 (the PixMap).
//
// Two rules of the format are read differently by different programs, and
// the writer avoids the cases where they disagree:
// - the byte count in front of a packed row is a word when rowBytes > 250
//   (Apple); ImageMagick decides by (pixel bytes of the row) > 200 instead;
// - rows with rowBytes < 8 are stored unpacked (Apple); ImageMagick goes by
//   (pixel bytes of the row) < 8 when reading, and packs every row when
//   writing (its palette pictures 1 to 7 pixels wide, its 1-pixel-wide
//   true-colour pictures).
// So the writer never emits a pixmap 1, 2 or 63..66 pixels wide: such a
// pixmap is widened (repeating its last column) and srcRect/dstRect name the
// picture's own columns. The reader falls back to the other count size when
// a pixmap's rows do not decode with the first, and reads short rows both
// ways (see Decoder::run).

namespace PictCodec {

// Opcodes both sides name; the reader skips every other one by its length.
enum Opcode : int {
  kOpClip = 0x0001,
  kOpVersion = 0x0011,
  kOpBitsRect = 0x0090,
  kOpBitsRgn = 0x0091,
  kOpPackBitsRect = 0x0098,
  kOpPackBitsRgn = 0x0099,
  kOpDirectBitsRect = 0x009A,
  kOpDirectBitsRgn = 0x009B,
  kOpLongComment = 0x00A1,
  kOpEndOfPicture = 0x00FF,
  kOpHeader = 0x0C00,  // the extended version 2 header
};

// The version opcode's operand in a version 2 picture (0x0011 0x02FF); a
// version 1 picture starts with the bytes 0x11 0x01 instead.
constexpr int kVersion2 = 0x02FF;

// The high bit of rowBytes marks a PixMap (the bit below it is reserved).
constexpr int kPixMapFlag = 0x8000;

// Packed rows of a pixmap whose rowBytes exceed this have a word count.
constexpr int kWordCountAbove = 250;
// Rows shorter than this many bytes are stored unpacked, even by the packed
// opcodes.
constexpr int kMinPackedRowBytes = 8;

// PixMap fields of a true-colour pixmap.
constexpr int kPixelTypeRgbDirect = 16;
constexpr int kPackTypePlanes = 4;  // each row's component planes, PackBits-compressed together

}  // namespace PictCodec
