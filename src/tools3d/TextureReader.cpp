/*
 * Decodes the pixel data of texture chunks, written as hexadecimal text, into pictures.
 * FindTextures locates the chunks and passes each to UnpackTexture, which checks the header's
 * numbers against each other and against the length of the data before it allocates a picture,
 * then draws pixels row by row from a DigitStream. A chunk that cannot be decoded yields a message
 * or, for some pixel types, the picture the 3D layer holds for it, and the remaining chunks are
 * still read.
 */
#include "tools3d/TextureReader.h"

#include <algorithm>
#include <charconv>

#include "tools3d/ChunkLocator.h"

namespace TextureReader {
namespace {

inline int hexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting this bit turns A to F into a to f, so one range test serves both cases.
  c = static_cast<unsigned char>(c | 0x20);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline bool isBlank(unsigned char c) { return c <= ' '; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The header's fields split at white space.
std::vector<std::string_view> fields(std::string_view header) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < header.size()) {
    while (i < header.size() && isBlank(static_cast<unsigned char>(header[i]))) ++i;
    const size_t start = i;
    while (i < header.size() && !isBlank(static_cast<unsigned char>(header[i]))) ++i;
    // Trailing blanks leave an empty word at the end, which is dropped here.
    if (i > start) words.push_back(header.substr(start, i - start));
  }
  return words;
}

// A decimal field as an integer (a fraction is cut off); -1 when it is no number.
qint64 integerField(std::string_view word) {
  double value = 0;
  const char* begin = word.data();
  if (!word.empty() && word.front() == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, word.data() + word.size(), value);
  // The range test comes before the conversion because casting a double that does not fit an
  // integer is undefined; being negated, it refuses a value that is not a number too.
  // UnpackTexture's own checks then reject the -1 in any field.
  if (error != std::errc() || end == begin || !(value > -1e15 && value < 1e15)) return -1;
  return qint64(value);
}

// Hands out the data's hexadecimal digits one at a time, skipping white
// space and the "0x" that starts each line.
class DigitStream {
public:
  explicit DigitStream(std::string_view data) : p_(data.data()), end_(data.data() + data.size()) {}

  // The next digit, or -1 when the data ends.
  int next() {
    for (;;) {
      if (p_ == end_) return -1;
      const int digit = hexDigit(static_cast<unsigned char>(*p_));
      // A zero counts as a digit unless an x follows it. From "00x1F" the calls give 0, then skip
      // "0x", then give 1 and 15.
      if (digit > 0 || (digit == 0 && !(p_ + 1 < end_ && (p_[1] | 0x20) == 'x'))) {
        ++p_;
        return digit;
      }
      if (digit == 0) {  // "0x"
        p_ += 2;
        continue;
      }
      // Any other character, such as a closing bracket, ends the data for good: the position jumps
      // to the end, so later calls give -1 as well.
      if (!isBlank(static_cast<unsigned char>(*p_))) {
        p_ = end_;
        return -1;
      }
      ++p_;
    }
  }

  // Fast path: n digits straight from a run that holds no separator.
  bool take(int n, quint32* value) {
    // The position moves once all n digits have been read, so when this attempt breaks off, the
    // slower loop below starts again from the same place.
    if (end_ - p_ >= n) {
      quint32 v = 0;
      int i = 0;
      for (; i < n; ++i) {
        const int d = hexDigit(static_cast<unsigned char>(p_[i]));
        if (d < 0 || (d == 0 && i + 1 < n && (p_[i + 1] | 0x20) == 'x')) break;
        v = (v << 4) | unsigned(d);
      }
      if (i == n) {
        p_ += n;
        *value = v;
        return true;
      }
    }
    // Collects digits across separators: "12 34" with n = 4 gives 0x1234. When the data runs out,
    // the digits taken so far are used up and value is not written.
    quint32 v = 0;
    for (int i = 0; i < n; ++i) {
      const int d = next();
      if (d < 0) return false;
      v = (v << 4) | unsigned(d);
    }
    *value = v;
    return true;
  }

private:
  // The next unread character; both pointers refer to the caller's text, which must outlive the
  // stream.
  const char* p_;
  const char* end_;
};

}  // namespace

