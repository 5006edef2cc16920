// make_pictures: draws the program's pictures into resources/.
//
//   make_pictures <resources folder>
//
// writes pictures/ (the effect chooser's 32 x 32 icons, the 16 x 16 tool
// icons, the 20 x 20 help icon and the logos), cursors/ (the black and white
// crosshairs, 17 x 17 so that the hot spot is the centre pixel) and
// samples/ (pictures to try the effects on: a stereo pair with its depth
// map, a depth map for stereograms and a landscape), all painted here.
//
// Pictures are drawn on white: the program makes white see-through where it
// shows a picture transparent (the logos and the help icon), so their own
// white parts use an off-white (kPaper) instead.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QVector3D>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kPaper(250, 250, 250);  // white that stays when white is made see-through
const QColor kInk(34, 34, 40);
const QColor kRed(222, 40, 44);
const QColor kCyan(0, 178, 206);
const QColor kFrame(96, 100, 112);

// Set once in main before the first save call. save resolves its relative paths against it, so a
// picture saved earlier would land in the current folder.
QDir outputFolder;
// Starts true and is cleared by save on a failure. Nothing sets it back, so one failed picture is
// enough to make main return 1, while the remaining pictures are still written.
bool allWritten = true;

// A grey picture as an 8-bit BMP with a grey palette: lossless, and of a
// type the program opens (it reads PICT, JPEG, GIF and BMP only).
QImage greyForBmp(const QImage& grey) {
  // Entry i of the table is grey level i, so a grey byte can serve as its own palette index. That
  // identity lets the pixels below be copied without any lookup.
  QList<QRgb> table;
  for (int level = 0; level < 256; ++level) table << qRgb(level, level, level);
  QImage result(grey.size(), QImage::Format_Indexed8);
  result.setColorTable(table);
  const QImage source = grey.convertToFormat(QImage::Format_Grayscale8);
  // Both formats hold one byte per pixel, but QImage pads its rows to four bytes. Copying row by
  // row, width bytes at a time, keeps the padding out of it.
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(result.scanLine(y), source.constScanLine(y), size_t(source.width()));
  return result;
}

// Writes one picture below outputFolder and makes its folder on the way. A failure is reported and
// remembered in allWritten rather than ending the run. Quality -1 leaves the choice to Qt's image
// writer.
void save(const QImage& image, const QString& relativePath, const char* format = "PNG", int quality = -1) {
  const QString path = outputFolder.filePath(relativePath);
  // QImage::save does not create folders, so this has to come first. Folders that already exist
  // are no error, and one that cannot be made shows up as a failed save just below.
  QDir().mkpath(QFileInfo(path).path());
  if (!image.save(path, format, quality)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    allWritten = false;
  }
}

// Gives the paint function a smooth-edged painter on a fresh background. The fill is needed
// because a new QImage holds undefined pixels. The default white also matters to the drawings that
// use Multiply, which keep their colours on a light ground only.
QImage canvas(int width, int height, const std::function<void(QPainter&)>& paint, bool transparent = false) {
  QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(transparent ? Qt::transparent : Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paint(painter);
  return image;
}

// Sized in pixels, not points, so lettering fits the fixed icon sizes whatever the screen's
// resolution. Where the family is not installed Qt substitutes another, and the letter shapes
// change with it.
QFont font(int pixelSize, bool bold = true) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// ---- shared motifs ----------------------------------------------------------

// A little landscape (sky, sun, hills) in the rectangle: the "picture" most
// chooser icons show with their effect applied.
void landscape(QPainter& p, const QRectF& r) {
  // Positions are fractions of the rectangle, so the same scene serves a 19-pixel icon part and a
  // 640 x 480 sample. The painter is left with no pen and a green brush, which callers must
  // replace before drawing on.
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(84, 150, 230));
  sky.setColorAt(1, QColor(190, 224, 250));
  p.fillRect(r, sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 210, 60));
  // Both radii come from the width, which keeps the sun round in a rectangle that is not square.
  // In the 28-pixel icon scene at (2, 2) it sits at (22.16, 10.4) with radius 3.64.
  p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), r.width() * 0.13, r.width() * 0.13);
  QPainterPath far;
  far.moveTo(r.left(), r.top() + r.height() * 0.68);
  far.quadTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.42, r.left() + r.width() * 0.62, r.top() + r.height() * 0.66);
  far.lineTo(r.right(), r.top() + r.height() * 0.6);
  far.lineTo(r.bottomRight());
  far.lineTo(r.bottomLeft());
  far.closeSubpath();
  p.setBrush(QColor(70, 150, 80));
  p.drawPath(far);
  // The near hill is painted after the far one and covers its lower part. Swapping the two would
  // hide the near hill behind it.
  QPainterPath near;
  near.moveTo(r.left(), r.bottom() - r.height() * 0.12);
  near.quadTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.62, r.right(), r.bottom() - r.height() * 0.2);
  near.lineTo(r.bottomRight());
  near.lineTo(r.bottomLeft());
  near.closeSubpath();
  p.setBrush(QColor(40, 118, 56));
  p.drawPath(near);
}

// The half-pixel inset puts the 1-wide pen on pixel centres, so the line stays sharp under
// antialiasing. For (2, 2, 28, 28) it runs from 2.5 to 29.5 and fills pixel columns 2 and 29.
// Clearing the brush keeps the contents visible.
void frame(QPainter& p, const QRectF& r) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kFrame, 1));
  p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// Red/cyan glasses centred at (cx, cy), `width` wide.
