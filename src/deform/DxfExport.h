#pragma once
// The deform grid as a DXF drawing. The 1089 points (the tiles where they
// stand, tile 1 first) are shifted so that tile 1's whole-number position is
// the origin, mirrored in Y (the drawing's Y runs the other way from the 3D
// view's), and joined in tile order by 1088 LINE entities: down each column
// and from the last point of a column to the first of the next. The
// entities section replaces the first "<DXFMeter>" of the template.
//
// Every line of the written drawing ends with CR LF, as in the template.
// Handles: line 0 is "10F", line n the decimal digits of n + 109 ("110",
// ..., "1196"); owner "1F" (the template's model space), layer "0".
// Numbers: "0.0" for zero, else up to three decimals (at least one), C
// locale: -31 as "-31.0", 12.3456 as "12.346".

#include <QByteArray>
#include <vector>

#include "deform/cLine.h"
#include "platform/3d/Vector3D.h"

namespace DxfExport {

inline constexpr char kMarker[] = "<DXFMeter>";

QByteArray FormatNumber(double value);
QByteArray LineHandle(int line);
// The 1088 lines of the grid drawing from the tiles' positions.
std::vector<cLine> GridLines(const std::vector<Vector3D>& points);
// "SECTION", "  2", "ENTITIES", "  0", then each line's entity, then
// "ENDSEC" without a line end.
QByteArray EntitiesSection(const std::vector<cLine>& lines);
// The template with its first marker replaced by the entities section; a
// template without the marker comes back unchanged.
QByteArray DxfText(const QByteArray& dxfTemplate, const std::vector<Vector3D>& points);

}  // namespace DxfExport
