#pragma once
// Pictures and colours as 3DMF text: the PixmapTexture object in its ARGB32
// and RGB16 forms, the RGB32 pixel-map body the shape templates take in
// place of "<PixMap>", and the DiffuseColor object.
//
// Every line ends with CR alone. Hexadecimal digits are upper case; numbers
// are written in the C locale whatever the user's locale is.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <functional>

#include "platform/Picture.h"

namespace TextureText {

// Progress reports (row, last row); may be empty.
using Progress = std::function<void(int value, int maximum)>;

// "PixmapTexture (" CR, header, one group line of 4 (ARGB32, depth 32) or 8
// (RGB16, any other depth) pixels each, then ")". The alpha is used by the
// ARGB32 form only. A width that is not a multiple of the group size ends
// each row with a shorter group, so every row still holds exactly width
// pixels and nothing outside the picture is read.
QByteArray PackTexture(const Picture& picture, int depth, int alpha, const Progress& progress = {});

// The RGB32 pixel-map body: header line and one "0x00RRGGBB" line a pixel,
// ending with the last pixel's CR. Progress moves every 15 rows.
QByteArray PixMapBody(const Picture& picture, const Progress& progress = {});

// "DiffuseColor ( r g b)" with each channel as channel / 255.
QString PackColor(QRgb colour);

// One channel of a DiffuseColor number read back: v x 255 rounded to the
// nearest integer and clamped to 0..255, so a channel survives any number of
// write/read round trips.
int ColorChannelFromNumber(double value);

// "0" + s when s is one character long, else s.
QString PadMe(const QString& text);

}  // namespace TextureText
