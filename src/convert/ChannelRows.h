#pragma once
// Row buffers for the neighbourhood filters: one row of a picture split into
// three channel arrays, so the arithmetic runs on plain integer arrays that
// the compiler vectorises.

#include <cstdint>
#include <vector>

#include <QtGlobal>

struct ChannelRow {
  std::vector<uint16_t> red, green, blue;
  explicit ChannelRow(int length = 0) : red(length), green(length), blue(length) {}
  int length() const { return int(red.size()); }
};

// Splits count pixels into row from index 0.
inline void splitChannels(const quint32* pixels, int count, ChannelRow& row) {
  uint16_t* r = row.red.data();
  uint16_t* g = row.green.data();
  uint16_t* b = row.blue.data();
  for (int i = 0; i < count; ++i) {
    const quint32 p = pixels[i];
    r[i] = uint16_t((p >> 16) & 0xff);
    g[i] = uint16_t((p >> 8) & 0xff);
    b[i] = uint16_t(p & 0xff);
  }
}

// Joins count channel values (each 0 .. 255) into pixels.
inline void joinChannels(const uint16_t* r, const uint16_t* g, const uint16_t* b, int count,
                         quint32* pixels) {
  for (int i = 0; i < count; ++i)
    pixels[i] = 0xff000000u | (quint32(r[i]) << 16) | (quint32(g[i]) << 8) | quint32(b[i]);
}
