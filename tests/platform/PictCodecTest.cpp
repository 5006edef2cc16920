// The PICT codec: our own round trips, hand-made pictures in the forms real
// PICT files use, and broken input.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>
#include <array>
#include <functional>

#include "PictTestSupport.h"
#include "platform/formats/PictCodec.h"
#include "platform/PictureFiles.h"
#include "support/TestSupport.h"

using namespace PictTest;

namespace {

// Passes the decoder's reason on through error even when decoding succeeds, so a caller may reuse
// one QString. Without error the reason is dropped, which suits tests that compare only pixels.
Picture decoded(const QByteArray& bytes, QString* error = nullptr) {
  QString why;
  Picture picture = PictCodec::decode(bytes, &why);
  if (error) *error = why;
  return picture;
}

// Expected pixels are compared as whole 32-bit values, so a colour written without alpha, such as
// 0x010101, needs its top byte set to 0xff first.
quint32 opaque(QRgb c) { return 0xff000000u | c; }

}  // namespace

TEST(PictCodec, RoundTripIsPixelIdenticalForAwkwardWidths) {
  // 1, 2: pixmaps widened to 3; 62..67: the count-size boundary; 4095/4096
  // and 8200: strips of at most 4095 columns.
  for (int width : {1, 2, 3, 4, 7, 50, 62, 63, 64, 65, 66, 67, 84, 300, 4095, 4096, 8200}) {
    // The wide cases are about strips and columns, so three rows are enough and keep the test
    // quick.
    const int height = width > 1000 ? 3 : 5;
    const Picture source = variedPicture(width, height, quint32(width));
    const QByteArray bytes = PictCodec::encode(source);
    ASSERT_FALSE(bytes.isEmpty());
    // Version 2 pictures are laid out in 16-bit words, so packed rows that add up to an odd length
    // must be padded before the end opcode.
    EXPECT_EQ(bytes.size() % 2, 0) << width;
    QString error;
    const Picture back = PictCodec::decode(bytes, &error);
    EXPECT_EQ(firstDifference(source, back), "") << "width " << width << " " << error.toStdString();
  }
}

TEST(PictCodec, WrittenFileHasTheDocumentedLayout) {
  const Picture source = variedPicture(100, 20);
  const QByteArray bytes = PictCodec::encode(source);
  const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
  // PICT numbers are big-endian: the first byte is the high one. The offsets below count from the
  // start of the file, its 512-byte header included.
  auto word = [&](int at) { return (d[at] << 8) | d[at + 1]; };
  for (int i = 0; i < 512; ++i) ASSERT_EQ(d[i], 0) << i;
  // picSize has only 16 bits, so it holds the picture's length without the header, modulo 65536.
  // Readers can't rely on it for larger pictures.
  EXPECT_EQ(word(512), int((bytes.size() - 512) & 0xffff));  // picSize
  EXPECT_EQ(word(514 + 4), 20);                               // picFrame bottom
  EXPECT_EQ(word(514 + 6), 100);                              // picFrame right
  EXPECT_EQ(word(522), 0x0011);
  EXPECT_EQ(word(524), 0x02FF);
  EXPECT_EQ(word(526), 0x0C00);
  // The 0x0C00 opcode at 526 carries 24 bytes of data, 528 to 551, which puts the clip opcode
  // here. Its region is 10 bytes long, a size word and one rectangle, so the pixels' opcode
  // follows at 554 + 10 = 564.
  EXPECT_EQ(word(552), 0x0001);  // clip region
  EXPECT_EQ(word(554), 10);
  EXPECT_EQ(word(564), 0x009A);  // DirectBitsRect
  // The top bit marks a PixMap. The rest is the unpacked row length, 100 pixels of 4 bytes,
  // although packType 4 with three components stores only 3 bytes a pixel before packing.
  EXPECT_EQ(word(570), 0x8000 | 400);  // rowBytes
  EXPECT_EQ(word(582), 4);             // packType
  EXPECT_EQ(word(598), 32);            // pixelSize
  EXPECT_EQ(word(600), 3);             // cmpCount
  EXPECT_EQ(word(602), 8);             // cmpSize
  EXPECT_EQ(word(int(bytes.size()) - 2), 0x00FF);
  // The headerless form (as on the clipboard) reads the same.
  EXPECT_EQ(firstDifference(source, decoded(bytes.mid(512))), "");
  // The offset is where picSize starts: after the header of a file, or at once in the headerless
  // form.
  EXPECT_EQ(PictCodec::pictureOffset(bytes), 512);
  EXPECT_EQ(PictCodec::pictureOffset(bytes.mid(512)), 0);
}

