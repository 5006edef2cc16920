#include "shapes3d/CubeFaces.h"

#include <algorithm>

namespace CubeFaces {

void Invert(Picture& face) {
  for (int y = 0; y < face.Height(); ++y) {
    quint32* line = face.row(y);
    for (int x = 0; x < face.Width(); ++x) line[x] = 0xff000000u | (~line[x] & 0xffffffu);
  }
}

Picture Greyscale(const Picture& face) {
  Picture grey(face.Width(), face.Height());
  if (grey.isNull()) return grey;
  for (int y = 0; y < face.Height(); ++y) {
    const quint32* in = face.row(y);
    quint32* out = grey.row(y);
    for (int x = 0; x < face.Width(); ++x) {
      const quint32 level = std::max({(in[x] >> 16) & 0xffu, (in[x] >> 8) & 0xffu, in[x] & 0xffu});
      out[x] = 0xff000000u | level << 16 | level << 8 | level;
    }
  }
  return grey;
}

Picture Rotate90CW(const Picture& face) {
  const int width = face.Width(), height = face.Height();
  Picture turned(height, width);
  if (turned.isNull()) return turned;
  for (int y = 0; y < height; ++y) {
    const quint32* in = face.row(y);
    const int column = height - 1 - y;
    for (int x = 0; x < width; ++x) turned.row(x)[column] = in[x];
  }
  return turned;
}

Picture Plain(QRgb colour) {
  Picture plain(32, 32);
  plain.fill(0xff000000u | colour);
  return plain;
}

}  // namespace CubeFaces
