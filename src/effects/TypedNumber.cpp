/*
 * Reads the number at the start of a text and gives 0 instead of an error when there is none.
 * leadingNumber finds the end of the numeric part itself and has strtod convert just that piece;
 * leadingInteger builds on its result, while leadingHex scans separately.
 */
#include "effects/TypedNumber.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace TypedNumber {

double leadingNumber(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  int at = 0;
  const int size = bytes.size();
  while (at < size && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  const int start = at;
  if (at < size && (bytes[at] == '+' || bytes[at] == '-')) ++at;
  int digits = 0;
  while (at < size && bytes[at] >= '0' && bytes[at] <= '9') ++at, ++digits;
  if (at < size && bytes[at] == '.') {
    ++at;
    while (at < size && bytes[at] >= '0' && bytes[at] <= '9') ++at, ++digits;
  }
  // A lone sign or point has no digits and ends here, before an exponent is considered, so ".e5"
  // reads as 0.
  if (digits == 0) return 0.0;
  if (at < size && (bytes[at] == 'e' || bytes[at] == 'E')) {
    int exponentEnd = at + 1;
    if (exponentEnd < size && (bytes[exponentEnd] == '+' || bytes[exponentEnd] == '-')) ++exponentEnd;
    const int exponentDigitsStart = exponentEnd;
    while (exponentEnd < size && bytes[exponentEnd] >= '0' && bytes[exponentEnd] <= '9') ++exponentEnd;
    // The exponent counts only if it has digits: "5e2" is 500, but "5em" stays 5.
    if (exponentEnd > exponentDigitsStart) at = exponentEnd;
  }
  // Cutting the text first keeps strtod from accepting more than the scan did: "0x10" is cut to
  // "0".
  const double value = std::strtod(bytes.mid(start, at - start).constData(), nullptr);
  // A number too large for a double, such as "1e999", becomes infinity in strtod and is returned
  // as 0.
  return std::isfinite(value) ? value : 0.0;
}

int leadingInteger(const QString& text) {
  const double value = std::trunc(leadingNumber(text));
  // The limits are tested before the cast, since converting an out-of-range double to int is
  // undefined.
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::uint32_t leadingHex(const QString& text) {
  std::uint32_t value = 0;
  for (const QChar character : text) {
    const int digit = QString(character).toInt(nullptr, 16);
    // toInt gives 0 for a non-digit as well as for '0', so the character itself decides. Blanks
    // are not skipped: " ff" reads as 0.
    const bool isDigit = (character >= u'0' && character <= u'9') ||
                         (character.toLower() >= u'a' && character.toLower() <= u'f');
    if (!isDigit) break;
    // Each digit shifts the value by four bits, so "1Fg" gives 31 and "123456789" keeps only
    // 0x23456789.
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace TypedNumber