TEST(PictCodec, EncodeToDeviceMatchesEncodeToBytes) {
  const Picture source = variedPicture(333, 77);
  QTemporaryDir dir;
  QFile file(dir.filePath("a.pict"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(PictCodec::encode(source, &file));
  // Closing flushes the buffered bytes, so that reading the file again sees all that was encoded.
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), PictCodec::encode(source));
}

TEST(PictCodec, ReadsIndexedPackBitsRectOfEveryDepth) {
  for (int depth : {1, 2, 4, 8}) {
    const int width = 37, height = 6;
    const int colours = 1 << depth;
    // Table entries in reverse order: the value field, not the position,
    // names the index.
    std::vector<std::pair<int, QRgb>> table;
    for (int i = colours - 1; i >= 0; --i) table.push_back({i, qRgb((i * 37) & 255, (i * 91) & 255, 255 - i)});
    // Rows are padded to whole 16-bit words. At width 37, depth 1 gives (37 + 15) / 16 * 2 = 6
    // bytes and depth 8 gives 38, so the loop covers rows on both sides of the 8-byte limit for
    // packing.
    const int rowBytes = ((width * depth + 15) / 16) * 2;
    Builder b(width, height);
    b.op(0x0098).u16(0x8000 | rowBytes).rect(0, 0, height, width).pixMapFields(0, 0, depth, 1, depth);
    b.colourTable(table);
    b.rect(0, 0, height, width).rect(0, 0, height, width).u16(0);
    Picture expected(width, height);
    for (int y = 0; y < height; ++y) {
      QByteArray row(rowBytes, '\0');
      for (int x = 0; x < width; ++x) {
        const int index = (x / 2 + y) % colours;
        const int bit = x * depth;
        // Pixels fill each byte from its high bits down. At depth 2, x = 5 starts at bit 10: byte
        // 1, shifted left by 8 - 2 - 2 = 4. The row starts as zeros, so OR is enough.
        row[bit / 8] = char(uchar(row[bit / 8]) | (index << (8 - depth - bit % 8)));
        expected.row(y)[x] = opaque(qRgb((index * 37) & 255, (index * 91) & 255, 255 - index));
      }
      // Rows of fewer than 8 bytes are stored raw, without a count. Longer ones carry a count,
      // which is a word only when rowBytes exceeds 250; no depth here reaches that.
      b.raw(rowBytes < 8 ? row : packedRow(row, rowBytes > 250));
    }
    QString error;
    const Picture back = decoded(b.finish(), &error);
    EXPECT_EQ(firstDifference(expected, back), "") << "depth " << depth << " " << error.toStdString();
  }
}

TEST(PictCodec, ReadsUnpackedBitsRectAndDeviceColourTable) {
  // Ten bytes would be long enough to pack under opcode 0x0098, so raw rows here show that the
  // opcode, and not just the row length, decides.
  const int width = 20, height = 3, rowBytes = 10;  // 4 bits per pixel
  Builder b(width, height);
  b.op(0x0090).u16(0x8000 | rowBytes).rect(0, 0, height, width).pixMapFields(0, 0, 4, 1, 4);
  std::vector<std::pair<int, QRgb>> table;
  // All entries carry the value 0. A reader that went by the value field would put all sixteen
  // colours on index 0; the 0x8000 flag passed with the table makes entry 5, for example, the
  // colour of index 5.
  for (int i = 0; i < 16; ++i) table.push_back({0, qRgb(i * 16, 0, 255 - i * 16)});  // device table: position counts
  b.colourTable(table, 0x8000);
  b.rect(0, 0, height, width).rect(0, 0, height, width).u16(0);
  Picture expected(width, height);
  for (int y = 0; y < height; ++y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      const int index = (x + y) & 15;
      // Two pixels share a byte, the even column in the high half.
      row[x / 2] = char(uchar(row[x / 2]) | (x % 2 ? index : index << 4));
      expected.row(y)[x] = opaque(qRgb(index * 16, 0, 255 - index * 16));
    }
    b.raw(row);  // BitsRect rows are never packed
  }
  EXPECT_EQ(firstDifference(expected, decoded(b.finish())), "");
}

