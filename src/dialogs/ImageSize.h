#pragma once
// The Image Size dialog's rules, apart from its window: reading the typed
// sizes, keeping them in proportion, the memory estimate shown in the
// caption, the checks at OK, the scaled picture and where the picture
// window goes afterwards.
//
// The estimate counts 2.875 bytes a pixel. Reals become whole numbers by
// rounding to the nearest (halves away from zero) everywhere.

#include <QRect>
#include <QSize>
#include <QString>
#include <QValidator>

#include "platform/Picture.h"

namespace ImageSize {

inline constexpr double kBytesPerPixel = 2.875;
// The fields take at most this many digits: enough for any acceptable side
// (Picture::kMaxSide), few enough that nothing typed can overflow.
inline constexpr int kMaxDigits = 5;

// A field's value: its leading decimal number, 0 when it has none.
double typedValue(const QString& text);
// The one real-to-integer rule, clamped to the int range.
int toInteger(double value);

// The estimate of a width x height picture, in bytes (64-bit; a negative
// side gives a negative amount, which shows as 1 KB).
qint64 memoryOf(int width, int height);
// An amount as the caption shows it: "883 KB", "2.26 MB", "1 MB"; at
// least 1 KB.
QString memoryText(double bytes);
// The caption for the typed texts over a picture of width x height:
// "883 KB" while they read as the picture's size, else
// "3.53 MB (was 883 KB)".
QString memoryCaption(const QString& typedWidth, const QString& typedHeight, int width, int height);

// The other field's text when one field is typed with "Constrain
// Proportions" on: typed value times factor (height from width: 1 / ratio;
// width from height: ratio), at least 1, but 0 for a value of 0.
QString proportional(const QString& typed, double factor);

// The message for sizes that OK refuses, or an empty string: both at least
// 1, each at most Picture::kMaxSide, the area at most Picture::kMaxPixels.
QString checkSize(const QString& typedWidth, const QString& typedHeight);
// The size OK makes from accepted texts.
QSize newSize(const QString& typedWidth, const QString& typedHeight);

// source scaled to fill size exactly (a smooth filter both when shrinking
// and when enlarging); null when it cannot be allocated.
Picture scaled(const Picture& source, QSize size);

// The size fields' key filter: digits only, at most kMaxDigits of them.
// Editing keys, selections and pasting digits work as usual; everything
// else is refused.
class SizeFieldValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace ImageSize
