#include "effects/GelButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace GelButton {
namespace {

QPainterPath roundedShape(const QRectF& area, int arc) {
  QPainterPath path;
  // Corner arcs of width and height `arc`: radii of half that.
  path.addRoundedRect(area, arc / 2.0, arc / 2.0);
  return path;
}

// Opaque (0) inside the rounded shape at (0, 0), see-through (255) outside.
QImage shapeMask(int width, int height, int arc, int inside) {
  QImage scratch(width, height, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  {
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(roundedShape(QRectF(0, 0, width, height), arc), QColor(inside, inside, inside));
  }
  QImage mask(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const quint32*>(scratch.constScanLine(y));
    uchar* to = mask.scanLine(y);
    for (int x = 0; x < width; ++x) to[x] = uchar(from[x] & 0xff);
  }
  return mask;
}

void fillShape(Picture& picture, const QRectF& area, int arc, QRgb colour) {
  QPainter painter(&picture.image());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillPath(roundedShape(area, arc), QColor::fromRgb(colour));
}

void frameShape(Picture& picture, const QRect& area, int arc, QRgb colour) {
  QPainter painter(&picture.image());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgb(colour), 1));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline drawn on the rectangle's outermost pixels.
  painter.drawRoundedRect(QRectF(area.x(), area.y(), area.width() - 1, area.height() - 1), arc / 2.0, arc / 2.0);
}

inline quint32 grey(int v) { return 0xff000000u | (quint32(v) << 16) | (quint32(v) << 8) | quint32(v); }

// Step k of n of the gradient from white to (dark, dark, dark).
inline int gradientLevel(int k, int n, int dark) {
  return int(255.0 * (n - k) / n + double(dark) * k / n);
}

// The shading: linear rows from white at the top, or circles from white at
// the centre outward, in steps from white to the shadow intensity.
Picture shading(const GelButtonSettings& s) {
  const int width = s.width, height = s.height;
  Picture picture(width, height);
  if (s.shadowStyle == 0) {
    for (int y = 0; y < height; ++y) std::fill_n(picture.row(y), width, grey(gradientLevel(y, height, s.shadowIntensity)));
    return picture;
  }
  // Step i is the circle whose bounding box is (int(W/2 - i), int(H/2 - i))
  // with size 2i; the smallest circle that covers a pixel gives its colour.
  const int steps = std::max(width, height);
  std::vector<double> centreX(steps + 1), centreY(steps + 1);
  for (int i = 0; i <= steps; ++i) {
    centreX[i] = std::trunc(width / 2.0 - i) + i;
    centreY[i] = std::trunc(height / 2.0 - i) + i;
  }
  auto covers = [&](int i, double px, double py) {
    const double dx = px - centreX[i], dy = py - centreY[i];
    return dx * dx + dy * dy <= double(i) * i;
  };
  std::vector<quint32> levels(steps + 1);
  for (int i = 0; i <= steps; ++i) levels[i] = grey(gradientLevel(i, steps, s.shadowIntensity));
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    const double py = y + 0.5, dy = py - height / 2.0;
    for (int x = 0; x < width; ++x) {
      const double px = x + 0.5, dx = px - width / 2.0;
      int i = std::max(1, int(std::sqrt(dx * dx + dy * dy)) - 1);
      while (i <= steps && !covers(i, px, py)) ++i;
      line[x] = i <= steps ? levels[i] : 0xffffffffu;
    }
  }
  return picture;
}

// target = target through a mask: 255 keeps target, 0 takes source.
void blendThroughMask(Picture& target, const Picture& source, const QImage& mask) {
  target.drawPictureThroughMask(source, mask, 0, 0);
}

}  // namespace

QRgb Brighter(QRgb colour, int amount) {
  auto channel = [amount](int c) { return std::min(255, c + amount); };
  return qRgb(channel(qRed(colour)), channel(qGreen(colour)), channel(qBlue(colour)));
}

Picture& DrawButtonText(Picture& button, const GelButtonSettings& s) {
  if (s.text.isEmpty()) return button;
  QFont font;
  // Arial where the machine has it, else Liberation Sans, which has Arial's
  // widths and ships with the program; never whatever the font system
  // would put in Arial's place.
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(std::max(1, s.textSize));
  const QFontMetricsF metrics(font);
  const int textWidth = int(metrics.horizontalAdvance(s.text));
  const int x = int((button.Width() - textWidth) / 2.0);
  const int textHeight = int(std::ceil(metrics.height()));
  const int y = int((button.Height() - textHeight) / 2.0 + textHeight / 1.5);

  QPainter painter(&button.image());
  painter.setFont(font);
  if (s.textShadow) {
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x + 1 + s.textOffsetX, y + 1 + s.textOffsetY), s.text);
  }
  painter.setPen(QColor::fromRgb(s.textColour));
  painter.drawText(QPointF(x + s.textOffsetX, y + s.textOffsetY), s.text);
  return button;
}

Picture Render(const GelButtonSettings& s) {
  const int width = std::clamp(s.width, 1, 4000), height = std::clamp(s.height, 1, 4000);
  const QRectF whole(0, 0, width, height);
  const QImage inside = shapeMask(width, height, s.shape, 0);

  Picture body(width, height);
  fillShape(body, whole, s.shape, s.colour);

  Picture button(width, height);
  fillShape(button, whole, s.shape, Brighter(s.colour, s.lighting));
  // The body, shifted down, covers all but a light band along the top.
  {
    Picture shifted(width, height);
    shifted.fill(0xffffff);
    QImage shiftedMask(width, height, QImage::Format_Grayscale8);
    shiftedMask.fill(255);
    for (int y = s.lightingSize; y < height; ++y) {
      std::copy_n(body.row(y - s.lightingSize), width, shifted.row(y));
      std::copy_n(inside.constScanLine(y - s.lightingSize), width, shiftedMask.scanLine(y));
    }
    blendThroughMask(button, shifted, shiftedMask);
  }
  if (s.textUnderShadow) DrawButtonText(button, s);

  // Shading at 40 % inside the shape (stencil grey 153), nothing outside.
  blendThroughMask(button, shading(s), shapeMask(width, height, s.shape, 153));

  if (!s.textUnderShadow) DrawButtonText(button, s);
  frameShape(button, QRect(0, 0, width, height), s.shape, s.colour);
  frameShape(button, QRect(1, 1, width - 2, height - 2), s.shape, Brighter(s.colour, s.hilite));

  // Opacity inside the shape; the corners outside stay see-through.
  QImage& mask = button.Mask();
  const uchar inner = uchar(255 - std::clamp(s.opacity, 0, 255));
  for (int y = 0; y < height; ++y) {
    const uchar* shape = inside.constScanLine(y);
    uchar* line = mask.scanLine(y);
    for (int x = 0; x < width; ++x) line[x] = shape[x] == 0 ? inner : 255;
  }
  return button;
}

void DrawOnto(Picture& target, const Picture& button, int x, int y) {
  target.drawPictureThroughMask(button, button.mask(), x, y);
}

}  // namespace GelButton
