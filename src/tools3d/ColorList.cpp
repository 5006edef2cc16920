/*
 * Turns the colour chunks of a text into packed RGB values and formats one such value as a
 * caption. FindColors lets ChunkLocator find the chunks and hands each to UnpackColor, which walks
 * along a shrinking view: one helper reads the number at its front, another steps past it. The
 * helpers work on views into the caller's text and copy none of it.
 */
#include "tools3d/ColorList.h"

#include <charconv>

#include "model3d/TextureText.h"
#include "tools3d/ChunkLocator.h"

namespace ColorList {
namespace {

inline bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

double leadingNumber(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over first.
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() ? value : 0.0;
}

std::string_view afterFirstBlank(std::string_view text) {
  // The trim makes a run of blanks count as one separator and puts the next number at the very
  // front, where from_chars needs it.
  for (size_t i = 0; i < text.size(); ++i)
    if (isBlank(text[i])) return trimmed(text.substr(i + 1));
  return text;
}

}  // namespace

QRgb UnpackColor(std::string_view chunk) {
  const size_t open = chunk.find('(');
  std::string_view rest = trimmed(open == std::string_view::npos ? chunk : chunk.substr(open + 1));
  const double red = leadingNumber(rest);
  rest = afterFirstBlank(rest);
  const double green = leadingNumber(rest);
  // With two numbers, as in "1 0.5", no blank is left at this point, so blue repeats green's 0.5.
  rest = afterFirstBlank(rest);
  const double blue = leadingNumber(rest);
  return qRgb(TextureText::ColorChannelFromNumber(red), TextureText::ColorChannelFromNumber(green),
              TextureText::ColorChannelFromNumber(blue));
}

QVector<QRgb> FindColors(std::string_view text) {
  QVector<QRgb> colours;
  for (const ChunkLocator::Chunk& chunk : ChunkLocator::Locate(text, ChunkLocator::kColorWord))
    colours.append(UnpackColor(chunk.in(text)));
  return colours;
}

QString ChannelCaption(QRgb colour) {
  return QStringLiteral("R: %1  -  G:%2  -  B:%3").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

}  // namespace ColorList