TEST(PictCodec, ReadsVersion1BitMaps) {
  // A packed 1-bit BitMap (0 = white, 1 = black) and an unpacked narrow one.
  for (int width : {70, 30}) {
    const int height = 4;
    // Width 70 gives 10 bytes, which are packed; width 30 gives 4, which are below the limit of 8
    // and stay raw.
    const int rowBytes = ((width + 15) / 16) * 2;
    Builder b(width, height, 1);
    b.op(0xA0).u16(0);  // short comment
    // Without the 0x8000 bit in rowBytes this is a plain BitMap: the source and destination
    // rectangles follow its bounds directly, with no pixmap fields and no colour table.
    b.op(0x98).u16(rowBytes).rect(0, 0, height, width);
    b.rect(0, 0, height, width).rect(0, 0, height, width).u16(0);
    Picture expected(width, height);
    for (int y = 0; y < height; ++y) {
      QByteArray row(rowBytes, '\0');
      for (int x = 0; x < width; ++x) {
        const bool black = ((x / 5) + y) % 2;
        // The leftmost pixel is the byte's top bit, so x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        if (black) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        expected.row(y)[x] = black ? 0xff000000u : 0xffffffffu;
      }
      b.raw(rowBytes < 8 ? row : packedRow(row, false));
    }
    QString error;
    EXPECT_EQ(firstDifference(expected, decoded(b.finish(), &error)), "") << width << error.toStdString();
  }
}

TEST(PictCodec, ReadsEveryDirectPixMapForm) {
  // The mask clears the low three bits of each component, so the same colours survive the 5-bit
  // forms with only the widening to allow for.
  auto colourAt = [](int x, int y) { return qRgb((x * 8) & 0xf8, (y * 24) & 0xf8, ((x + y) * 40) & 0xf8); };
  // At 4 bytes a pixel, 9 columns make 36 bytes and 70 make 280, so the packed 32-bit forms are
  // met on both sides of the 250-byte limit for word counts.
  for (int width : {9, 70}) {
    const int height = 5;
    Picture expected = TestSupport::makePicture(width, height, colourAt);
    for (Direct form : {Direct::Type1, Direct::Type2, Direct::Type4Argb, Direct::Type0}) {
      QString error;
      EXPECT_EQ(firstDifference(expected, decoded(directPicture(form, width, height, colourAt), &error)), "")
          << "form " << int(form) << " width " << width << " " << error.toStdString();
    }
    // 0x9B is the opcode for direct pixels with a mask region, which stands between the transfer
    // mode and the pixel data and has to be passed over before the rows.
    EXPECT_EQ(firstDifference(expected, decoded(directPicture(Direct::Type4Argb, width, height, colourAt, 0x9B))),
              "");
    // 16 bits: 5-bit components widen by repeating their top bits. Columns
    // in fours from the right make repeated words, the last one ending the row.
    const auto inRuns = [&](int x, int y) { return colourAt((width - 1 - x) / 4, y); };
    // The plain gradient changes from column to column and gives mostly literals; the second
    // source gives runs, so both branches of word-wise unpacking are used.
    for (const std::function<QRgb(int, int)>& source : {std::function<QRgb(int, int)>(colourAt), {inRuns}}) {
      Picture expected16 = TestSupport::makePicture(width, height, [&](int x, int y) {
        const QRgb c = source(x, y);
        // Example: 0x48 becomes 0x48 | 0x02 = 0x4A, and 0xF8 becomes 0xFF, so full intensity stays
        // full.
        auto widen = [](int v) { return (v & 0xf8) | ((v & 0xf8) >> 5); };
        return qRgb(widen(qRed(c)), widen(qGreen(c)), widen(qBlue(c)));
      });
      for (Direct form : {Direct::Type3_16, Direct::Type0_16}) {
        QString error;
        EXPECT_EQ(firstDifference(expected16, decoded(directPicture(form, width, height, source), &error)), "")
            << "form " << int(form) << " width " << width << " " << error.toStdString();
      }
    }
  }
}

