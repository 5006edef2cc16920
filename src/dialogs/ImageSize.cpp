#include "dialogs/ImageSize.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "dialogs/NewPicture.h"
#include "platform/PixelMemory.h"

namespace ImageSize {

namespace {

// "#.##": at most two decimals, no trailing zeros, no trailing point.
QString twoPlaces(double figure) {
  QString text = QString::number(figure, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

}  // namespace

double typedValue(const QString& text) { return NewPicture::typedNumber(text); }

int toInteger(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= double(INT_MAX)) return INT_MAX;
  if (rounded <= double(INT_MIN)) return INT_MIN;
  return int(rounded);
}

qint64 memoryOf(int width, int height) { return std::llround(double(width) * double(height) * kBytesPerPixel); }

QString memoryText(double bytes) {
  const double kilobytes = std::max(1.0, bytes / 1000);
  // A figure that rounds up to 1000 KB reads better as 1 MB.
  if (std::round(kilobytes) < 1000) return QString::number(toInteger(kilobytes)) + QStringLiteral(" KB");
  return twoPlaces(std::max(1.0, kilobytes / 1000)) + QStringLiteral(" MB");
}

QString memoryCaption(const QString& typedWidth, const QString& typedHeight, int width, int height) {
  const QString current = memoryText(double(memoryOf(width, height)));
  const double w = typedValue(typedWidth), h = typedValue(typedHeight);
  if (w == width && h == height) return current;
  return memoryText(w * h * kBytesPerPixel) + QStringLiteral(" (was ") + current + QLatin1Char(')');
}

QString proportional(const QString& typed, double factor) {
  const double value = typedValue(typed);
  int other = std::max(1, toInteger(value * factor));
  if (value == 0) other = 0;
  return QString::number(other);
}

QString checkSize(const QString& typedWidth, const QString& typedHeight) {
  const double w = typedValue(typedWidth), h = typedValue(typedHeight);
  if (w < 1 || h < 1) return QStringLiteral("Width and Height must both be at least 1.");
  const QSize size = newSize(typedWidth, typedHeight);
  if (size.width() > Picture::kMaxSide || size.height() > Picture::kMaxSide)
    return QStringLiteral("Width and Height must both be at most %1.").arg(Picture::kMaxSide);
  if (!Picture::sizeIsAcceptable(size.width(), size.height()))
    return QStringLiteral("A picture of %1 x %2 pixels would be too large: at most %3 million pixels are possible.")
        .arg(size.width())
        .arg(size.height())
        .arg(Picture::kMaxPixels / 1000000);
  return QString();
}

QSize newSize(const QString& typedWidth, const QString& typedHeight) {
  // "1.5" passes the check but rounds to 2; a value just at 1 stays 1.
  return QSize(std::max(1, toInteger(typedValue(typedWidth))), std::max(1, toInteger(typedValue(typedHeight))));
}

Picture scaled(const Picture& source, QSize size) {
  if (source.isNull() || size.isEmpty()) return Picture();
  if (source.size() == size) return source.copy();
  const QImage image = source.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (image.isNull()) return Picture();
  // Qt scales into ordinary heap memory; the result becomes the document,
  // whose pixels come from PixelMemory like every document's. The heap
  // image goes at once.
  return Picture(PixelMemory::copy(image));
}

QValidator::State SizeFieldValidator::validate(QString& input, int&) const {
  if (input.size() > kMaxDigits) return Invalid;
  for (QChar c : input)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
  return Acceptable;
}

}  // namespace ImageSize
