#pragma once
// Samples: the exact integer rules every reader uses to turn a file's
// samples into the program's 8-bit, opaque 0xffRRGGBB pixels.
//
// Deeper samples go to 8 bits as round(v * 255 / max); a see-through pixel
// is what a white picture shows with it drawn over:
//   out = (c * a + M * (M - a)) / M          (c, a in units of M)
// and, for premultiplied samples, out = c + (M - a). Every division rounds
// half up, exactly, in integers.

#include <QtGlobal>

namespace Samples {

// n / d rounded half up.
constexpr quint64 rounded(quint64 n, quint64 d) { return (2 * n + d) / (2 * d); }

// A sample of `bits` bits (1..16) to 8 bits.
constexpr quint32 toEightBits(quint64 value, int bits) { return quint32(rounded(value * 255, (quint64(1) << bits) - 1)); }
constexpr quint32 eightBits(quint64 value16) { return toEightBits(value16, 16); }

constexpr quint32 onWhite8(quint32 colour, quint32 alpha) {
  return quint32(rounded(colour * alpha + 255 * (255 - alpha), 255));
}
constexpr quint32 onWhite16(quint64 colour, quint64 alpha) {
  constexpr quint64 kMax16 = 65535;
  return quint32(rounded((colour * alpha + kMax16 * (kMax16 - alpha)) * 255, kMax16 * kMax16));
}
constexpr quint32 premultipliedOnWhite8(quint32 colour, quint32 alpha) {
  return colour + (255 - alpha) > 255 ? 255 : colour + (255 - alpha);
}

constexpr quint32 rgb(quint32 red, quint32 green, quint32 blue) { return 0xff000000u | red << 16 | green << 8 | blue; }

}  // namespace Samples
