#pragma once
// Numbers typed into text fields and stored in the preferences file are read
// the forgiving way the user expects: the text's leading number counts and
// anything after it is ignored ("75%" is 75); text that does not begin with a
// number reads as 0.

#include <QString>
#include <cstdint>

namespace TypedNumber {

// The leading decimal number of the text (leading blanks skipped; sign,
// fraction and exponent accepted); 0 when there is none.
double leadingNumber(const QString& text);

// The leading whole number of the text, truncated toward zero and clamped
// to the int range; 0 when there is none.
int leadingInteger(const QString& text);

// The leading hexadecimal digits of the text (either case, no prefix) as an
// unsigned value; digits beyond 32 bits drop the high bits. 0 when there are none.
std::uint32_t leadingHex(const QString& text);

}  // namespace TypedNumber
