#pragma once
// The gel button: a glossy rounded button with a caption, built in layers
// (bottom to top): lighting colour; body colour shifted down by the lighting
// size; caption when it lies under the shading; the shading gradient at 40 %;
// caption when it lies over it; outline in the body colour; a hilite ring one
// pixel inside; then an opacity mask over all of it. Every rounded rectangle
// has corner arcs of the "shape" size.

#include <QRect>
#include <QString>

#include "platform/Picture.h"

struct GelButtonSettings {
  int width = 100;             // 20..320
  int height = 25;             // 20..240
  int shape = 30;              // corner arc width and height, 1..180
  QRgb colour = qRgb(24, 190, 12);
  int lighting = 40;           // added to each channel for the light band, 5..60
  int lightingSize = 8;        // thickness of the light band, 2..40
  int shadowIntensity = 153;   // grey of the shading's dark end, 1..255
  int shadowStyle = 0;         // 0 linear, anything else radial
  int hilite = 60;             // added to each channel for the inner ring, 30..100
  int opacity = 255;           // 0..255
  int offsetX = 0;             // top-left corner in picture coordinates
  int offsetY = 0;
  bool textUnderShadow = true;
  // Caption.
  QString text = QStringLiteral("Button Text");
  QRgb textColour = qRgb(255, 255, 255);
  int textSize = 16;
  bool textShadow = true;
  int textOffsetX = 0;         // -50..50
  int textOffsetY = 2;         // -50..50
};

namespace GelButton {

// Each channel plus amount, clamped at 255.
QRgb Brighter(QRgb colour, int amount);

// The button picture (width x height) with its mask (255 = see-through).
Picture Render(const GelButtonSettings& settings);

// Draws the caption onto the button picture and returns it.
Picture& DrawButtonText(Picture& button, const GelButtonSettings& settings);

// Draws the rendered button through its mask onto target with its top-left
// corner at (x, y), clipped to target.
void DrawOnto(Picture& target, const Picture& button, int x, int y);

}  // namespace GelButton