// A 32-bit row more than 4,095 pixels wide, and a 16-bit one more than
// 8,191, take more than 0x3FFF bytes: a PixMap's rowBytes keeps 15 bits,
// the top one alone being the PixMap's flag.
TEST(PictCodec, ReadsPixMapsWhoseRowsTakeMoreThan0x3FFFBytes) {
  // Red repeats after 256 columns, but green steps up by 8 at that point, so the two together tell
  // apart blocks of eight columns up to column 8191. A row read with a wrong length or offset
  // therefore shows as a difference.
  auto colourAt = [](int x, int y) { return qRgb(x & 0xf8, (x >> 5) & 0xf8, (y * 80) & 0xf8); };
  const struct {
    Direct form;
    int width;
  } cases[] = {{Direct::Type1, 4100}, {Direct::Type2, 4100}, {Direct::Type4Argb, 4100},
               {Direct::Type0, 8000}, {Direct::Type0_16, 8200}, {Direct::Type3_16, 8200}};
  // 4100 * 4 and 8200 * 2 are both 16400 bytes; cut to 14 bits that would be 16. The 8000-pixel
  // case takes 32000 bytes, close to the 32767 that 15 bits can hold.
  for (const auto& c : cases) {
    const int height = 2;
    const QByteArray bytes = directPicture(c.form, c.width, height, colourAt);
    QString error;
    const Picture back = decoded(bytes, &error);
    ASSERT_FALSE(back.isNull()) << "form " << int(c.form) << " width " << c.width << ": " << error.toStdString();
    // 5-bit components (16 bits) widen by repeating their top bits.
    const bool sixteen = c.form == Direct::Type0_16 || c.form == Direct::Type3_16;
    const Picture expected = TestSupport::makePicture(c.width, height, [&](int x, int y) {
      const QRgb colour = colourAt(x, y);
      // colourAt has already cleared the low bits, so no mask is needed before widening: 80
      // becomes 80 | 2 = 82. The 32-bit forms keep the level as it is.
      auto level = [&](int v) { return sixteen ? v | (v >> 5) : v; };
      return qRgb(level(qRed(colour)), level(qGreen(colour)), level(qBlue(colour)));
    });
    EXPECT_EQ(firstDifference(expected, back), "") << "form " << int(c.form) << " width " << c.width;
  }
}

// A colour table gives 16 bits a component; each becomes the nearest of the
// 256 levels, v / 257 rounded (not the top byte: 0xFF00 is 254, 0x00FF
// is 1).
TEST(PictCodec, ColourTableComponentsTakeTheNearestLevel) {
  // The values sit close to the rounding limits: 0x0080 / 257 is 0.498 and gives 0, while 0x0081 /
  // 257 is 0.502 and gives 1. Taking the top byte would turn 0x01C0 into 1 instead of 2 and 0xFE00
  // into 254 instead of 253.
  const std::vector<std::array<int, 4>> table = {
      {0, 0xFF00, 0x00FF, 0x01C0}, {1, 0x8000, 0x7F80, 0xFFFF}, {2, 0x0080, 0x0081, 0xFE00}, {3, 0, 0x0101, 0xFEFF}};
  const QRgb levels[] = {qRgb(254, 1, 2), qRgb(128, 127, 255), qRgb(0, 1, 253), qRgb(0, 1, 254)};
  const int width = 12, height = 2;
  const auto indexAt = [](int x, int y) { return (x + y) % 4; };
  const Picture expected =
      TestSupport::makePicture(width, height, [&](int x, int y) { return levels[indexAt(x, y)]; });
  for (const bool packed : {false, true}) {
    QString error;
    EXPECT_EQ(firstDifference(expected, decoded(indexedPicture(table, width, height, indexAt, packed), &error)), "")
        << "packed " << packed << " " << error.toStdString();
  }
}

