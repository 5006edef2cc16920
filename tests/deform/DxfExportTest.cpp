// The DXF drawing of the deform grid and the line record it is made of.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "DeformTestSupport.h"
#include "deform/DxfExport.h"
#include "deform/cLine.h"

using DeformTest::Scene;

namespace {

// The entity texts of a section, split at the "LINE" lines: each as its
// lines without their CR LF.
std::vector<QList<QByteArray>> entitiesOf(const QByteArray& section) {
  // Splitting at LF leaves the CR on each line, so the match needs "LINE\r" and chopped(1) drops
  // it again. An entity takes 24 lines: from "LINE" through the "  0" that introduces the next
  // entity or ENDSEC. The tests therefore index fixed places: 2 is the handle, 16 the first z and
  // 22 the second.
  std::vector<QList<QByteArray>> entities;
  const QList<QByteArray> lines = section.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i] != "LINE\r") continue;
    QList<QByteArray> entity;
    for (int j = i; j < i + 24 && j < lines.size(); ++j) entity << lines[j].chopped(1);
    entities.push_back(entity);
  }
  return entities;
}

}  // namespace

TEST(DxfExport, NumbersHaveOneToThreeDecimalsInTheCLocale) {
  struct Case { double value; const char* text; };
  // A value that rounds to zero loses its sign, so -0.0004 gives "0.0" while -0.001 still fits in
  // three decimals and keeps it. 998.2f widens to slightly more than 998.2, and rounding removes
  // that float noise.
  for (const Case& c : {Case{0.0, "0.0"}, Case{-0.0, "0.0"}, Case{0.0001, "0.0"}, Case{-0.0004, "0.0"},
                        Case{-31, "-31.0"}, Case{40, "40.0"}, Case{12.3456, "12.346"}, Case{double(998.2f), "998.2"},
                        Case{-0.2, "-0.2"}, Case{0.25, "0.25"}, Case{1234567.5, "1234567.5"}, Case{-1e-3, "-0.001"}})
    EXPECT_EQ(DxfExport::FormatNumber(c.value), QByteArray(c.text)) << c.value;
  // German writes a decimal comma, which would show up here if the formatter followed the default
  // locale. The default is process-wide, so it is put back for the tests that run later.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(DxfExport::FormatNumber(12.5), QByteArray("12.5"));
  QLocale::setDefault(before);
}

TEST(DxfExport, FreshGridGivesThePinnedLinesHandlesAndNumbers) {
  Scene scene;
  const std::vector<cLine> lines = DxfExport::GridLines(scene.editor->tilePositions());
  // 1089 tiles, 33 columns of 33, are joined in one running chain, which gives 1089 - 1 lines, the
  // jumps from one column's top to the next column's foot included. Later checks index this
  // vector, hence ASSERT.
  ASSERT_EQ(lines.size(), 1088u);
  // Coordinates are relative to tile 1 with its fractions cut off: -499.2 - (-499) = -0.2, and
  // mirroring Y turns the same difference into 0.2. Tile 2 stands 31.2 higher, at -468, so its y
  // is -(-468 + 499) = -31.
  EXPECT_NEAR(lines[0].x1, -0.2, 1e-4);
  EXPECT_NEAR(lines[0].y1, 0.2, 1e-4);
  EXPECT_NEAR(lines[0].x2, -0.2, 1e-4);
  EXPECT_NEAR(lines[0].y2, -31.0, 1e-4);
  // Line 32 joins tile 33 (top of the first column) to tile 34.
  EXPECT_NEAR(lines[32].y1, -998.2, 1e-3);
  EXPECT_NEAR(lines[32].x2, 31.0, 1e-3);
  EXPECT_NEAR(lines[32].y2, 0.2, 1e-3);
  for (const cLine& line : lines) {
    ASSERT_EQ(line.z1, 0.0);
    ASSERT_EQ(line.z2, 0.0);
    ASSERT_TRUE(line.x1 >= -0.21 && line.x1 <= 998.21 && line.y1 >= -998.21 && line.y1 <= 0.21);
  }

  const QByteArray section = DxfExport::EntitiesSection(lines);
  // The section starts at the word SECTION, without the "  0" line before it, and ends without a
  // line break after ENDSEC, because the template text around the marker supplies both.
  EXPECT_TRUE(section.startsWith("SECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n"));
  EXPECT_TRUE(section.endsWith("\r\n  0\r\nENDSEC"));
  // The two counts work together: this one finds an LF without a CR before it, the next one a
  // stray CR without an LF.
  EXPECT_EQ(section.count("\r\n"), section.count('\n')) << "every line ends with CR LF";
  EXPECT_EQ(section.count('\r'), section.count('\n'));
  const auto entities = entitiesOf(section);
  ASSERT_EQ(entities.size(), 1088u);
  const QList<QByteArray> first = {"LINE", "  5", "10F", "330", "1F", "100", "AcDbEntity", "  8", "0",
                                   "100", "AcDbLine", "  10", "-0.2", "  20", "0.2", "  30", "0.0",
                                   "  11", "-0.2", "  21", "-31.0", "  31", "0.0", "  0"};
  EXPECT_EQ(entities[0], first);
  EXPECT_EQ(entities[1][2], "110");
  EXPECT_EQ(entities[10][2], "119");
  EXPECT_EQ(entities[11][2], "120");
  EXPECT_EQ(entities[1087][2], "1196");
  for (const auto& entity : entities) {
    ASSERT_EQ(entity[16], "0.0");
    ASSERT_EQ(entity[22], "0.0");
  }
}