void glasses(QPainter& p, double cx, double cy, double width) {
  // The proportions leave a gap for the bridge. At width 28 a lens is 11.2 x 8.4, the left one
  // ends 1.68 before cx and the right one starts 1.68 after it.
  const double lensWidth = width * 0.4, lensHeight = width * 0.3;
  const QRectF left(cx - width / 2 + width * 0.04, cy - lensHeight / 2, lensWidth, lensHeight);
  const QRectF right(cx + width / 2 - width * 0.04 - lensWidth, cy - lensHeight / 2, lensWidth, lensHeight);
  // The line width follows the size of the glasses but stops at one pixel, so small ones do not
  // fade: 28 wide gives 1.75, 22 wide gives 1.375.
  p.setPen(QPen(kInk, std::max(1.0, width / 16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kRed);
  p.drawRoundedRect(left, lensHeight * 0.3, lensHeight * 0.3);
  p.setBrush(kCyan);
  p.drawRoundedRect(right, lensHeight * 0.3, lensHeight * 0.3);
  p.drawLine(QPointF(left.right(), cy - lensHeight * 0.15), QPointF(right.left(), cy - lensHeight * 0.15));
  // The temples: short strokes from the outer lens edges, up and out to the full width.
  p.drawLine(QPointF(left.left(), cy - lensHeight * 0.3), QPointF(cx - width / 2, cy - lensHeight * 0.55));
  p.drawLine(QPointF(right.right(), cy - lensHeight * 0.3), QPointF(cx + width / 2, cy - lensHeight * 0.55));
  // Glints.
  p.setPen(QPen(QColor(255, 255, 255, 170), std::max(1.0, width / 20), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(left.left() + lensWidth * 0.25, left.top() + lensHeight * 0.3), QPointF(left.left() + lensWidth * 0.45, left.top() + lensHeight * 0.3));
  p.drawLine(QPointF(right.left() + lensWidth * 0.25, right.top() + lensHeight * 0.3), QPointF(right.left() + lensWidth * 0.45, right.top() + lensHeight * 0.3));
}

// A shaded cube in cabinet view filling the rectangle; face colours front,
// top, side.
void cube(QPainter& p, const QRectF& r, QColor front, QColor top, QColor side) {
  // s is the side of the front face and d the shift of the back face, right and up. Together they
  // take 0.92 of the width, leaving room for the outline. A width of 29 gives s = 17.98 and d =
  // 8.7. The height only places the bottom edge, so the rectangle should be about square.
  const double s = r.width() * 0.62, d = r.width() * 0.3;
  const QPointF o(r.left() + 1, r.bottom() - 1);
  const QPolygonF f({o, o + QPointF(s, 0), o + QPointF(s, -s), o + QPointF(0, -s)});
  const QPolygonF t({o + QPointF(0, -s), o + QPointF(s, -s), o + QPointF(s + d, -s - d), o + QPointF(d, -s - d)});
  const QPolygonF sd({o + QPointF(s, 0), o + QPointF(s + d, -d), o + QPointF(s + d, -s - d), o + QPointF(s, -s)});
  p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
  p.setBrush(front);
  p.drawPolygon(f);
  p.setBrush(top);
  p.drawPolygon(t);
  p.setBrush(side);
  p.drawPolygon(sd);
}

// ---- chooser icons (32 x 32) -------------------------------------------------

QImage chooserIcon(const std::function<void(QPainter&)>& paint) { return canvas(32, 32, paint); }

// The glasses come last so that they lie over both the scene and its frame.
QImage greenpic() {
  return chooserIcon([](QPainter& p) {
    landscape(p, QRectF(2, 2, 28, 28));
    frame(p, QRectF(2, 2, 28, 28));
    glasses(p, 16, 20, 28);
  });
}

QImage bluepic() {
  // A tree in red and in blue, drawn apart: the faux stereo look.
  return chooserIcon([](QPainter& p) {
    p.fillRect(QRectF(2, 2, 28, 28), kPaper);
    QPainterPath tree;
    tree.moveTo(16, 5);
    tree.lineTo(24, 20);
    tree.lineTo(8, 20);
    tree.closeSubpath();
    tree.addRect(QRectF(14, 20, 4, 6));
    tree.addRect(QRectF(5, 26, 22, 1.5));
    p.setPen(Qt::NoPen);
    // Multiply darkens where the two trees overlap: red (240, 40, 40) times blue (40, 80, 250)
    // gives about (38, 13, 39), while the parts that stand alone keep their hue against the light
    // ground.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setBrush(QColor(240, 40, 40));
    p.drawPath(tree.translated(-2, 0));
    p.setBrush(QColor(40, 80, 250));
    p.drawPath(tree.translated(2, 0));
    // Back to normal painting before the frame, which would otherwise be multiplied into the
    // picture beneath it.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    frame(p, QRectF(2, 2, 28, 28));
  });
}

QImage embosspic() {
  return chooserIcon([](QPainter& p) {
    p.fillRect(QRectF(2, 2, 28, 28), QColor(150, 150, 154));
    QPainterPath star;
    // Ten points, 36 degrees apart, alternate between the outer radius 11.5 and the inner 5.2. The
    // angle starts at -90 degrees, which is up because y grows downward, so the first point is
    // (16, 5).
    for (int i = 0; i < 10; ++i) {
      const double radius = i % 2 ? 5.2 : 11.5, angle = -kPi / 2 + i * kPi / 5;
      const QPointF point(16 + radius * std::cos(angle), 16.5 + radius * std::sin(angle));
      if (i == 0)
        star.moveTo(point);
      else
        star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 236, 240));
    // Three copies make the relief: a light one shifted up and left, a dark one down and right,
    // then one in the background's grey on top. Just the rims of the first two stay visible, so
    // the order matters.
    p.drawPath(star.translated(-1.2, -1.2));
    p.setBrush(QColor(70, 70, 76));
    p.drawPath(star.translated(1.2, 1.2));
    p.setBrush(QColor(150, 150, 154));
    p.drawPath(star);
    frame(p, QRectF(2, 2, 28, 28));
  });
}

QImage stereopic() {
  // Random dots whose pattern repeats with a shift where a square floats.
  return chooserIcon([](QPainter& p) {
    QImage dots(28, 28, QImage::Format_RGB32);
    // A fixed seed gives the same dots on every run, so regenerating the icon does not change it.
    QRandomGenerator random(7);
    const QColor palette[4] = {QColor(230, 60, 80), QColor(250, 200, 40), QColor(40, 150, 220), QColor(250, 250, 250)};
    const int period = 7;
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 28; ++x) {
        const bool raised = x >= 9 && x < 21 && y >= 8 && y < 20;
        // A shorter repeat distance is what lifts the square out of the plane. At x = 10 a raised
        // row copies from x = 5, any other row from x = 3.
        const int shift = raised ? period - 2 : period;
        // Random dots fill the first seven columns, and the rest copy a pixel already set to their
        // left, so x must run upward. The raised square begins at x = 9, beyond its shift of 5, so
        // its source is inside the picture.
        if (x < shift)
          dots.setPixel(x, y, palette[random.bounded(4)].rgb());
        else
          dots.setPixel(x, y, dots.pixel(x - shift, y));
      }
    }
    p.drawImage(2, 2, dots);
    frame(p, QRectF(2, 2, 28, 28));
  });
}

