#include "shapes3d/CubeFaces.h"

#include <algorithm>

#include "convert/Effects.h"

namespace CubeFaces {

void Invert(Picture& face) {
  for (int y = 0; y < face.Height(); ++y) {
    quint32* line = face.row(y);
    for (int x = 0; x < face.Width(); ++x) line[x] = 0xff000000u | (~line[x] & 0xffffffu);
  }
}

Picture Greyscale(const Picture& face) {
  // Every pixel is written below: a white fill first would be a wasted pass.
  Picture grey = Picture::unfilled(face.Width(), face.Height());
  if (grey.isNull()) return grey;
  const int width = face.Width();
  for (int y = 0; y < face.Height(); ++y) {
    const quint32* in = face.row(y);
    quint32* out = grey.row(y);
    for (int x = 0; x < width; ++x) {
      const quint32 level = std::max({(in[x] >> 16) & 0xffu, (in[x] >> 8) & 0xffu, in[x] & 0xffu});
      out[x] = 0xff000000u | level * 0x010101u;
    }
  }
  return grey;
}

Picture Rotate90CW(const Picture& face) {
  EffectRun run;
  return ::Rotate90CW(face, run);
}

Picture Plain(QRgb colour) {
  Picture plain(32, 32);
  plain.fill(0xff000000u | colour);
  return plain;
}

}  // namespace CubeFaces
