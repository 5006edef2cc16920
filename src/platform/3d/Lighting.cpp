#include "platform/3d/Lighting.h"

#include <algorithm>

namespace Render3D {

void setLights(Frame& frame, const ViewSettings& settings) {
  const double length = std::sqrt(6.0);
  frame.toLight[0] = float(1 / length);
  frame.toLight[1] = float(1 / length);
  frame.toLight[2] = float(-2 / length);
  const double ambient = std::clamp(settings.AmbientLight, 0, 100) / 100.0;
  const double flood = std::clamp(settings.FloodLight, 0, 100) / 100.0;
  // A black light colour means "not set" (a layout's zero): the light is
  // white. Switching a light off is what its level 0 is for.
  const QRgb ambientColour = (settings.AmbientColor & 0xffffff) ? settings.AmbientColor : 0xffffff;
  const QRgb floodColour = (settings.FloodColor & 0xffffff) ? settings.FloodColor : 0xffffff;
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    frame.ambient[c] = float(ambient * ((ambientColour >> shift) & 255) / 255.0);
    frame.flood[c] = float(flood * ((floodColour >> shift) & 255) / 255.0);
  }
}

quint32 litWireColour(const Frame& frame, quint32 colour, float light, bool lit) {
  auto channel = [&](int index, int shift) {
    const float factor = lit ? frame.ambient[index] + frame.flood[index] * light : 1.0f;
    return clampedInt(float((colour >> shift) & 255) * factor, 0, 255);
  };
  return 0xff000000u | quint32(channel(0, 16) << 16) | quint32(channel(1, 8) << 8) | quint32(channel(2, 0));
}

}  // namespace Render3D