TEST(DxfExport, DeformedGridAndTurnedModelAreDrawnWhereTheTilesStand) {
  Scene scene;
  Deform::DeformEditor& editor = *scene.editor;
  // The tile has to be selected before deform is called, since the push applies to the selection.
  editor.setLook(2, Deform::Selected);
  editor.deform(0, 10, 5, true);  // point 2 up by 10 (the Y slider at -10), nearer by 5
  std::vector<cLine> lines = DxfExport::GridLines(editor.tilePositions());
  // Up in the model is down in the drawing: 31 - 19.5.
  EXPECT_NEAR(lines[0].y2, -31.0 - 19.5, 1e-3);
  EXPECT_NEAR(lines[0].z2, 10.0, 1e-4);
  EXPECT_NEAR(lines[1].y1, lines[0].y2, 1e-9);
  EXPECT_NEAR(lines[1].z1, 10.0, 1e-4);
  EXPECT_EQ(lines[2].z1, 0.0);

  // "z" with large steps yaws the model by +0.25 rad about +Y through its
  // centre: x' = x cos + z sin, z' = z cos - x sin. Tile 1 at (-499.2,
  // -499.2, 20) goes to (-478.733, -499.2, 142.882), so the origin becomes
  // (-478, -499, 142); the left edge of the grid comes toward the viewer,
  // the right edge goes back. Point 2's push leaves these lines alone.
  editor.movement("z", true);
  lines = DxfExport::GridLines(editor.tilePositions());
  struct Case { size_t line; double x1, y1, z1, x2, y2, z2; };
  for (const Case& c : {Case{40, 29.4971, -218.2, -6.8367, 29.4971, -249.4, -6.8367},
                        Case{1087, 966.6292, -967.0, -246.1258, 966.6292, -998.2, -246.1258}}) {
    const cLine& line = lines[c.line];
    EXPECT_NEAR(line.x1, c.x1, 2e-3) << c.line;
    EXPECT_NEAR(line.y1, c.y1, 2e-3) << c.line;
    EXPECT_NEAR(line.z1, c.z1, 2e-3) << c.line;
    EXPECT_NEAR(line.x2, c.x2, 2e-3) << c.line;
    EXPECT_NEAR(line.y2, c.y2, 2e-3) << c.line;
    EXPECT_NEAR(line.z2, c.z2, 2e-3) << c.line;
  }
}