// All the opcodes form one stream ahead of the pixels. If one is skipped by a wrong length, what
// follows is read from the wrong place and the picture fails or comes out with other colours.
// Odd-length data also tests the padding to a word boundary.
TEST(PictCodec, SkipsEveryOtherOpcodeByItsLength) {
  const int width = 12, height = 3;
  Builder b(width, height);
  // A region's size word counts itself: 2 bytes, 8 for the rectangle and 12 for the six words make
  // 22.
  b.op(0x0001).u16(22).rect(0, 0, height, width).u16(1).u16(2).u16(3).u16(4).u16(5).u16(0x7fff);  // non-rectangular
  b.op(0x001E);                                                  // DefHilite
  b.op(0x001A).u16(1).u16(2).u16(3);                             // RGBFgCol
  b.op(0x0003).u16(21);                                          // TxFont
  b.op(0x0004).u8(1);                                            // TxFace: 1 byte, then alignment
  b.op(0x0028).u16(10).u16(10).u8(5).raw("Hello");               // LongText
  b.op(0x0029).u8(4).u8(3).raw("abc");                           // DHText
  b.op(0x002A).u8(4).u8(2).raw("de");                            // DVText
  b.op(0x002B).u8(1).u8(2).u8(1).raw("f");                       // DHDVText
  // The first word is the length of the rest: 2 bytes of font number, 1 of name length and 4 of
  // name make 7, an odd length that needs a padding byte.
  b.op(0x002C).u16(7).u16(3).u8(4).raw("Chic");                  // fontName
  b.op(0x0031).rect(0, 0, 2, 2);                                 // paintRect
  b.op(0x0061).rect(0, 0, 2, 2).u16(0).u16(90);                  // paintArc
  // The polygon's size also counts itself: 2 + 8 for the rectangle + 8 for two points = 18.
  b.op(0x0071).u16(18).rect(0, 0, 4, 4).u16(0).u16(0).u16(4).u16(4);  // paintPoly
  b.op(0x0081).u16(10).rect(0, 0, 4, 4);                         // paintRgn
  b.op(0x00A0).u16(100);                                         // ShortComment
  b.op(0x00A1).u16(200).u16(3).raw("xyz");                       // LongComment, odd length
  b.op(0x0012).u16(2).raw(QByteArray(8, '\0')).u16(1).u16(2).u16(3);  // BkPixPat, dither
  // PnPixPat with an 8x8, 2-bit colour pixmap.
  b.op(0x0013).u16(1).raw(QByteArray(8, '\x55')).u16(0x8000 | 2).rect(0, 0, 8, 8).pixMapFields(0, 0, 2, 1, 2);
  b.colourTable({{0, 0}, {1, 0xff0000}, {2, 0x00ff00}, {3, 0x0000ff}});
  // 0x1b holds the indices 0, 1, 2, 3 and 0xe4 holds 3, 2, 1, 0. The pattern's rows follow the
  // same rule as a picture's, so a reader can't skip them without working out their packing.
  for (int y = 0; y < 8; ++y) b.u8(0x1b).u8(0xe4);  // rowBytes < 8: unpacked
  b.op(0x00B5);                                     // reserved, no data
  b.op(0x00D3).u32(5).raw("12345");                 // reserved, long count
  b.op(0x00A5).u16(3).raw("abc");                   // reserved, word count
  // The high byte is 2, so 2 * 2 = 4 bytes of data follow, with no count of their own.
  b.op(0x0200).u32(0);                              // reserved: 2 * high byte
  b.op(0x8001);                                     // reserved, no data
  b.op(0x8201).u32(6).raw("QTdata");                // uncompressed QuickTime
  b.op(0x0000);                                     // NOP
  b.op(0x009A).u32(0xFF).u16(0x8000 | (width * 4)).rect(0, 0, height, width).pixMapFields(4, 16, 32, 3, 8);
  b.rect(0, 0, height, width).rect(0, 0, height, width).u16(0);
  // Each row holds the red, green and blue planes one after the other. All 36 bytes are equal, so
  // row 0 is the grey 0x404040 and row 1 is 0x414141.
  for (int y = 0; y < height; ++y) b.raw(packedRow(QByteArray(width * 3, char(0x40 + y)), false));
  // An empty comment is still an opcode with a length. The decoder has to go on past the pixels
  // until the end opcode.
  b.op(0x00A1).u16(201).u16(0);  // after the pixels, more to skip
  QString error;
  const Picture back = decoded(b.finish(), &error);
  ASSERT_FALSE(back.isNull()) << error.toStdString();
  for (int y = 0; y < height; ++y) EXPECT_EQ(back.constRow(y)[5], opaque(0x010101u * quint32(0x40 + y)));
}

TEST(PictCodec, DrawsSourceRectIntoDestinationRect) {
  // Two pixmaps side by side; the second is scaled 2x and clipped.
  const int width = 12, height = 4;
  Builder b(width, height);
  for (int part = 0; part < 2; ++part) {
    const int pw = 4;
    // The bounds start at row 10, column 20, so the source rectangle must be taken relative to
    // them and not to the first stored pixel. Rectangles are given as top, left, bottom, right.
    b.op(0x009A).u32(0xFF).u16(0x8000 | pw * 4).rect(10, 20, 10 + 2, 20 + pw).pixMapFields(1, 16, 32, 3, 8);
    if (part == 0)
      b.rect(10, 20, 12, 24).rect(0, 0, 2, 4).u16(0);  // 4x2 at (0,0)
    else
      b.rect(10, 20, 12, 24).rect(0, 4, 4, 12).u16(0);  // 4x2 scaled to 8x4 at (4,0)
    // Pack type 1 stores pixels raw, a pad byte before red, green and blue. Red starts at 0 in the
    // first pixmap and at 100 in the second, so a pixel shows which one it came from.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < pw; ++x) b.u8(0).u8(part * 100 + x * 10).u8(y * 10).u8(0);
  }
  QString error;
  const Picture back = decoded(b.finish(), &error);
  ASSERT_FALSE(back.isNull()) << error.toStdString();
  EXPECT_EQ(back.constRow(1)[3], opaque(qRgb(30, 10, 0)));
  // The first pixmap ends after row 1, and the second begins at column 4.
  EXPECT_EQ(back.constRow(3)[0], 0xffffffffu);  // not covered: white
  // Each source pixel covers a 2 by 2 block. Column 9, row 3 comes from source column (9 - 4) / 2
  // = 2 and row 1, hence red 120 and green 10.
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 12; ++x)
      EXPECT_EQ(back.constRow(y)[x], opaque(qRgb(100 + ((x - 4) / 2) * 10, (y / 2) * 10, 0))) << x << "," << y;
}

