#pragma once
// The colour swapper's list: one colour per "DiffuseColor" chunk of a 3DMF
// text (see ChunkLocator.h), in text order.
//
// A chunk "DiffuseColor ( r g b" holds three reals from 0 to 1. Each is read
// in the C locale as the longest leading number of what is left (0 when
// there is none); after a number the reading moves past the next white
// space, or stays put when there is none, so "( 0.4" reads as a grey. A
// channel is the real times 255, rounded and clamped to 0..255.

#include <QColor>
#include <QString>
#include <QVector>
#include <string_view>

namespace ColorList {

QRgb UnpackColor(std::string_view chunk);

// One colour per chunk (0xffRRGGBB).
QVector<QRgb> FindColors(std::string_view text);

// "R: 255  -  G:128  -  B:0".
QString ChannelCaption(QRgb colour);

}  // namespace ColorList
