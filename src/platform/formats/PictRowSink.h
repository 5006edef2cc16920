#pragma once
// Drawing a pixmap's decoded rows onto the picture, as CopyBits does for the
// bitmap opcodes (Apple, "Inside Macintosh: Imaging With QuickDraw" (1994)):
// srcRect (in the pixmap's bounds) is drawn into dstRect (in picture
// coordinates), scaled by nearest neighbour when the two differ in size,
// clipped to the canvas, as srcCopy whatever the mode. The row layouts are
// those of the PixMap's pixelSize, packType and cmpCount (chapter 4).

#include <QtGlobal>
#include <vector>

#include "platform/Picture.h"

namespace PictCodec {

// A QuickDraw rectangle.
struct Rect {
  int top = 0, left = 0, bottom = 0, right = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// What a BitMap or PixMap says about its pixels.
struct PixelFormat {
  bool isPixMap = false;
  int rowBytes = 0;
  Rect bounds;
  int packType = 0;
  int pixelSize = 1;
  int cmpCount = 1;
  quint32 colours[256];
};

// How a decoded row holds its pixels.
enum class Layout { Indexed, Words16, Chunky32, Chunky24, Planar3, Planar4 };

// Turns decoded rows into pixels of the canvas. Without source and target
// (the pixmap of a pattern), it draws nothing.
class RowSink {
public:
  // frame: picFrame, whose top left corner is the canvas's (0, 0).
  RowSink(Picture& canvas, const Rect& frame, const PixelFormat& format, Layout layout, const Rect* source,
          const Rect* target);

  // Whether drawing this bitmap writes every pixel of the canvas.
  bool coversCanvas() const;

  // Draws row y of the pixmap (counted from bounds.top), decoded into data.
  void row(int y, const uchar* data);

private:
  // Pixels x0 .. x0 + n - 1 of a decoded row.
  void convert(const uchar* data, int x0, int n, quint32* out) const;

  const PixelFormat& format_;
  Layout layout_;
  Picture& canvas_;
  Rect source_, target_;
  qint64 tx0_ = 0, ty0_ = 0, tw_ = 0, th_ = 0, sx0_ = 0, sy0_ = 0, sw_ = 0, sh_ = 0;
  bool active_ = false;
  bool identity_ = false;
  int firstCanvasColumn_ = 0;
  std::vector<int> columns_;
  std::vector<quint32> line_;
};

}  // namespace PictCodec