TEST(PictCodec, ReadsRowCountsWrittenByTheOtherRule) {
  // Some writers choose a word count when the row's pixel bytes exceed 200,
  // where Apple says rowBytes > 250: 8-bit rows 220 wide with word counts,
  // 32-bit rows 64 wide with byte counts.
  {
    // 220 lies between the two limits: 250 calls for byte counts, 200 for word counts.
    const int width = 220, height = 3;
    Builder b(width, height);
    b.op(0x0098).u16(0x8000 | width).rect(0, 0, height, width).pixMapFields(0, 0, 8, 1, 8);
    b.colourTable({{0, 0x000000}, {1, 0xff8000}});
    b.rect(0, 0, height, width).rect(0, 0, height, width).u16(0);
    Picture expected(width, height);
    for (int y = 0; y < height; ++y) {
      QByteArray row(width, '\0');
      for (int x = 0; x < width; ++x) {
        row[x] = char((x / 7 + y) & 1);
        expected.row(y)[x] = (x / 7 + y) & 1 ? 0xffff8000u : 0xff000000u;
      }
      b.raw(packedRow(row, true));
    }
    QString error;
    EXPECT_EQ(firstDifference(expected, decoded(b.finish(), &error)), "") << error.toStdString();
  }
  {
    // Here the rules disagree the other way: rowBytes is 256, above 250, but the three planes hold
    // only 192 bytes, below 200.
    const int width = 64, height = 3;
    Builder b(width, height);
    b.op(0x009A).u32(0xFF).u16(0x8000 | width * 4).rect(0, 0, height, width).pixMapFields(4, 16, 32, 3, 8);
    b.rect(0, 0, height, width).rect(0, 0, height, width).u16(0);
    Picture expected(width, height);
    for (int y = 0; y < height; ++y) {
      QByteArray row(width * 3, '\0');
      for (int x = 0; x < width; ++x) {
        // Green starts width bytes after red and blue 2 * width after it. The three planes differ,
        // so exchanged or shifted planes show up.
        row[x] = char(x * 3);
        row[width + x] = char(y * 50);
        row[2 * width + x] = char(255 - x);
        expected.row(y)[x] = opaque(qRgb(x * 3, y * 50, 255 - x));
      }
      b.raw(packedRow(row, false));
    }
    QString error;
    EXPECT_EQ(firstDifference(expected, decoded(b.finish(), &error)), "") << error.toStdString();
  }
}

// ------------------------------------------------------------ broken input

namespace {

// The cases below patch this picture at fixed offsets, so its size matters: 70 columns give
// rowBytes 280 and thus word row counts, the first of them at 634. Changes to the encoder's layout
// must be carried over to those offsets.
QByteArray smallValidPict() { return PictCodec::encode(variedPicture(70, 9)); }

// Writes value big-endian, keeping its low 16 bits. Both at and at + 1 must lie inside bytes.
void patch16(QByteArray& bytes, int at, int value) {
  bytes[at] = char(value >> 8);
  bytes[at + 1] = char(value);
}

}  // namespace

TEST(PictCodec, EveryTruncationIsAnErrorNotACrash) {
  // One picture has packed rows and the other raw ones, so cuts fall inside both kinds of pixel
  // data.
  for (const QByteArray& whole : {smallValidPict(), directPicture(Direct::Type1, 9, 4, [](int x, int) { return qRgb(x, 0, 0); })}) {
    // The loop stops one byte short of the whole, so even a picture that has all its pixels but an
    // incomplete end opcode must be refused.
    for (int length = 0; length < whole.size(); ++length) {
      QString error;
      const Picture picture = decoded(whole.left(length), &error);
      EXPECT_TRUE(picture.isNull()) << "length " << length;
      EXPECT_FALSE(error.isEmpty()) << "length " << length;
    }
  }
}

