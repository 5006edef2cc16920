#pragma once
// The New Picture dialog's rules and pictures, apart from its window:
// reading typed sizes, the checks with their messages, the blank and the
// text picture, and the swatch colour as stored in the preferences.

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/Picture.h"

namespace NewPicture {

// The leading decimal number of typed text (blanks skipped, sign and
// fraction accepted); 0 when the text does not begin with a number.
double typedNumber(const QString& text);

// The message for a refused size, or an empty string when both are
// accepted. Widths and heights are compared as typed (1.5 passes, 0.5
// fails); the width is tested first.
QString checkBlankSize(const QString& width, const QString& height);
QString checkTextSize(const QString& width, const QString& height);

// Typed sizes as whole pixels (fractions dropped).
QSize wholeSize(const QString& width, const QString& height);

// A picture of size filled with colour; null when it cannot be allocated.
Picture blank(QSize size, QColor colour);

// One line of white bold text on black: drawn at x 72 with its baseline a
// quarter of its height below the middle, at one size below the first size
// (counting up from 8) at which it is wider than width - 144. An empty text
// leaves the picture black. Null when it cannot be allocated.
Picture text(QSize size, const QString& text, const QString& fontFamily);
// The text size the search above settles on (7 when already too wide at 8).
int textSize(const QString& text, const QString& fontFamily, double limit);

// "BackColor": hexadecimal RGB without prefix, either case, any number of
// leading zeros; only the low 24 bits count.
QColor decodeBackColor(const QString& stored);
QString encodeBackColor(QColor colour);

// The font families as a user knows them, for the text picture's font list:
// the maker the font system adds to a family that several makers supply
// ("C059 [UKWN]") dropped, each name once, in alphabetical order.
QStringList plainFontFamilies(const QStringList& families);

}  // namespace NewPicture
