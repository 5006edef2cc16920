/*
 * Reads one PixmapTexture from the token stream into a Picture. The header fields are taken in
 * their fixed order and checked against each other and the remaining text before the pixel data is
 * read, then each pixel is unpacked to opaque 32-bit colour and any alpha goes into the picture's
 * mask. Inconsistent sizes fail, while an unsupported pixel format only yields no texture.
 */
#include "platform/3d/Texture3DMF.h"

#include <QImage>
#include <string_view>
#include <vector>

namespace Text3DMF {

namespace {

// 5 or 6 bits of a channel to 8, the top bits repeated below them so that
// full stays full.
quint32 widen5(quint32 c) { return (c << 3) | (c >> 2); }
// Full 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
quint32 widen6(quint32 c) { return (c << 2) | (c >> 4); }

}  // namespace

std::optional<Picture> readPixmapTexture(Tokens& tokens) {
  const quint32 width = tokens.unsignedNumber("PixmapTexture"), height = tokens.unsignedNumber("PixmapTexture");
  const quint32 rowBytes = tokens.unsignedNumber("PixmapTexture"), pixelSize = tokens.unsignedNumber("PixmapTexture");
  const std::string_view type = tokens.enumWord("PixmapTexture");
  tokens.enumWord("PixmapTexture");  // bit order: no meaning for whole-byte pixels
  const std::string_view byteOrder = tokens.enumWord("PixmapTexture");
  if (!Picture::sizeIsAcceptable(width, height))
    fail(QStringLiteral("the texture size %1 x %2 is not acceptable").arg(width).arg(height));
  int bytesPerPixel = 0;
  if ((type == "RGB32" || type == "ARGB32") && pixelSize == 32)
    bytesPerPixel = 4;
  else if ((type == "RGB16" || type == "ARGB16" || type == "RGB16_565") && pixelSize == 16)
    bytesPerPixel = 2;
  else if (type == "RGB24" && pixelSize == 24)
    bytesPerPixel = 3;
  else {
    // The rest of the object must still be consumed, so that the caller continues after it.
    tokens.skipRest();
    return std::nullopt;
  }
  // Rows may be padded, but not by more than any writer aligns them.
  if (quint64(rowBytes) < quint64(width) * quint64(bytesPerPixel) ||
      quint64(rowBytes) > quint64(width) * quint64(bytesPerPixel) + 64)
    fail(QStringLiteral("the texture's row bytes do not fit its width"));
  // The last row may come without its padding: 3 RGB24 pixels in rows of 12 bytes, 2 rows high,
  // need 12 + 9 = 21 bytes.
  const quint64 needed = quint64(rowBytes) * (height - 1) + quint64(width) * quint64(bytesPerPixel);
  // A byte takes at least two characters of text, so 21 bytes need 42. Checking here keeps a false
  // header from causing a huge allocation.
  if (needed * 2 > tokens.remaining())
    fail(QStringLiteral("the texture's header names more pixels than its data holds"));
  // 3DMF pads raw data to whole 4-byte words.
  const quint64 full = quint64(rowBytes) * height + 3;
  std::vector<unsigned char> data = tokens.rawData(size_t(needed), size_t(full));
  if (data.size() < needed) fail(QStringLiteral("the texture's data holds fewer pixels than its header says"));

  Picture picture{int(width), int(height)};
  if (picture.isNull()) fail(QStringLiteral("no memory for a texture of %1 x %2").arg(width).arg(height));
  // Any other word is read as big-endian.
  const bool little = byteOrder == "LittleEndian";
  const bool hasAlpha = type == "ARGB32" || type == "ARGB16";
  bool anyAlpha = false;
  std::vector<unsigned char> alpha(hasAlpha ? size_t(width) * height : 0, 255);
  for (quint32 y = 0; y < height; ++y) {
    const unsigned char* source = data.data() + size_t(y) * rowBytes;
    quint32* target = picture.row(int(y));
    for (quint32 x = 0; x < width; ++x, source += bytesPerPixel) {
      // The bytes are joined so that channels sit at the same bits in either order: little-endian
      // 00 F8 becomes 0xF800, which is full red in RGB16_565.
      quint32 v = 0;
      if (little)
        for (int b = bytesPerPixel - 1; b >= 0; --b) v = (v << 8) | source[b];
      else
        for (int b = 0; b < bytesPerPixel; ++b) v = (v << 8) | source[b];
      quint32 r, g, b, a = 255;
      if (bytesPerPixel == 4) {
        // For RGB32 this byte is read but never used, since hasAlpha is false.
        a = v >> 24;
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
      } else if (bytesPerPixel == 3) {
        r = v >> 16;
        g = (v >> 8) & 255;
        b = v & 255;
      } else if (type == "RGB16_565") {
        r = widen5((v >> 11) & 31);
        g = widen6((v >> 5) & 63);
        b = widen5(v & 31);
      } else {
        a = (v & 0x8000) ? 255 : 0;
        r = widen5((v >> 10) & 31);
        g = widen5((v >> 5) & 31);
        b = widen5(v & 31);
      }
      target[x] = 0xff000000u | (r << 16) | (g << 8) | b;
      if (hasAlpha) {
        alpha[size_t(y) * width + x] = static_cast<unsigned char>(a);
        anyAlpha = anyAlpha || a != 255;
      }
    }
  }
  // A texture whose alpha is full everywhere gets no mask, so its meshes can still be drawn as
  // opaque.
  if (anyAlpha) {
    QImage& mask = picture.Mask();
    for (quint32 y = 0; y < height; ++y) {
      uchar* line = mask.scanLine(int(y));
      // The mask runs opposite to alpha, 255 being see-through: alpha 64 becomes 191.
      for (quint32 x = 0; x < width; ++x) line[x] = uchar(255 - alpha[size_t(y) * width + x]);
    }
  }
  return picture;
}

}  // namespace Text3DMF