QImage dropshadowpic() {
  return chooserIcon([](QPainter& p) {
    QImage shadow(32, 32, QImage::Format_ARGB32);
    shadow.fill(Qt::transparent);
    {
      // The enclosing block ends this painter before the finished shadow is drawn onto the icon.
      QPainter s(&shadow);
      s.setRenderHint(QPainter::Antialiasing);
      // Six nested rectangles, largest first, imitate a blur. Their alphas of 22 add up toward the
      // middle: about 9% black at the rim, about 42% where all six overlap. The largest spans 6 to
      // 32 and so just reaches the icon's edge.
      for (int i = 5; i >= 0; --i) {
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(0, 0, 0, 22));
        s.drawRoundedRect(QRectF(9 - i * 0.6, 9 - i * 0.6, 20 + i * 1.2, 20 + i * 1.2), 4 + i * 0.5, 4 + i * 0.5);
      }
    }
    p.drawImage(0, 0, shadow);
    QLinearGradient face(3, 3, 23, 23);
    face.setColorAt(0, QColor(255, 170, 60));
    face.setColorAt(1, QColor(230, 110, 20));
    p.setPen(QPen(QColor(170, 80, 10), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(3.5, 3.5, 20, 20), 4, 4);
  });
}

QImage twoframe() {
  return chooserIcon([](QPainter& p) {
    // One print: a paper border 1.5 pixels wide, the landscape, then a tint at alpha 110, weak
    // enough to leave the scene recognisable. The second call overlaps the first print, so it
    // appears in front.
    auto photo = [&p](double x, double y, QColor tint) {
      const QRectF r(x, y, 19, 16);
      p.fillRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), kPaper);
      landscape(p, r);
      p.fillRect(r, QColor(tint.red(), tint.green(), tint.blue(), 110));
      frame(p, r.adjusted(-1.5, -1.5, 1.5, 1.5));
    };
    photo(3, 4, kRed);
    photo(10, 12, kCyan);
  });
}

QImage dcube() {
  return chooserIcon([](QPainter& p) {
    QImage face = canvas(19, 19, [](QPainter& q) { landscape(q, QRectF(0, 0, 19, 19)); });
    // The front face shows the picture; top and side are shaded.
    cube(p, QRectF(2, 2, 29, 29), Qt::transparent, QColor(200, 216, 236), QColor(120, 140, 170));
    // The cube was drawn with a transparent front, and the picture now fills it. It also covers
    // part of the outline there, which is why the front edge is drawn once more afterwards.
    p.drawImage(QRectF(3.5, 11.5, 17, 18), face);
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 11, 18, 18.8));
  });
}