// The bytes are built only when the case runs; name tells in a failure which case it was.
struct BrokenCase {
  const char* name;
  std::function<QByteArray()> make;
};

TEST(PictCodec, BrokenInputsGiveErrors) {
  const std::vector<BrokenCase> cases = {
      {"empty", [] { return QByteArray(); }},
      {"only the header", [] { return QByteArray(512, '\0'); }},
      {"text", [] { return QByteArray("This is not a picture at all, just some words in a file.").repeated(20); }},
      {"frame 30000 x 30000",
       [] {
         QByteArray b = smallValidPict();
         patch16(b, 518, 30000);
         patch16(b, 520, 30000);
         return b;
       }},
      {"frame 20000 x 20000 in a small file",
       [] {
         QByteArray b = smallValidPict();
         patch16(b, 518, 20000);
         patch16(b, 520, 20000);
         return b;
       }},
      {"frame upside down",
       [] {
         // As a signed 16-bit number 0xFFF0 is -16, which puts the bottom above the top.
         QByteArray b = smallValidPict();
         patch16(b, 518, 0xFFF0);
         return b;
       }},
      {"pixmap bounds absurd",
       [] {
         QByteArray b = smallValidPict();
         patch16(b, 576, 0x7FFF);  // bounds bottom
         return b;
       }},
      {"pixmap bounds negative",
       [] {
         QByteArray b = smallValidPict();
         // Bottom 0 leaves no rows, and 0x8000 is -32768 as a right edge.
         patch16(b, 576, 0);
         patch16(b, 578, 0x8000);
         return b;
       }},
      {"unknown pixel size",
       [] {
         QByteArray b = smallValidPict();
         patch16(b, 598, 24);
         return b;
       }},
      {"unknown pack type",
       [] {
         QByteArray b = smallValidPict();
         patch16(b, 582, 7);
         return b;
       }},
      {"clip region length beyond the file",
       [] {
         QByteArray b = smallValidPict();
         patch16(b, 554, 0xFFFF);
         return b;
       }},
      {"clip region length too small",
       [] {
         QByteArray b = smallValidPict();
         // Even an empty or rectangular region takes 10 bytes.
         patch16(b, 554, 3);
         return b;
       }},
      {"first row count too large",
       [] {
         QByteArray b = smallValidPict();
         // Setting the high byte makes the count at least 0xFF00, or 65280, far more than is left
         // in the file.
         b[634] = char(0xff);
         return b;
       }},
      {"first row count zero",
       [] {
         QByteArray b = smallValidPict();
         b[634] = 0;
         b[635] = 0;
         return b;
       }},
      {"long comment beyond the file",
       [] {
         Builder b(10, 10);
         b.op(0x00A1).u16(0).u16(0xFFF0);
         return b.finish();
       }},
      {"long reserved opcode beyond the file",
       [] {
         Builder b(10, 10);
         // Added to a position in a signed 32-bit int, this length would overflow, so a check of
         // the form position + length <= size could be passed wrongly.
         b.op(0x8200).u32(0x7FFFFFFF);
         return b.finish();
       }},
      {"polygon size too small",
       [] {
         Builder b(10, 10);
         b.op(0x0070).u16(1);
         return b.finish();
       }},
      {"text count beyond the file",
       [] {
         Builder b(10, 10);
         b.op(0x0028).u32(0).u8(200).raw("short");
         return b.finish();
       }},
      {"colour table larger than the file",
       [] {
         Builder b(10, 10);
         b.op(0x0098).u16(0x8000 | 10).rect(0, 0, 10, 10).pixMapFields(0, 0, 8, 1, 8);
         // The last word is the number of entries less one: 32768 entries of 8 bytes, 262144 bytes
         // in all, with none of them present.
         b.u32(0).u16(0).u16(0x7FFF);
         return b.finish();
       }},
      {"rows shorter than the pixels",
       [] {
         // 100 columns of 8 bits need 100 bytes a row, but rowBytes allows 10. The rows themselves
         // unpack properly, so only a comparison of width and rowBytes finds this.
         Builder b(100, 2);
         b.op(0x0098).u16(0x8000 | 10).rect(0, 0, 2, 100).pixMapFields(0, 0, 8, 1, 8);
         b.colourTable({{0, 0}});
         b.rect(0, 0, 2, 100).rect(0, 0, 2, 100).u16(0);
         b.raw(packedRow(QByteArray(10, '\0'), false)).raw(packedRow(QByteArray(10, '\0'), false));
         return b.finish();
       }},
      {"packed row decodes short",
       [] {
         Builder b(40, 2);
         b.op(0x009A).u32(0xFF).u16(0x8000 | 160).rect(0, 0, 2, 40).pixMapFields(4, 16, 32, 3, 8);
         b.rect(0, 0, 2, 40).rect(0, 0, 2, 40).u16(0);
         // The count of each row is right, but it unpacks to 100 bytes where three planes of 40
         // need 120.
         b.raw(packedRow(QByteArray(100, 'a'), false)).raw(packedRow(QByteArray(100, 'a'), false));
         return b.finish();
       }},
      {"packed row literal runs past its count",
       [] {
         Builder b(40, 1);
         b.op(0x009A).u32(0xFF).u16(0x8000 | 160).rect(0, 0, 1, 40).pixMapFields(4, 16, 32, 3, 8);
         b.rect(0, 0, 1, 40).rect(0, 0, 1, 40).u16(0);
         // The row's count is 3, yet the flag byte 127 announces 128 literal bytes, of which two
         // follow.
         b.u8(3).u8(127).u8(1).u8(2);
         return b.finish();
       }},
      {"no end opcode",
       [] {
         QByteArray b = smallValidPict();
         b.chop(2);
         return b;
       }},
      {"no bitmap at all",
       [] {
         Builder b(10, 10);
         b.op(0x0031).rect(0, 0, 5, 5);
         return b.finish();
       }},
      {"one pixel scaled over the picture 40 times",
       [] {
         // Each bitmap is a few dozen bytes but asks for nine million pixels, 360 million over the
         // 40. The drawing work has to be limited as well as the picture's size.
         Builder b(3000, 3000);
         for (int i = 0; i < 40; ++i) {
           b.op(0x009A).u32(0xFF).u16(0x8000 | 4).rect(0, 0, 1, 1).pixMapFields(1, 16, 32, 3, 8);
           b.rect(0, 0, 1, 1).rect(0, 0, 3000, 3000).u16(0).u32(0x00ff0000);
         }
         return b.finish();
       }},
      {"unknown version-1 opcode",
       [] {
         Builder b(10, 10, 1);
         b.op(0xC0);
         return b.finish();
       }},
  };
  for (const BrokenCase& c : cases) {
    QString error;
    // These go through PictureFiles, unlike the other decoding tests here, so the reason must also
    // reach its caller.
    const Picture picture = PictureFiles::decodePict(c.make(), &error);
    EXPECT_TRUE(picture.isNull()) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
  }
}