TEST(DxfExport, TemplateTakesTheSectionAtItsFirstMarkerOnly) {
  const std::vector<Vector3D> points = {Vector3D(1, 2, 3), Vector3D(4, 5, 6)};
  // Two points make a single line, which keeps the expected text short enough to spell out in full
  // below.
  const QByteArray section = DxfExport::EntitiesSection(DxfExport::GridLines(points));
  EXPECT_EQ(DxfExport::DxfText("a\r\n  0\r\n<DXFMeter>\r\nb<DXFMeter>", points),
            "a\r\n  0\r\n" + section + "\r\nb<DXFMeter>");
  EXPECT_EQ(DxfExport::DxfText("no marker", points), QByteArray("no marker"));
  // Origin (1, 2, 3); the second point shifted to (3, 3, 3), then Y mirrored.
  EXPECT_EQ(DxfExport::DxfText("<DXFMeter>", points),
            QByteArray("SECTION\r\n  2\r\nENTITIES\r\n  0\r\n"
                       "LINE\r\n  5\r\n10F\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbLine\r\n"
                       "  10\r\n0.0\r\n  20\r\n0.0\r\n  30\r\n0.0\r\n  11\r\n3.0\r\n  21\r\n-3.0\r\n  31\r\n3.0\r\n"
                       "  0\r\nENDSEC"));
}

TEST(DxfExport, WrittenDrawingOpensAndAuditsCleanWithTheGridsLines) {
  Scene scene;
  Deform::DeformEditor& editor = *scene.editor;
  for (int tile : {40, 41, 300}) editor.setLook(tile, Deform::Selected);
  editor.deform(-7, 12, 33, true);
  const std::vector<cLine> lines = DxfExport::GridLines(editor.tilePositions());
  const QByteArray text = DxfExport::DxfText(Resources::DXFAC2013CivilFeet().toLatin1(), editor.tilePositions());
  // This covers the template as well as the inserted section: mixed line endings in either would
  // make the counts differ.
  EXPECT_EQ(text.count('\r'), text.count('\n'));

  QTemporaryDir folder;
  const QString path = folder.filePath("grid.dxf");
  QFile file(path);
  // Without QIODevice::Text no line ending is translated, so the CR LF pairs reach the disk
  // unchanged. Closing the file flushes it before the external reader opens it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  bool ok = false;
  const QString output = DeformTest::runEzdxf(path,
                                              "doc = ezdxf.readfile(sys.argv[1])\n"
                                              "auditor = doc.audit()\n"
                                              "print(len(auditor.errors), len(auditor.fixes))\n"
                                              "for e in doc.modelspace().query('LINE'):\n"
                                              "    s, t = e.dxf.start, e.dxf.end\n"
                                              "    print(e.dxf.handle, s.x, s.y, s.z, t.x, t.y, t.z)\n",
                                              &ok);
  ASSERT_TRUE(ok) << output.toStdString();
  const QStringList rows = output.split('\n');
  // One row for the audit counts and one for each line, so line n is found in row n + 1. A
  // trailing line break in the output would add an empty row and fail here.
  ASSERT_EQ(rows.size(), 1089);
  EXPECT_EQ(rows[0], "0 0");
  for (int n = 0; n < 1088; ++n) {
    const QStringList fields = rows[n + 1].split(' ');
    ASSERT_EQ(fields.size(), 7);
    ASSERT_EQ(fields[0].toLatin1(), DxfExport::LineHandle(n));
    const double expected[6] = {lines[size_t(n)].x1, lines[size_t(n)].y1, lines[size_t(n)].z1,
                                lines[size_t(n)].x2, lines[size_t(n)].y2, lines[size_t(n)].z2};
    // Three decimals in the file allow a rounding error of up to 0.0005; the tolerance lies just
    // above that.
    for (int k = 0; k < 6; ++k) ASSERT_NEAR(fields[k + 1].toDouble(), expected[k], 0.0006) << n << ' ' << k;
  }
}

