/*
 * Writes pictures and colours as text and turns colour numbers back into channels. Both picture
 * writers start with headerLine, compute the exact length of the pixel text, resize once and fill
 * it through a raw pointer with putHex2. Nothing checks that pointer, so a change to what a loop
 * writes needs the same change in its size formula. A null picture counts as 0 x 0.
 */
#include "model3d/TextureText.h"

#include <algorithm>
#include <cmath>

namespace TextureText {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char CR = '\r';

inline char* putHex2(char* out, unsigned value) {
  out[0] = kHex[(value >> 4) & 0xf];
  out[1] = kHex[value & 0xf];
  return out + 2;
}

QByteArray headerLine(int width, int height, int rowBytes, const char* tail) {
  QByteArray line = QByteArray::number(width) + ' ' + QByteArray::number(height) + ' ' + QByteArray::number(rowBytes);
  line += tail;
  line += CR;
  return line;
}

}  // namespace

QByteArray PackTexture(const Picture& picture, int depth, int alpha, const Progress& progress) {
  const bool argb = depth == 32;
  const int width = picture.isNull() ? 0 : picture.Width();
  const int height = picture.isNull() ? 0 : picture.Height();
  const int groupSize = argb ? 4 : 8;
  const int digitsPerPixel = argb ? 8 : 4;

  QByteArray text = "PixmapTexture (";
  text += CR;
  text += argb ? headerLine(width, height, width * 4, " 32 ARGB32 BigEndian BigEndian")
               : headerLine(width, height, width * 2, " 16 RGB16 BigEndian BigEndian");

  // Rounded up so a short last group counts. Each group adds 3 bytes to its digits, "0x" and CR:
  // 10 pixels at 16 bits make 2 groups and 2 * 3 + 10 * 4 = 46 bytes.
  const qint64 groupsPerRow = (width + groupSize - 1) / groupSize;
  const qint64 bodySize = qint64(height) * (groupsPerRow * 3 + qint64(width) * digitsPerPixel);
  const qsizetype start = text.size();
  // The extra byte holds the closing parenthesis.
  text.resize(start + bodySize + 1);
  char* out = text.data() + start;
  // One alpha serves every pixel; the picture's own top byte is never read.
  const unsigned alphaDigits = unsigned(std::clamp(alpha, 0, 255));

  // With no rows the total passed is -1, which a callback has to expect.
  if (progress) progress(0, height - 1);
  for (int y = 0; y < height; ++y) {
    const quint32* line = picture.row(y);
    for (int x = 0; x < width; x += groupSize) {
      *out++ = '0';
      *out++ = 'x';
      const int end = std::min(x + groupSize, width);
      for (int i = x; i < end; ++i) {
        const quint32 pixel = line[i];
        const unsigned red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
        if (argb) {
          out = putHex2(out, alphaDigits);
          out = putHex2(out, red);
          out = putHex2(out, green);
          out = putHex2(out, blue);
        } else {
          // Five bits per channel, top bit clear: red 255, green 128, blue 0 becomes 7E00.
          const unsigned value = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
          out = putHex2(out, value >> 8);
          out = putHex2(out, value & 0xff);
        }
      }
      *out++ = CR;
    }
    if (progress) progress(y, height - 1);
  }
  *out = ')';
  if (progress) progress(0, height - 1);
  return text;
}

QByteArray PixMapBody(const Picture& picture, const Progress& progress) {
  const int width = picture.isNull() ? 0 : picture.Width();
  const int height = picture.isNull() ? 0 : picture.Height();
  QByteArray text = headerLine(width, height, width * 4, " 32 RGB32 BigEndian BigEndian");
  const qsizetype start = text.size();
  // 11 bytes a pixel: "0x", eight digits and CR.
  text.resize(start + qint64(width) * height * 11);
  char* out = text.data() + start;
  int rowCounter = 0;
  for (int y = 0; y < height; ++y) {
    // Reports at rows 14, 29 and so on, so a picture under 15 rows reports nothing.
    if (++rowCounter == 15) {
      if (progress) progress(y, height - 1);
      rowCounter = 0;
    }
    const quint32* line = picture.row(y);
    for (int x = 0; x < width; ++x) {
      const quint32 pixel = line[x];
      out[0] = '0';
      out[1] = 'x';
      out[2] = '0';
      out[3] = '0';
      putHex2(out + 4, (pixel >> 16) & 0xff);
      putHex2(out + 6, (pixel >> 8) & 0xff);
      putHex2(out + 8, pixel & 0xff);
      out[10] = CR;
      out += 11;
    }
  }
  return text;
}

// Channels are written as fractions of 1: 128 becomes 0.5019608.
QString PackColor(QRgb colour) {
  // Seven significant digits are enough for n / 255 to round back to n.
  auto number = [](int channel) { return QString::number(double(channel) * (1.0 / 255.0), 'g', 7); };
  return QStringLiteral("DiffuseColor ( ") + number(qRed(colour)) + ' ' + number(qGreen(colour)) + ' ' +
         number(qBlue(colour)) + ')';
}

int ColorChannelFromNumber(double value) {
  // Tested before rounding, as lround has no usable result for these; infinity therefore gives 0,
  // not 255.
  if (!std::isfinite(value)) return 0;
  return int(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

// "7" becomes "07"; empty and longer texts pass unchanged.
QString PadMe(const QString& text) { return text.size() == 1 ? QStringLiteral("0") + text : text; }

}  // namespace TextureText