QImage misc() {
  // Four filters at a glance: blur, mosaic, invert and gradient.
  return chooserIcon([](QPainter& p) {
    // The effects run on the whole scene and one quarter of each result is copied to its own
    // corner. Hills and sky therefore continue from quarter to quarter instead of showing four
    // small scenes.
    QImage scene = canvas(28, 28, [](QPainter& q) { landscape(q, QRectF(0, 0, 28, 28)); });
    // Shrinking to 4 x 4 averages the detail away, and enlarging smoothly again spreads what is
    // left into a blur.
    QImage blurred = scene.scaled(4, 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .scaled(28, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The enlargement uses Qt's default fast scaling, which repeats pixels, so the 6 x 6 averages
    // become hard-edged blocks of about 4.7 pixels.
    QImage mosaic = scene.scaled(6, 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).scaled(28, 28);
    QImage inverted = scene;
    inverted.invertPixels();
    p.drawImage(QPointF(2, 2), blurred, QRectF(0, 0, 14, 14));
    p.drawImage(QPointF(16, 2), mosaic, QRectF(14, 0, 14, 14));
    p.drawImage(QPointF(2, 16), inverted, QRectF(0, 14, 14, 14));
    QLinearGradient gradient(16, 16, 30, 30);
    gradient.setColorAt(0, QColor(250, 120, 40));
    gradient.setColorAt(1, QColor(120, 40, 160));
    p.fillRect(QRectF(16, 16, 14, 14), gradient);
    p.setPen(QPen(kPaper, 1));
    p.drawLine(QPointF(16, 2), QPointF(16, 30));
    p.drawLine(QPointF(2, 16), QPointF(30, 16));
    frame(p, QRectF(2, 2, 28, 28));
  });
}

QImage rotate() {
  return chooserIcon([](QPainter& p) {
    // The saved state is restored after the tilted picture, so the arrow is drawn in unrotated
    // icon coordinates and its numbers can be read directly.
    p.save();
    p.translate(16, 16);
    p.rotate(-14);
    const QRectF r(-9, -7, 18, 14);
    landscape(p, r);
    frame(p, r);
    p.restore();
    // A quarter-turn arrow around it.
    QPen pen(QColor(40, 90, 200), 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // one runs from 30 to 150 degrees across the top.
    p.drawArc(QRectF(3, 3, 26, 26), 30 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 200));
    // The arrowhead sits at the arc's end: radius 13 is half the 26-pixel box, and the sine is
    // subtracted because y grows downward. That gives about (4.74, 9.5). Changing the arc's end
    // angle means changing the 150 here too.
    const QPointF tip(16 + 13 * std::cos(150 * kPi / 180), 16 - 13 * std::sin(150 * kPi / 180));
    p.drawPolygon(QPolygonF({tip + QPointF(-4, 1), tip + QPointF(3, -3.5), tip + QPointF(3, 4)}));
  });
}

QImage deform() {
  // A textured grid bulging toward the viewer.
  return chooserIcon([](QPainter& p) {
    // Maps grid point (i, j), 0 to 6 in both directions, to the icon. A Gaussian lifts the points
    // near the middle, and the v * 6 and u * 3 terms slant the sheet. The centre (3, 3) moves from
    // y = 17 up to about 11.6, while the corners hardly move.
    auto at = [](int i, int j) {
      const double u = i / 6.0 - 0.5, v = j / 6.0 - 0.5;
      const double bulge = 0.42 * std::exp(-(u * u + v * v) * 7);
      const double x = u * 26, y = v * 20 - bulge * 16;
      return QPointF(16 + x + v * 6, 17 + y * 0.8 + u * 3);
    };
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        QPolygonF cell({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        const int shade = 150 + ((i + j) % 2) * 40;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(shade / 3, shade / 2 + 40, shade));
        p.drawPolygon(cell);
      }
    p.setPen(QPen(QColor(20, 50, 110), 0.8));
    // The lines go through the same mapping as the cells, so they follow the cell edges exactly.
    // One pass draws both directions by swapping the indices.
    for (int i = 0; i <= 6; ++i) {
      QPolygonF row, column;
      for (int j = 0; j <= 6; ++j) {
        row << at(i, j);
        column << at(j, i);
      }
      p.drawPolyline(row);
      p.drawPolyline(column);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRect(QRectF(at(3, 3) - QPointF(1.5, 1.5), QSizeF(3, 3)));
  });
}

QImage aniflag() {
  return chooserIcon([](QPainter& p) {
    p.setPen(QPen(QColor(120, 120, 128), 2));
    p.drawLine(QPointF(5, 3), QPointF(5, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 60));
    p.drawEllipse(QPointF(5, 3), 2, 2);
    // The swing grows with the distance from the pole: none at x = 6, where the cloth is fastened,
    // and the full 2.2 pixels at x = 30.
    auto wave = [](double x, double y) { return QPointF(x, y + 2.2 * std::sin(x / 24.0 * 2 * kPi) * (x - 6) / 24.0); };
    const QColor stripes[3] = {QColor(30, 90, 200), kPaper, kRed};
    for (int band = 0; band < 3; ++band) {
      QPolygonF shape;
      // The upper edge is walked to the right and the lower one back to the left, so the polygon
      // does not cross itself. Neighbouring stripes share the same wave at their common edge and
      // leave no gap.
      for (int x = 6; x <= 30; ++x) shape << wave(x, 5 + band * 5);
      for (int x = 30; x >= 6; --x) shape << wave(x, 10 + band * 5);
      p.setBrush(stripes[band]);
      p.drawPolygon(shape);
    }
    QPolygonF outline;
    for (int x = 6; x <= 30; ++x) outline << wave(x, 5);
    for (int x = 30; x >= 6; --x) outline << wave(x, 20);
    p.setPen(QPen(QColor(60, 60, 70), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(outline);
  });
}

QImage dtext() {
  return chooserIcon([](QPainter& p) {
    QPainterPath text;
    text.addText(2, 25, font(20), QStringLiteral("3D"));
    p.setPen(Qt::NoPen);
    // The deepest copy goes first, shifted by 3.5 pixels, and nearer ones cover it down to a shift
    // of 0.7. The unshifted face comes last, so the copies show as the sides of solid letters.
    for (int depth = 5; depth >= 1; --depth) {
      p.setBrush(QColor(20 + depth * 6, 40 + depth * 8, 120 + depth * 10));
      p.drawPath(text.translated(depth * 0.7, depth * 0.7));
    }
    QLinearGradient face(0, 8, 0, 26);
    face.setColorAt(0, QColor(120, 170, 255));
    face.setColorAt(1, QColor(40, 90, 230));
    p.setBrush(face);
    p.drawPath(text);
  });
}

QImage bwcutpic() {
  // The picture reduced to black and white by a threshold.
  return chooserIcon([](QPainter& p) {
    QImage scene = canvas(28, 28, [](QPainter& q) { landscape(q, QRectF(0, 0, 28, 28)); });
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 28; ++x) {
        const QRgb c = scene.pixel(x, y);
        // The sun's grey value is 202, far above the threshold of 120, so it would vanish into the
        // white sky. Picking it out by colour turns it black. The far hill, at 111, falls below
        // the threshold by itself.
        const bool sun = qRed(c) > 200 && qBlue(c) < 120;
        scene.setPixel(x, y, !sun && qGray(c) > 120 ? kPaper.rgb() : kInk.rgb());
      }
    p.drawImage(2, 2, scene);
    frame(p, QRectF(2, 2, 28, 28));
  });
}

QImage dgelbutton() {
  return chooserIcon([](QPainter& p) {
    const QRectF pill(2.5, 8.5, 27, 15);
    QLinearGradient body(0, pill.top(), 0, pill.bottom());
    body.setColorAt(0, QColor(40, 110, 220));
    body.setColorAt(0.5, QColor(30, 140, 240));
    body.setColorAt(1, QColor(120, 210, 255));
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(body);
    p.drawRoundedRect(pill, 7.5, 7.5);
    // Gradients follow the painter's coordinates, not the shape being filled. This one therefore
    // starts at the pill's top, one pixel above the gloss shape, and fades from nearly opaque to
    // faint.
    QLinearGradient gloss(0, pill.top(), 0, pill.top() + 7);
    gloss.setColorAt(0, QColor(255, 255, 255, 230));
    gloss.setColorAt(1, QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(6, 9.5, 20, 6), 3, 3);
  });
}

QImage dcube6() {
  return chooserIcon([](QPainter& p) {
    cube(p, QRectF(2, 2, 29, 29), QColor(214, 64, 52), QColor(236, 208, 60), QColor(60, 120, 210));
    // Pips show the faces are different: one, two and three.
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    // This pip is the centre of the front face, which spans 3 to 21 across and 12 to 30 down. The
    // pips after it are flattened to match the slant of the top and the side.
    p.drawEllipse(QPointF(12, 21), 2, 2);
    p.drawEllipse(QPointF(18, 7.2), 1.5, 1.1);
    p.drawEllipse(QPointF(13, 10.5), 1.5, 1.1);
    p.drawEllipse(QPointF(24.5, 11), 1.1, 1.5);
    p.drawEllipse(QPointF(26.5, 15.5), 1.1, 1.5);
    p.drawEllipse(QPointF(28.5, 20), 1.1, 1.5);
  });
}

QImage ddepthglasses() {
  return chooserIcon([](QPainter& p) {
    // White in the middle and dark outside, read as near and far. The corners lie beyond the
    // radius of 14 and take the last colour.
    QRadialGradient depth(QPointF(16, 13), 14);
    depth.setColorAt(0, QColor(250, 250, 250));
    depth.setColorAt(0.6, QColor(120, 120, 120));
    depth.setColorAt(1, QColor(20, 20, 20));
    p.fillRect(QRectF(2, 2, 28, 28), depth);
    frame(p, QRectF(2, 2, 28, 28));
    glasses(p, 16, 24, 22);
  });
}

// ---- tool icons (16 x 16) ----------------------------------------------------

QImage toolIcon(const std::function<void(QPainter&)>& paint) { return canvas(16, 16, paint); }

QImage rectPict() {
  return toolIcon([](QPainter& p) {
    // Without antialiasing a 1-wide line on whole coordinates fills whole pixels, which keeps the
    // dashes crisp at this size.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Marching ants: black and white dashes.
    QPen white(Qt::white, 1);
    p.setPen(white);
    p.drawRect(2, 3, 11, 9);
    QPen ants(kInk, 1, Qt::CustomDashLine);
    // Dash lengths count in pen widths, here two pixels on and two off. The white rectangle drawn
    // first shows through the gaps.
    ants.setDashPattern({2, 2});
    p.setPen(ants);
    p.drawRect(2, 3, 11, 9);
  });
}

QImage lassoPict() {
  return toolIcon([](QPainter& p) {
    QPainterPath loop;
    loop.moveTo(6, 11.5);
    loop.cubicTo(0.5, 10, 1, 2.5, 8, 2.5);
    loop.cubicTo(15, 2.5, 15.5, 9.5, 9, 10.5);
    // This curve returns to the starting point and closes the loop. The next one leaves from there
    // as the hanging end of the rope.
    loop.cubicTo(7, 10.8, 6, 11, 6, 11.5);
    loop.cubicTo(6, 13, 8, 13, 7, 15);
    p.setPen(QPen(kInk, 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(loop);
  });
}

// Shared by both polygon tool icons so that they show the same figure. The order of the corners
// matters: lineToolDownPict treats the first four as placed and the step from the fourth to the
// fifth as the edge being drawn.
QPolygonF linePolygon() { return QPolygonF({QPointF(2.5, 12.5), QPointF(4.5, 3.5), QPointF(12.5, 2.5), QPointF(13.5, 11.5), QPointF(8.5, 8.5)}); }

QImage lineToolPict() {
  return toolIcon([](QPainter& p) {
    const QPolygonF shape = linePolygon();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(shape);
    // Smoothing is turned off after the slanted edges are done, since the square handles need
    // whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::white);
    // The corners lie on pixel centres, so subtracting 1.5 lands on whole coordinates: (2.5, 12.5)
    // gives a square from (1, 11). With its outline it covers 3 x 3 pixels, centred on the corner.
    for (const QPointF& corner : shape) p.drawRect(QRectF(corner - QPointF(1.5, 1.5), QSizeF(2, 2)));
  });
}

QImage lineToolDownPict() {
  // Drawing under way: the polygon is still open, its last edge red and
  // its points filled.
  return toolIcon([](QPainter& p) {
    const QPolygonF shape = linePolygon();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    // The first four corners give three edges. A polyline is not closed, so no edge leads back to
    // the start.
    p.drawPolyline(shape.mid(0, 4));
    p.setPen(QPen(kRed, 1));
    p.drawLine(shape[3], shape[4]);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kRed);
    for (const QPointF& corner : shape) p.drawRect(QRectF(corner - QPointF(1.5, 1.5), QSizeF(2, 2)));
  });
}

QImage smallTileTexture() {
  return toolIcon([](QPainter& p) {
    QImage tile = canvas(7, 7, [](QPainter& q) {
      q.fillRect(QRectF(0, 0, 7, 7), QColor(250, 220, 120));
      q.setPen(Qt::NoPen);
      q.setBrush(QColor(220, 90, 50));
      q.drawEllipse(QRectF(1, 1, 5, 5));
      q.setBrush(QColor(60, 120, 200));
      q.drawRect(QRectF(0, 0, 2, 2));
    });
    // Tiles start at 1 and 8, so two by two of them fill pixels 1 to 14 and leave the outer ring
    // to the frame.
    for (int y = 1; y < 15; y += 7)
      for (int x = 1; x < 15; x += 7) p.drawImage(x, y, tile);
    frame(p, QRectF(0, 0, 16, 16));
  });
}

QImage staticIcon(bool colour) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Fixed seeds keep both icons the same from run to run.
  QRandomGenerator random(colour ? 11 : 5);
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 15; ++x) {
      if (colour) {
        const QColor choices[4] = {QColor(230, 40, 60), QColor(40, 170, 70), QColor(40, 90, 220), QColor(250, 210, 40)};
        image.setPixel(x, y, choices[random.bounded(4)].rgb());
      } else {
        image.setPixel(x, y, random.bounded(2) ? kInk.rgb() : kPaper.rgb());
      }
    }
  QPainter p(&image);
  frame(p, QRectF(0, 0, 16, 16));
  return image;
}

// ---- help icon and logos -------------------------------------------------------

QImage helppic() {
  return canvas(20, 20, [](QPainter& p) {
    // The gradient's centre lies up and left of the ball's own centre at (10, 10), which makes the
    // ball look lit from that side.
    QRadialGradient ball(QPointF(8, 7), 11);
    ball.setColorAt(0, QColor(110, 170, 255));
    ball.setColorAt(1, QColor(20, 80, 200));
    p.setPen(QPen(QColor(16, 56, 150), 1));
    p.setBrush(ball);
    p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
    p.setPen(kPaper);
    p.setFont(font(14));
    p.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
  });
}

// The program's name in stereo: red and cyan copies apart, dark where they
// overlap, as on a picture for red/cyan glasses.
void stereoWordmark(QPainter& p, const QRectF& r, int pixelSize, double offset) {
  QPainterPath word;
  word.addText(0, 0, font(pixelSize), QStringLiteral("Voxtrope"));
  // The outline is built at the origin and measured, then its real bounds are centred in r.
  // Centring this way does not depend on the font's baseline or side bearings.
  const QRectF bounds = word.boundingRect();
  word.translate(r.center() - bounds.center());
  p.setPen(Qt::NoPen);
  // On white the copies keep their own colours, and where they overlap the product is a dark (40,
  // 60, 66). Each copy moves by offset, so an offset of 2.0 sets them 4 pixels apart.
  p.setCompositionMode(QPainter::CompositionMode_Multiply);
  p.setBrush(QColor(255, 70, 70));
  p.drawPath(word.translated(-offset, 0));
  p.setBrush(QColor(40, 220, 240));
  p.drawPath(word.translated(offset, 0));
  // Callers go on drawing with the same painter, so the normal mode has to be put back.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QImage aboutLogo() {
  return canvas(152, 60, [](QPainter& p) {
    stereoWordmark(p, QRectF(0, 0, 152, 44), 27, 2.0);
    p.setPen(QColor(70, 74, 86));
    p.setFont(font(10, false));
    p.drawText(QRectF(0, 40, 152, 16), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("pictures in depth"));
  });
}

QImage aboutLogoSmall() {
  return canvas(150, 48, [](QPainter& p) { stereoWordmark(p, QRectF(0, 0, 150, 48), 26, 1.8); });
}

QImage ruvLogo() {
  // The maker's mark: a small stereo cube beside the name.
  return canvas(142, 44, [](QPainter& p) {
    // The restore after the loop also brings back normal composition, which the lettering needs.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const auto& [dx, colour] : {std::pair{-1.6, QColor(255, 80, 80)}, std::pair{1.6, QColor(60, 220, 240)}}) {
      p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      const QPointF o(8 + dx, 36);
      const double s = 22, d = 9;
      p.drawPolygon(QPolygonF({o, o + QPointF(s, 0), o + QPointF(s, -s), o + QPointF(0, -s)}));
      // The visible rim of the top and side faces, left open because the front square already has
      // the edges they share with it. The line after it adds the one remaining edge, from the near
      // corner to the far one.
      p.drawPolyline(QPolygonF({o + QPointF(0, -s), o + QPointF(d, -s - d), o + QPointF(s + d, -s - d), o + QPointF(s + d, -d), o + QPointF(s, 0)}));
      p.drawLine(o + QPointF(s, -s), o + QPointF(s + d, -s - d));
    }
    p.restore();
    p.setPen(kInk);
    p.setFont(font(15));
    p.drawText(QRectF(46, 6, 96, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VOXTROPE"));
    p.setPen(QColor(90, 94, 106));
    QFont small = font(10, false);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    p.setFont(small);
    p.drawText(QRectF(46, 24, 96, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SOFTWARE"));
  });
}

// ---- cursors -------------------------------------------------------------------

// A crosshair with a gap round the centre pixel, which is the hot spot.
QImage crosshair(QColor colour) {
  QImage image(17, 17, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int i = 0; i < 17; ++i) {
    // Skips 7, 8 and 9, so the arms cover 0 to 6 and 10 to 16. The centre pixel is set again after
    // the loop, which leaves one clear pixel around it.
    if (std::abs(i - 8) < 2) continue;
    image.setPixelColor(i, 8, colour);
    image.setPixelColor(8, i, colour);
  }
  image.setPixelColor(8, 8, colour);
  return image;
}

// ---- samples -------------------------------------------------------------------

// A small ray tracer for the sample scene: three balls and a box on a
// chequered floor, lit from the upper left. Returns the picture, and the
// depth map (white near, black far) when asked.
struct Ball {
  // Scene units, with y up, the floor at y = 0 and z growing away from the viewer.
  QVector3D centre;
  float radius;
  QColor colour;
};

QImage traceScene(int width, int height, float eyeX, QImage* depthMap) {
  // The height of each centre equals the radius, so the balls rest on the floor. Changing one
  // without the other makes a ball float or sink.
  const std::vector<Ball> balls = {{{-1.25f, 0.75f, 4.6f}, 0.75f, QColor(220, 60, 50)},
                                   {{0.55f, 1.05f, 6.2f}, 1.05f, QColor(60, 120, 220)},
                                   {{1.35f, 0.5f, 3.6f}, 0.5f, QColor(250, 200, 50)}};
  // Points from the scene toward the light and has unit length, as the dot products and the shadow
  // test below require. Being a direction and not a position, it is the same for the whole scene.
  const QVector3D light = QVector3D(-0.5f, 0.9f, -0.4f).normalized();
  // The views differ in the eye's x alone. The viewing direction does not turn with it, so a
  // stereo pair has parallel axes and no vertical offset between its two pictures.
  const QVector3D eye(eyeX, 1.25f, 0);
  // The distances that map to white and black in the depth map. Anything nearer or farther is
  // clamped to these ends.
  const float nearest = 2.0f, farthest = 10.0f;
  QImage image(width, height, QImage::Format_RGB32);
  if (depthMap) *depthMap = QImage(width, height, QImage::Format_RGB32);
  const float focal = 1.25f;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      QVector3D colourSum;
      float depthSum = 0;
      // 2 x 2 samples smooth the edges.
      for (int sample = 0; sample < 4; ++sample) {
        // Both axes are divided by half the height, which keeps pixels square: at 640 x 480 sx
        // spans about -1.33 to 1.33 and sy -1 to 1. The samples lie a quarter and three quarters
        // of the way across the pixel.
        const float sx = (px + 0.25f + 0.5f * (sample % 2) - width / 2.0f) / (height / 2.0f);
        const float sy = -(py + 0.25f + 0.5f * (sample / 2) - height / 2.0f) / (height / 2.0f);
        // Lowering y by 0.22 shifts the picture plane instead of tilting the camera, so the
        // horizon moves up to about row 187 of 480. Normalizing is required, since the ball test
        // assumes a direction of length 1.
        const QVector3D direction = QVector3D(sx, sy - 0.22f, focal).normalized();
        // Stands for no hit yet, and the test against 1e8 further down relies on it being larger.
        float hit = 1e9f;
        QVector3D normal, base;
        for (const Ball& ball : balls) {
          const QVector3D oc = eye - ball.centre;
          // With a unit direction the ray meets the ball where t * t + 2 * b * t + c = 0, so the
          // nearer root is -b - sqrt(b * b - c). Aimed at the centre of a ball of radius 1 that is
          // 5 away: b = -5, c = 24, the root is 1 and t = 4.
          const float b = QVector3D::dotProduct(oc, direction);
          const float c = oc.lengthSquared() - ball.radius * ball.radius;
          const float disc = b * b - c;
          if (disc <= 0) continue;
          const float t = -b - std::sqrt(disc);
          if (t > 0 && t < hit) {
            hit = t;
            normal = (eye + direction * t - ball.centre).normalized();
            base = QVector3D(ball.colour.redF(), ball.colour.greenF(), ball.colour.blueF());
          }
        }
        // Only rays that point down can reach the floor, and the test also keeps a level ray from
        // dividing by zero. Coming after the balls, the floor wins just where it is nearer than
        // the closest of them.
        if (direction.y() < 0) {
          const float t = -eye.y() / direction.y();
          if (t < hit) {
            hit = t;
            normal = QVector3D(0, 1, 0);
            const QVector3D at = eye + direction * t;
            // Rounding with floor keeps the squares even across zero, where plain truncation would
            // merge two of them. The remainder can be -1 for negative sums, hence the comparison
            // with 0 and not with 1.
            const bool dark = (int(std::floor(at.x())) + int(std::floor(at.z()))) % 2 != 0;
            base = dark ? QVector3D(0.35f, 0.42f, 0.38f) : QVector3D(0.85f, 0.86f, 0.8f);
          }
        }
        QVector3D colour;
        float depth = 0;
        if (hit < 1e8f) {
          const QVector3D at = eye + direction * hit;
          // Shadows from the balls.
          bool shadowed = false;
          for (const Ball& ball : balls) {
            // Starting slightly off the surface keeps rounding errors from making a point shadow
            // itself.
            const QVector3D oc = at + normal * 0.001f - ball.centre;
            const float b = QVector3D::dotProduct(oc, light);
            const float c = oc.lengthSquared() - ball.radius * ball.radius;
            // The same equation as for the viewing ray. A positive nearer root means the ball lies
            // between the point and the light. No distance limit is needed because the light is
            // infinitely far away.
            if (b * b - c > 0 && -b - std::sqrt(b * b - c) > 0) shadowed = true;
          }
          const float diffuse = shadowed ? 0 : std::max(0.0f, QVector3D::dotProduct(normal, light));
          // The viewing ray runs away from the eye, so subtracting it adds the direction back to
          // the eye. The highlight peaks where the normal lies halfway between the light and the
          // eye.
          const QVector3D half = (light - direction).normalized();
          // The floor's normal is straight up and is excluded here, so the floor stays matt. The
          // power of 40 keeps the highlights on the balls small.
          const float specular = shadowed || normal.y() > 0.999f ? 0 : std::pow(std::max(0.0f, QVector3D::dotProduct(normal, half)), 40.0f);
          // A point in shadow keeps 28% of its colour, and one facing the light reaches the full
          // 100%. The highlight can push the sum above 1, which channel clamps later.
          colour = base * (0.28f + 0.72f * diffuse) + QVector3D(1, 1, 1) * specular * 0.6f;
          // Haze begins 10 units away and reaches its limit of 0.6 at 28, so the distant floor
          // fades toward the sky without vanishing.
          const float fog = std::clamp((hit - 10.0f) / 30.0f, 0.0f, 0.6f);
          colour = colour * (1 - fog) + QVector3D(0.75f, 0.85f, 0.95f) * fog;
          // Uses the distance along z rather than the length of the ray, so a surface square to
          // the view has one grey from edge to edge. At z = 4 this gives (10 - 4) / 8 = 0.75, grey
          // 191. The sky keeps depth 0, which is black.
          depth = std::clamp((farthest - hit * direction.z()) / (farthest - nearest), 0.0f, 1.0f);
        } else {
          // Blends from pale at the horizon to a deeper blue higher up, weighted by how steeply
          // the ray climbs.
          colour = QVector3D(0.55f, 0.72f, 0.95f) * (1 - direction.y()) + QVector3D(0.3f, 0.5f, 0.9f) * direction.y();
        }
        colourSum += colour;
        depthSum += depth;
      }
      // Samples are averaged before rounding to 8 bits. Depth is averaged in the same way, so
      // outlines in the depth map are softened over a pixel as well.
      colourSum /= 4;
      auto channel = [](float v) { return std::clamp(int(v * 255 + 0.5f), 0, 255); };
      image.setPixel(px, py, qRgb(channel(colourSum.x()), channel(colourSum.y()), channel(colourSum.z())));
      if (depthMap) {
        const int grey = channel(depthSum / 4);
        depthMap->setPixel(px, py, qRgb(grey, grey, grey));
      }
    }
  }
  return image;
}

// A depth map for stereograms: a raised ring and a dome, white nearest.
QImage stereogramDepthMap(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Both coordinates are measured in half heights, which keeps the shapes round in a wide
      // picture. The radius r is about 1 at the top and bottom edges.
      const double u = (x - width * 0.5) / (height * 0.5), v = (y - height * 0.5) / (height * 0.5);
      const double r = std::hypot(u, v);
      // Highest at r = 0.62 and zero from 0.48 inward and 0.76 outward. The square root taken
      // below turns this parabola into a rounded ridge.
      const double ring = std::max(0.0, 1 - std::pow((r - 0.62) / 0.14, 2));
      const double dome = std::max(0.0, 1 - std::pow(r / 0.32, 2));
      // The dome peaks at 255, while the factor 0.55 holds the ring to 140, so it appears lower.
      // The dome ends at r = 0.32, inside the ring, so the maximum merely picks whichever shape is
      // present.
      const int grey = int(255 * std::max(0.55 * std::sqrt(ring), std::sqrt(dome)));
      image.setPixel(x, y, qRgb(grey, grey, grey));
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before any text is drawn, because Qt's fonts depend on it. It also removes Qt's own
  // options from argc, so the count below sees just this tool's arguments.
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures <resources folder>\n");
    return 2;
  }
  outputFolder = QDir(QString::fromLocal8Bit(argv[1]));

  // The names become file names, upper and lower case included. The list is complete before the
  // first save, so the icons are all painted in memory before any of them is written.
  const std::vector<std::pair<const char*, QImage>> pictures = {
      {"greenpic", greenpic()},         {"bluepic", bluepic()},         {"embosspic", embosspic()},
      {"stereopic", stereopic()},       {"dropshadowpic", dropshadowpic()}, {"twoframe", twoframe()},
      {"DCube", dcube()},               {"Misc", misc()},               {"Rotate", rotate()},
      {"deform", deform()},             {"aniflag", aniflag()},         {"dtext", dtext()},
      {"bwcutpic", bwcutpic()},         {"DGelButton", dgelbutton()},   {"DCube6", dcube6()},
      {"dDepthGlasses", ddepthglasses()},
      {"RectPict", rectPict()},         {"LassoPict", lassoPict()},     {"LineToolPict", lineToolPict()},
      {"LineToolDownPict", lineToolDownPict()}, {"SmallTileTexture", smallTileTexture()},
      {"SmallStereo", staticIcon(false)}, {"SmallColorStereo", staticIcon(true)},
      {"helppic", helppic()},           {"aboutLogo", aboutLogo()},     {"aboutLogosmall", aboutLogoSmall()},
      {"RuvLogo2x1", ruvLogo()},
  };
  for (const auto& [name, image] : pictures) save(image, QStringLiteral("pictures/%1.png").arg(QLatin1String(name)));

  save(crosshair(Qt::black), QStringLiteral("cursors/crosshair.png"));
  save(crosshair(Qt::white), QStringLiteral("cursors/crosshairw.png"));

  QImage depth;
  // The eyes are 0.24 units apart. At z = 4 that shifts an object by 1.25 * 0.24 / 4 * 240 = 18
  // pixels between the two pictures, and at z = 8 by 9.
  save(traceScene(640, 480, -0.12f, &depth), QStringLiteral("samples/Balls - Left Eye.jpg"), "JPG", 90);
  save(traceScene(640, 480, 0.12f, nullptr), QStringLiteral("samples/Balls - Right Eye.jpg"), "JPG", 90);
  // Replaces whatever depth held before, so the map saved below belongs to this middle view and
  // matches Balls.jpg pixel for pixel. Another traced scene that fills depth must not come between
  // the two.
  QImage middle = traceScene(640, 480, 0, &depth);
  save(middle, QStringLiteral("samples/Balls.jpg"), "JPG", 90);
  save(greyForBmp(depth), QStringLiteral("samples/Balls - Depth Map.bmp"), "BMP");
  save(greyForBmp(stereogramDepthMap(640, 480)), QStringLiteral("samples/Ring and Dome - Depth Map.bmp"), "BMP");
  save(canvas(640, 480, [](QPainter& p) { landscape(p, QRectF(0, 0, 640, 480)); }), QStringLiteral("samples/Hills.jpg"), "JPG", 90);
  // Returns 1 if any picture could not be written. A wrong number of arguments has already
  // returned 2 above.
  return allWritten ? 0 : 1;
}