// Looks for the word anywhere in the chunk, in either case; the search word itself must stay in
// lower case for the comparison to work.
bool IsRGB16(std::string_view chunk) {
  static constexpr std::string_view word = "rgb16";
  if (chunk.size() < word.size()) return false;
  for (size_t i = 0; i + word.size() <= chunk.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && (static_cast<unsigned char>(chunk[i + k]) | 0x20) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

Picture UnpackTexture(std::string_view chunk, QString* error, const Progress& progress) {
  // Every failure goes through here, so the progress display is reset and the null picture comes
  // with its reason.
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    if (progress) progress(0, 0);
    return Picture();
  };
  const size_t open = chunk.find('(');
  // The first "0x" after the bracket marks the start of the pixels; what lies between the two is
  // the header.
  const size_t data = chunk.find("0x", open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || data == std::string_view::npos)
    return fail(QStringLiteral("A texture has no pixel data."));
  const std::vector<std::string_view> header = fields(trimmed(chunk.substr(open + 1, data - open - 1)));
  if (header.size() < 4) return fail(QStringLiteral("A texture's header is incomplete."));
  const qint64 width = integerField(header[0]), height = integerField(header[1]);
  const qint64 rowBytes = integerField(header[2]), pixelSize = integerField(header[3]);
  if (pixelSize != 16 && pixelSize != 32) return fail(kUnsupported);
  const qint64 pixelBytes = pixelSize / 8;
  if (width <= 0 || height <= 0 || !Picture::sizeIsAcceptable(width, height))
    return fail(QStringLiteral("A texture's size of %1 x %2 pixels cannot be used.").arg(width).arg(height));
  // Rows may carry up to 64 bytes of padding: a 16-bit texture 10 pixels wide needs 20 bytes a row
  // and may name up to 84.
  if (rowBytes < width * pixelBytes || rowBytes > width * pixelBytes + 64)
    return fail(QStringLiteral("A texture's row bytes do not fit its width."));
  // Two digits a byte: the data cannot be shorter than this many bytes of text.
  const std::string_view pixels = chunk.substr(data);
  // The last row may lack its padding. With 4 x 2 pixels of 16 bits and 10 bytes a row, (10 * 1 +
  // 8) * 2 = 36 characters are required. Blanks and prefixes take up room as well, so passing this
  // test does not prove there are enough digits, and the loops check again.
  if (qint64(pixels.size()) < (rowBytes * (height - 1) + width * pixelBytes) * 2)
    return fail(QStringLiteral("A texture's data holds fewer pixels than its header names."));

  Picture picture{int(width), int(height)};
  if (picture.isNull()) return fail(QStringLiteral("There is not enough memory for a texture."));
  DigitStream digits(pixels);
  const int digitsPerPixel = int(pixelBytes * 2);
  const qint64 paddingDigits = (rowBytes - width * pixelBytes) * 2;
  if (progress) progress(0, int(height - 1));
  for (int y = 0; y < int(height); ++y) {
    if (progress) progress(y, int(height - 1));
    quint32* line = picture.row(y);
    for (int x = 0; x < int(width); ++x) {
      quint32 v = 0;
      if (!digits.take(digitsPerPixel, &v))
        return fail(QStringLiteral("A texture's data holds fewer pixels than its header names."));
      // Sixteen bits hold five per channel, with the top bit ignored. Each channel is multiplied
      // by 8, so 31 becomes 248, and 0x7C00 gives 0xfff80000. In the 32-bit case the top byte is
      // replaced by full opacity.
      if (digitsPerPixel == 4)
        line[x] = 0xff000000u | ((((v >> 10) & 31) * 8) << 16) | ((((v >> 5) & 31) * 8) << 8) | ((v & 31) * 8);
      else
        line[x] = 0xff000000u | (v & 0xffffff);
    }
    // Padding is skipped between rows but not after the last one, where the length check did not
    // ask for it.
    if (y + 1 < int(height))
      for (qint64 i = 0; i < paddingDigits; ++i)
        if (digits.next() < 0) return fail(QStringLiteral("A texture's data holds fewer pixels than its header names."));
  }
  if (progress) progress(0, int(height - 1));
  return picture;
}

Listing FindTextures(std::string_view text, Object3D* model, const Progress& progress) {
  Listing listing;
  const QVector<ChunkLocator::Chunk> chunks = ChunkLocator::Locate(text, ChunkLocator::kTextureWord);
  for (int k = 0; k < chunks.size(); ++k) {
    const std::string_view chunk = chunks[k].in(text);
    QString error;
    Picture picture = UnpackTexture(chunk, &error, progress);
    // The comparison with kUnsupported singles out the pixel size as the cause; damaged headers or
    // data keep their message and get no substitute.
    if (picture.isNull() && error == kUnsupported && !IsRGB16(chunk)) {
      // Pixel types this reader does not decode (RGB24) may still have been
      // read by the 3D layer.
      error.clear();
      // Relies on material k belonging to chunk k. Without a model, or with no picture there, the
      // chunk is left out with no message.
      if (model && k < model->MaterialCount()) picture = model->Material(k).Texture;
    }
    // The row keeps the chunk's number, not its place in the list: if chunk 1 of three fails, the
    // rows carry 0 and 2.
    if (!picture.isNull())
      listing.rows.append({k, picture});
    else if (!error.isEmpty())
      listing.messages.append(error);
  }
  return listing;
}

}  // namespace TextureReader
