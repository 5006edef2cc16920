#include "dialogs/NewPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

namespace NewPicture {

namespace {

constexpr int kFirstTextSize = 8;
// Text that is never wider than the limit would grow forever; no text
// this large fits a picture of at most 5000 pixels anyway.
constexpr int kLargestTextSize = 5000;

QFont textFont(const QString& family, int size) {
  QFont font(family);
  font.setPixelSize(size);  // the program's text sizes are screen pixels
  font.setBold(true);
  return font;
}

}  // namespace

double typedNumber(const QString& text) {
  static const QRegularExpression leading(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))");
  const QRegularExpressionMatch match = leading.match(text);
  return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QString checkBlankSize(const QString& width, const QString& height) {
  const double w = typedNumber(width), h = typedNumber(height);
  if (w < 1 || w > 5000) return "Width must be between 1 and 5000";
  if (h < 1 || h > 5000) return "Height must be between 1 and 5000";
  return QString();
}

QString checkTextSize(const QString& width, const QString& height) {
  const double w = typedNumber(width), h = typedNumber(height);
  if (w < 150 || w > 5000) return "Width must be between 150 and 5000";
  if (h < 1 || h > 5000) return "Height must be between 1 and 5000";
  return QString();
}

QSize wholeSize(const QString& width, const QString& height) {
  return QSize(int(typedNumber(width)), int(typedNumber(height)));
}

Picture blank(QSize size, QColor colour) {
  Picture picture(size.width(), size.height());
  if (!picture.isNull()) picture.fill(colour.rgb());
  return picture;
}

int textSize(const QString& text, const QString& fontFamily, double limit) {
  int size = kFirstTextSize;
  while (size < kLargestTextSize && QFontMetricsF(textFont(fontFamily, size)).horizontalAdvance(text) <= limit)
    ++size;
  return size - 1;
}

Picture text(QSize size, const QString& text, const QString& fontFamily) {
  Picture picture(size.width(), size.height());
  if (picture.isNull()) return picture;
  picture.fill(qRgb(0, 0, 0));
  if (text.isEmpty()) return picture;
  const QFont font = textFont(fontFamily, textSize(text, fontFamily, size.width() - 144.0));
  const int quarterHeight = int(QFontMetricsF(font).height() / 4);
  const int baseline = int(size.height() / 2.0 + quarterHeight);
  QPainter painter(&picture.image());
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(72, baseline, text);
  return picture;
}

QColor decodeBackColor(const QString& stored) {
  quint32 value = 0;
  for (const QChar c : stored.trimmed()) {
    const int digit = QString(c).toInt(nullptr, 16);
    if (!c.isLetterOrNumber() || (digit == 0 && c != '0')) break;
    value = (value << 4) | quint32(digit);
  }
  value &= 0xffffff;
  return QColor(int(value >> 16), int((value >> 8) & 0xff), int(value & 0xff));
}

QString encodeBackColor(QColor colour) {
  return QString::number((colour.red() << 16) | (colour.green() << 8) | colour.blue(), 16).toUpper();
}

QStringList plainFontFamilies(const QStringList& families) {
  QStringList plain;
  for (const QString& family : families) {
    QString name = family;
    const qsizetype maker = name.lastIndexOf(QStringLiteral(" ["));
    if (maker > 0 && name.endsWith(QLatin1Char(']'))) name.truncate(maker);
    name = name.trimmed();
    if (!name.isEmpty()) plain << name;
  }
  plain.removeDuplicates();
  plain.sort(Qt::CaseInsensitive);
  return plain;
}

}  // namespace NewPicture
