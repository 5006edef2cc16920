#pragma once
// The 3D text font: 36 extruded letter models cut from a bold sans-serif
// font's outlines, the caps triangulated by the GLU tessellator.
//
// Each model stands in model units where the font's em is 5000 units, so
// that at the 3D text window's scale of 0.0075 the em is 37.5 world units
// (view pixels at the row's distance) and every glyph fits the 40-unit
// letter advance. The window pitches each letter a quarter turn about X and
// yaws it a half turn about Y, which takes model (x, y, z) to world
// (-x, z, y). So in model units:
//   - the glyph's reading direction is -X and its up direction +Z,
//   - the origin is the middle of the glyph's ink on the baseline,
//   - the front face lies at y = +450 (toward the camera), the back at -450.

#include <QByteArray>
#include <QChar>

namespace FontModels {

// One letter's 3DMF model (blue until the window recolours it).
QByteArray letterModel(QChar character);

// The whole Font1 text: "<0>" model "</0>" ... "<9>"..."</9>", then "<a>"
// model "</a>" ... "<z>" ... "</z>" (the letters' tags in lower case).
QByteArray font1Text();

}  // namespace FontModels
