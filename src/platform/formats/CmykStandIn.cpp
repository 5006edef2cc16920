// A stand-in for the colour step's CMYK conversion until it lands: the
// plain conversion it makes without a profile. To be deleted then.
#include "platform/formats/ColourToSrgb.h"

#include <algorithm>

namespace ColourToSrgb {

struct CmykToSrgb::Transform {};

CmykToSrgb::CmykToSrgb(const QByteArray&) {}
CmykToSrgb::~CmykToSrgb() = default;

void CmykToSrgb::convertRow(const uchar* cmyk, quint32* out, int width) const {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    const int black = cmyk[3];
    auto channel = [&](int ink) { return quint32(255 - std::min(255, ink + black)); };
    out[x] = 0xff000000u | channel(cmyk[0]) << 16 | channel(cmyk[1]) << 8 | channel(cmyk[2]);
  }
}

}  // namespace ColourToSrgb
