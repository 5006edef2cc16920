// The DXF template of the deform editor's export: the marker where the
// entities belong, the owner and layer the exported lines name, and a real
// DXF reader's verdict on the drawing the export fills it to.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Resources.h"
#include "deform/DxfExport.h"

namespace {

const QString kMarker = QStringLiteral("<DXFMeter>");

// The drawing's (group code, value) pairs; line ends CR LF, LF or CR.
std::vector<std::pair<int, QString>> tagsOf(const QString& text) {
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = normalised.split(QLatin1Char('\n'));
  std::vector<std::pair<int, QString>> tags;
  for (int i = 0; i + 1 < lines.size(); i += 2) tags.emplace_back(lines[i].trimmed().toInt(), lines[i + 1]);
  return tags;
}

QString python() {
  return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

}  // namespace

TEST(DxfTemplate, HoldsTheMarkerWhereTheEntitiesBelong) {
  const QString text = Resources::DXFAC2013CivilFeet();
  EXPECT_EQ(text.count(kMarker), 1);
  EXPECT_TRUE(text.contains(QStringLiteral("  0\r\n") + kMarker + QStringLiteral("\r\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("ENTITIES")));
  EXPECT_TRUE(text.contains(QStringLiteral("AC1027")));
}

TEST(DxfTemplate, DefinesTheOwnerAndLayerOfTheLinesAndLeavesTheirHandlesFree) {
  const auto tags = tagsOf(Resources::DXFAC2013CivilFeet());
  bool modelSpaceIs1F = false, layer0 = false;
  for (size_t i = 0; i + 1 < tags.size(); ++i) {
    const auto& [code, value] = tags[i];
    if (code == 5 || code == 105) {
      bool ok = false;
      const uint handle = value.trimmed().toUInt(&ok, 16);
      ASSERT_TRUE(ok) << value.toStdString();
      EXPECT_FALSE(handle >= 0x10F && handle <= 0x1196) << "handle " << value.toStdString() << " is an exported line's";
    }
    if (code == 0 && value == QStringLiteral("BLOCK_RECORD")) {
      // The record's handle comes first, its name (code 2) a few tags later.
      QString handle, name;
      for (size_t j = i + 1; j < tags.size() && tags[j].first != 0; ++j) {
        if (tags[j].first == 5) handle = tags[j].second;
        if (tags[j].first == 2) name = tags[j].second;
      }
      if (name == QStringLiteral("*Model_Space")) modelSpaceIs1F = handle == QStringLiteral("1F");
    }
    if (code == 0 && value == QStringLiteral("LAYER")) {
      for (size_t j = i + 1; j < tags.size() && tags[j].first != 0; ++j)
        if (tags[j].first == 2 && tags[j].second == QStringLiteral("0")) layer0 = true;
    }
    if (code == 9 && value == QStringLiteral("$HANDSEED")) {
      EXPECT_GT(tags[i + 1].second.toUInt(nullptr, 16), 0x1196u);
    }
  }
  EXPECT_TRUE(modelSpaceIs1F);
  EXPECT_TRUE(layer0);
}

TEST(DxfTemplate, FilledDrawingOpensAndAuditsCleanInEzdxf) {
  // The export's own drawing of three points: two lines, the second ending
  // 12.5 to the right of the first point.
  const std::vector<Vector3D> points = {Vector3D(0, 0, 0), Vector3D(0, -31, 0), Vector3D(12.5, -31, 0)};
  const QByteArray text = DxfExport::DxfText(Resources::DXFAC2013CivilFeet().toLatin1(), points);
  ASSERT_FALSE(text.contains(kMarker.toLatin1()));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("filled.dxf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();

  QProcess process;
  process.start(python(), {QStringLiteral("-c"), QStringLiteral(
                                                     "import sys, ezdxf\n"
                                                     "doc = ezdxf.readfile(sys.argv[1])\n"
                                                     "auditor = doc.audit()\n"
                                                     "lines = doc.modelspace().query('LINE')\n"
                                                     "print(doc.dxfversion, len(auditor.errors), len(lines), lines[1].dxf.end.x,\n"
                                                     "      {e.dxf.layer for e in lines}, {e.dxf.owner for e in lines})\n"),
                                 path});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(output, QStringLiteral("AC1027 0 2 12.5 {'0'} {'1F'}"));
}
