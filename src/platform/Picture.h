#pragma once
// Picture: the program's bitmap. The document and every work picture is a
// 32-bit picture (QImage::Format_RGB32, one quint32 0xffRRGGBB per pixel),
// optionally with an 8-bit grey mask of the same size.
//
// Mask convention: a mask value of 255 (white) is see-through, 0 (black) is
// fully opaque, values between blend. This is the convention the selection
// masks and the transparent resource pictures use throughout the program.
//
// Picture is a value type built on QImage's implicit sharing: copying is
// cheap, the first write through row()/image() detaches. A null Picture
// stands for "no picture". Pixels live in PixelMemory's buffers, the copy a
// write through row() detaches to included.

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

class Picture {
public:
  Picture() = default;
  // A new 32-bit picture filled with white. Check isNull(): a size that
  // cannot be allocated gives a null picture, never an exception.
  Picture(int width, int height);
  // A new 32-bit picture whose pixels are not set: for writers that set
  // every pixel (decoders, turns), which need not pay for a white fill.
  static Picture unfilled(int width, int height);
  // Adopts an image in any format, converted to 32 bits.
  explicit Picture(const QImage& image);

  // Largest side and area accepted for a picture. Sizes read from files are
  // checked against these before anything is allocated.
  static constexpr int kMaxSide = 30000;
  static constexpr qint64 kMaxPixels = qint64(16000) * 16000;
  static bool sizeIsAcceptable(qint64 width, qint64 height);

  bool isNull() const { return image_.isNull(); }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  int Depth() const { return 32; }
  QSize size() const { return image_.size(); }
  QRect rect() const { return image_.rect(); }

  // Raw scanlines: Width() pixels of 0xffRRGGBB each. Writing through a row
  // of a picture that shares its pixels first gives it pixels of its own.
  quint32* row(int y) {
    if (!image_.isDetached()) detachPixels();
    return reinterpret_cast<quint32*>(image_.scanLine(y));
  }
  const quint32* row(int y) const { return reinterpret_cast<const quint32*>(image_.constScanLine(y)); }
  const quint32* constRow(int y) const { return row(y); }

  QImage& image() { return image_; }
  const QImage& image() const { return image_; }

  // The grey mask; Mask() creates an all-black (opaque) one on first use.
  bool hasMask() const { return !mask_.isNull(); }
  QImage& Mask();
  const QImage& mask() const { return mask_; }
  void clearMask() { mask_ = QImage(); }

  // 1: white pixels draw see-through when this picture is drawn with
  // drawPicture (used by the logos and the help icon).
  int Transparent = 0;

  // Drawing. None of these antialias: edges are exact pixels.
  void fill(QRgb colour);
  void fillRect(const QRect& area, QRgb colour);
  // Filled polygon, odd-even fill rule (the one rule used for every
  // selection polygon).
  void fillPolygon(const QPolygon& polygon, QRgb colour);
  void drawLine(int x1, int y1, int x2, int y2, QRgb colour, int penWidth = 1);
  // Draws source at (x, y) at its own size, honouring its Transparent flag.
  void drawPicture(const Picture& source, int x, int y);
  // Draws the part sourceArea of source scaled into targetArea.
  void drawPicture(const Picture& source, const QRect& targetArea, const QRect& sourceArea);
  // Draws source at (x, y) through a grey mask of source's size: where the
  // mask is black the source covers this picture, where white it does not.
  void drawPictureThroughMask(const Picture& source, const QImage& mask, int x, int y);

  // A deep copy (never shares pixels with this picture).
  Picture copy() const;
  // The part inside area (clipped to the picture), in PixelMemory; null
  // when it cannot be allocated.
  Picture copy(const QRect& area) const;

  bool operator==(const Picture& other) const;
  bool operator!=(const Picture& other) const { return !(*this == other); }

private:
  void detachPixels();

  QImage image_;
  QImage mask_;
};

using PictureRef = std::shared_ptr<Picture>;
