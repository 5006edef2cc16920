#include "deform/DxfExport.h"

#include <array>
#include <charconv>
#include <cmath>

namespace DxfExport {
namespace {

constexpr char kLineEnd[] = "\r\n";

void appendLine(QByteArray& text, const char* line) {
  text += line;
  text += kLineEnd;
}

void appendLine(QByteArray& text, const QByteArray& line) {
  text += line;
  text += kLineEnd;
}

}  // namespace

QByteArray FormatNumber(double value) {
  // Exactly zero (also -0.0), or a value that rounds to zero, is "0.0":
  // never "-0.0".
  if (value == 0.0 || std::abs(value) < 0.0005) return QByteArrayLiteral("0.0");
  char digits[64];
  // to_chars ignores the locale; it rounds the double to three decimals.
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  if (result.ec != std::errc()) return QByteArrayLiteral("0.0");
  char* end = result.ptr;
  // Drop zeros after the first decimal.
  while (end[-1] == '0' && end[-2] != '.') --end;
  return QByteArray(digits, end - digits);
}

QByteArray LineHandle(int line) { return line == 0 ? QByteArrayLiteral("10F") : QByteArray::number(line + 109); }

std::vector<cLine> GridLines(const std::vector<Vector3D>& points) {
  std::vector<cLine> lines;
  if (points.size() < 2) return lines;
  const double originX = Deform::wholeNumber(points[0].X);
  const double originY = Deform::wholeNumber(points[0].Y);
  const double originZ = Deform::wholeNumber(points[0].Z);
  std::vector<std::array<double, 3>> shifted;
  shifted.reserve(points.size());
  for (const Vector3D& p : points)
    shifted.push_back({double(p.X) - originX, (double(p.Y) - originY) * -1.0, double(p.Z) - originZ});
  lines.reserve(points.size() - 1);
  for (size_t n = 0; n + 1 < shifted.size(); ++n) {
    cLine line;
    line.x1 = shifted[n][0];
    line.y1 = shifted[n][1];
    line.z1 = shifted[n][2];
    line.x2 = shifted[n + 1][0];
    line.y2 = shifted[n + 1][1];
    line.z2 = shifted[n + 1][2];
    lines.push_back(line);
  }
  return lines;
}

QByteArray EntitiesSection(const std::vector<cLine>& lines) {
  QByteArray text;
  text.reserve(qsizetype(lines.size()) * 200 + 64);
  appendLine(text, "SECTION");
  appendLine(text, "  2");
  appendLine(text, "ENTITIES");
  appendLine(text, "  0");
  for (size_t n = 0; n < lines.size(); ++n) {
    const cLine& line = lines[n];
    appendLine(text, "LINE");
    appendLine(text, "  5");
    appendLine(text, LineHandle(int(n)));
    appendLine(text, "330");
    appendLine(text, "1F");
    appendLine(text, "100");
    appendLine(text, "AcDbEntity");
    appendLine(text, "  8");
    appendLine(text, "0");
    appendLine(text, "100");
    appendLine(text, "AcDbLine");
    appendLine(text, "  10");
    appendLine(text, FormatNumber(line.x1));
    appendLine(text, "  20");
    appendLine(text, FormatNumber(line.y1));
    appendLine(text, "  30");
    appendLine(text, FormatNumber(line.z1));
    appendLine(text, "  11");
    appendLine(text, FormatNumber(line.x2));
    appendLine(text, "  21");
    appendLine(text, FormatNumber(line.y2));
    appendLine(text, "  31");
    appendLine(text, FormatNumber(line.z2));
    appendLine(text, "  0");
  }
  text += "ENDSEC";
  return text;
}

QByteArray DxfText(const QByteArray& dxfTemplate, const std::vector<Vector3D>& points) {
  const qsizetype at = dxfTemplate.indexOf(kMarker);
  if (at < 0) return dxfTemplate;
  QByteArray text = dxfTemplate;
  text.replace(at, qsizetype(sizeof kMarker - 1), EntitiesSection(GridLines(points)));
  return text;
}

}  // namespace DxfExport