TEST(LineRecord, MeasuresInThePlane) {
  EXPECT_EQ(cLine(3, 4, 3, 4).Length(), 0.0);
  EXPECT_EQ(cLine(0, 0, 3, 4).Length(), 5.0);
  // The midpoint comes back as a line record whose first end holds the point and whose second end
  // stays at zero. The crossing point below is returned the same way.
  const cLine middle = cLine(2, 4, 6, 8).MidPoint();
  EXPECT_EQ(middle.x1, 4.0);
  EXPECT_EQ(middle.y1, 6.0);
  EXPECT_EQ(middle.x2, 0.0);
  EXPECT_EQ(middle.y2, 0.0);

  // The coefficients fit the form a * x + b * y = c with a = y2 - y1 and b = x1 - x2. For the
  // upright line a = 1 - (-1) = 2, b = 1 - 1 = 0 and c = 2 * 1 + 0 * -1 = 2, which is x = 1.
  const cLine flat(0, 0, 1, 0), upright(1, -1, 1, 1);
  EXPECT_EQ(flat.a(), 0.0);
  EXPECT_EQ(flat.b(), -1.0);
  EXPECT_EQ(flat.c(), 0.0);
  EXPECT_EQ(upright.a(), 2.0);
  EXPECT_EQ(upright.b(), 0.0);
  EXPECT_EQ(upright.c(), 2.0);
  const auto crossing = flat.CrossesOtherLineSegmentAt(upright);
  ASSERT_NE(crossing, nullptr);
  EXPECT_EQ(crossing->x1, 1.0);
  EXPECT_EQ(crossing->y1, 0.0);
  EXPECT_EQ(crossing->x2, 0.0);
  // The crossing is that of the endless lines: x = 5 lies outside both segments' common range and
  // still gives a point. Only the parallel line further down yields null, so callers must check
  // for null and, if they need it, for the range.
  const auto beyond = flat.CrossesOtherLineSegmentAt(cLine(5, 1, 5, 2));
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(beyond->x1, 5.0);
  EXPECT_EQ(beyond->y1, 0.0);
  EXPECT_EQ(flat.CrossesOtherLineSegmentAt(cLine(0, 1, 1, 1)), nullptr);

  EXPECT_EQ(cLine(0, 0, 2, 1).Slope(), 0.5);
  // Mended: a vertical segment's slope is infinite without a division by 0.
  EXPECT_EQ(upright.Slope(), std::numeric_limits<double>::infinity());
  // The direction of a vertical line decides the sign of the infinity, and a line of no length
  // gives 0 instead of the NaN of 0 / 0.
  EXPECT_EQ(cLine(1, 1, 1, -1).Slope(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(cLine(1, 1, 1, 1).Slope(), 0.0);
  EXPECT_EQ(cLine(2.9, -2.9, 0, 0).X1i(), 2);
  // The conversion cuts toward zero; rounding down would give -3.
  EXPECT_EQ(cLine(2.9, -2.9, 0, 0).Y1i(), -2);
}

TEST(LineRecord, CopiesKeepTheDescriptionAndEveryCoordinate) {
  cLine line(1, 2, 3, 4);
  line.z1 = 5;
  line.z2 = -6;
  line.Tag = "tag";
  line.myCall = "call";
  line.CallIndex = 9;
  line.TraverseLatitude = 2.5;
  line.RecordedLength = 7;
  line.isCurve = true;
  line.myColor = QColor(1, 2, 3);
  const cLine copy = line.Copy();
  EXPECT_EQ(copy.Tag, "tag");
  EXPECT_EQ(copy.myCall, "call");
  EXPECT_TRUE(copy.isCurve);
  EXPECT_EQ(copy.myColor, QColor(1, 2, 3));
  EXPECT_EQ(copy.RecordedLength, 7.0);
  EXPECT_EQ(copy.x2, 3.0);
  // Mended: z travels with the copy; the bookkeeping fields stay behind.
  EXPECT_EQ(copy.z1, 5.0);
  EXPECT_EQ(copy.z2, -6.0);
  EXPECT_EQ(copy.CallIndex, 0);
  EXPECT_EQ(copy.TraverseLatitude, 0.0);

  // The factor scales the coordinates, z included (-6 * 2 = -12), but RecordedLength is carried
  // over as it is and stays 7.
  const cLine doubled(line, 2.0);
  EXPECT_EQ(doubled.x1, 2.0);
  EXPECT_EQ(doubled.y2, 8.0);
  EXPECT_EQ(doubled.z2, -12.0);
  EXPECT_EQ(doubled.RecordedLength, 7.0);
  EXPECT_EQ(doubled.Tag, "tag");
}
