#pragma once
// The benchmarks' stand-in for a photo: smooth gradients with a little
// noise, so codecs and effects meet what a photo gives them.

#include <algorithm>
#include <cmath>

#include "platform/Picture.h"

inline Picture photoPicture(int width, int height) {
  Picture picture(width, height);
  quint32 state = 2463534242u;
  for (int y = 0; y < height; ++y) {
    quint32* line = picture.row(y);
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = int(state % 13) - 6;
      auto channel = [noise](double value) { return std::clamp(int(value) + noise, 0, 255); };
      const int red = channel(128 + 100 * std::sin(x / 700.0) * std::cos(y / 500.0));
      const int green = channel(40 + 170.0 * y / height + 30 * std::sin((x + y) / 300.0));
      const int blue = channel(200 - 150.0 * x / width + 20 * std::cos(x / 90.0));
      line[x] = 0xff000000u | quint32(red << 16 | green << 8 | blue);
    }
  }
  return picture;
}
