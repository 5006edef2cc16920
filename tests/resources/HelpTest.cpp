// The help pages, the help PDF and the samples that the build puts beside
// the program.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "platform/PictureFiles.h"

namespace {

const QDir kBuild(QStringLiteral(VOX_BUILD_DIR));

QString read(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(Help, EveryTopicHasItsPageAndEveryLinkAndPictureResolves) {
  const QDir help(kBuild.filePath(QStringLiteral("HTMLHelp")));
  // The pages the palette's help opens, one for each topic.
  const QStringList topics = {"index.htm",          "3d_glasses.htm",    "emboss.htm",
                              "stereogram.htm",     "drop_shadow.htm",   "3d_shapes.htm",
                              "miscellaneous.htm",  "rotate_canvas.htm", "3d_deform.htm",
                              "animated_flag.htm",  "3d_text.htm",       "black_and_white_cutout.htm",
                              "gel_button.htm",     "6_sided_3d_cube.htm"};
  const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#]+)\""));
  for (const QString& topic : topics) {
    const QString page = read(help.filePath(topic));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>"))) << topic.toStdString();
    for (auto match = reference.globalMatch(page); match.hasNext();) {
      const QString target = match.next().captured(1);
      EXPECT_TRUE(QFile::exists(help.filePath(target))) << topic.toStdString() << " refers to " << target.toStdString();
    }
    if (topic != QStringLiteral("index.htm"))
      EXPECT_TRUE(read(help.filePath(QStringLiteral("index.htm"))).contains(QStringLiteral("href=\"%1\"").arg(topic)))
          << "the index does not link " << topic.toStdString();
  }
}

TEST(Help, ThePdfHoldsTheWholeHelp) {
  QFile file(kBuild.filePath(QStringLiteral("help.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
  EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
  // A sheet for the index and at least one for each of the 13 pages.
  const qsizetype sheets = pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/");
  EXPECT_GE(sheets, 14);
  EXPECT_GT(pdf.count("/Subtype /Image"), 0);  // the effect icons came along
}

TEST(Help, SamplesHoldAStereoPairAndItsDepthMap) {
  const QDir samples(kBuild.filePath(QStringLiteral("Samples")));
  const QImage left(samples.filePath(QStringLiteral("Balls - Left Eye.jpg")));
  const QImage right(samples.filePath(QStringLiteral("Balls - Right Eye.jpg")));
  const QImage depth(samples.filePath(QStringLiteral("Balls - Depth Map.bmp")));
  ASSERT_FALSE(left.isNull() || right.isNull() || depth.isNull());
  EXPECT_EQ(left.size(), right.size());
  EXPECT_NE(left, right);
  EXPECT_EQ(depth.size(), left.size());
  EXPECT_TRUE(depth.allGray());
}

// The help sends the user to the samples through the program's own open
// dialogs, so each must be of a type the program opens.
TEST(Help, EverySampleOpensInTheProgram) {
  const QDir samples(kBuild.filePath(QStringLiteral("Samples")));
  const QStringList names = samples.entryList(QDir::Files);
  EXPECT_TRUE(names.contains(QStringLiteral("Ring and Dome - Depth Map.bmp")));
  for (const QString& name : names) {
    QString error;
    EXPECT_TRUE(PictureFiles::hasPictureExtension(name)) << name.toStdString();
    EXPECT_FALSE(PictureFiles::open(samples.filePath(name), &error).isNull()) << error.toStdString();
  }
}