TEST(PictCodec, RandomDamageNeverCrashes) {
  // Run under AddressSanitizer this shows that damaged files never read out
  // of bounds. The damage is reproducible (fixed seed).
  const QByteArray originals[] = {
      smallValidPict(),
      directPicture(Direct::Type3_16, 30, 6, [](int x, int y) { return qRgb(x * 8, y * 40, 0); }),
      directPicture(Direct::Type1, 9, 4, [](int x, int) { return qRgb(x, 0, 0); }),
  };
  QRandomGenerator random(20240607);
  int decodedCount = 0;
  for (const QByteArray& original : originals) {
    for (int round = 0; round < 1500; ++round) {
      QByteArray damaged = original;
      const int changes = 1 + int(random.bounded(4));
      for (int i = 0; i < changes; ++i) {
        // Damage starts after the 512-byte header, whose content says nothing about the picture;
        // changes there would be wasted rounds.
        const int at = 512 + int(random.bounded(quint32(damaged.size() - 512)));
        damaged[at] = char(random.bounded(256));
      }
      // About a quarter of the rounds also cut the file, anywhere from just the header to one byte
      // less than the whole.
      if (random.bounded(4) == 0) damaged.truncate(512 + int(random.bounded(quint32(damaged.size() - 512))));
      QString error;
      const Picture picture = PictCodec::decode(damaged, &error);
      // Damage that falls on pixel values can leave a readable picture, so success is allowed, but
      // its size must still be within the limits. A refusal must give a reason.
      if (!picture.isNull()) {
        ++decodedCount;
        EXPECT_TRUE(Picture::sizeIsAcceptable(picture.Width(), picture.Height()));
      } else {
        EXPECT_FALSE(error.isEmpty());
      }
    }
  }
  // The count is only for information, since no particular number of survivors is expected.
  SUCCEED() << decodedCount << " damaged pictures still decoded";
}
