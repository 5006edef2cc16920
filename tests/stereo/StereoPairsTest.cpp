// The stereo-pair tools' plain pieces: the shutter-glasses interlace, the
// centring on a display, and the batch's frame order and result names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "stereo/StereoPairs.h"
#include "support/TestSupport.h"

namespace {

constexpr QRgb kLeft = 0xff0000ffu;   // blue
constexpr QRgb kRight = 0xffff0000u;  // red

Picture filled(int width, int height, QRgb colour) {
  Picture picture(width, height);
  picture.fill(colour);
  return picture;
}

// One letter per pixel: L for the left picture's colour, R for the right's.
QStringList rowsOf(const Picture& picture) {
  QStringList rows;
  for (int y = 0; y < picture.Height(); ++y) {
    QString row;
    for (int x = 0; x < picture.Width(); ++x)
      row += picture.row(y)[x] == kLeft ? 'L' : picture.row(y)[x] == kRight ? 'R' : '?';
    rows << row;
  }
  return rows;
}

}  // namespace

TEST(StereoPairs, InterlaceTakesEvenRowsFromTheRightPicture) {
  struct Case {
    const char* name;
    QSize right;
    QStringList rows;  // the result, always the left picture's 3 x 5
  };
  const Case cases[] = {
      {"same size", {3, 5}, {"RRR", "LLL", "RRR", "LLL", "RRR"}},
      {"right one row high", {3, 1}, {"RRR", "LLL", "LLL", "LLL", "LLL"}},
      {"right narrower", {2, 5}, {"RRL", "LLL", "RRL", "LLL", "RRL"}},
      {"right shorter", {3, 2}, {"RRR", "LLL", "LLL", "LLL", "LLL"}},
      {"right larger is cut off", {9, 9}, {"RRR", "LLL", "RRR", "LLL", "RRR"}},
  };
  for (const Case& c : cases) {
    const Picture left = filled(3, 5, kLeft);
    const Picture result = StereoPairs::interlaceRows(left, filled(c.right.width(), c.right.height(), kRight));
    EXPECT_EQ(rowsOf(result), c.rows) << c.name;
    EXPECT_EQ(rowsOf(left), QStringList(5, "LLL")) << c.name << ": the left picture itself stays";
  }
  EXPECT_TRUE(StereoPairs::interlaceRows(Picture(), filled(3, 5, kRight)).isNull());
}

TEST(StereoPairs, InterlaceKeepsEachRowsOwnPixels) {
  const Picture left = TestSupport::makePicture(4, 4, [](int x, int y) { return qRgb(x, y, 1); });
  const Picture right = TestSupport::makePicture(4, 4, [](int x, int y) { return qRgb(x, y, 2); });
  const Picture result = StereoPairs::interlaceRows(left, right);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(result.row(y)[x], qRgb(x, y, y % 2 == 0 ? 2 : 1)) << x << "," << y;
}

TEST(StereoPairs, CentringOnADisplay) {
  struct Case {
    QSize area, picture;
    QPoint corner;
  };
  const Case cases[] = {
      {{1440, 900}, {1440, 900}, {0, 0}},        // fills the display
      {{1440, 900}, {400, 300}, {520, 300}},     // black around it
      {{1280, 1024}, {2000, 1100}, {-360, -38}}, // the middle shows
      {{100, 100}, {51, 49}, {24, 25}},          // half pixels go up and left
      {{100, 100}, {101, 103}, {-1, -2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StereoPairs::centredOffset(c.area, c.picture), c.corner) << c.picture.width() << "x" << c.picture.height();
}

TEST(StereoPairs, BatchFramesComeInNaturalNameOrderAndOnlyAsFiles) {
  QTemporaryDir folder;
  for (const char* name : {"frame10.bmp", "Frame2.pict", "frame1.jpg", "frame3.gif", "frame007.bmp", ".hidden.bmp", "notes"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(folder.path()).mkdir("frame4"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("frame5")).constData(), 0600), 0);
  QStringList names;
  for (const QString& path : StereoPairs::framesInNameOrder(folder.path())) names << QFileInfo(path).fileName();
  EXPECT_EQ(names, (QStringList{"frame1.jpg", "Frame2.pict", "frame3.gif", "frame007.bmp", "frame10.bmp", "notes"}));
}

TEST(StereoPairs, BatchResultsKeepContentAndNameInAgreement) {
  EXPECT_EQ(StereoPairs::batchResultPath("/f/a.pict"), "/f/a.pict");
  EXPECT_EQ(StereoPairs::batchResultPath("/f/a.JPG"), "/f/a.JPG");
  EXPECT_EQ(StereoPairs::batchResultPath("/f/a.bmp"), "/f/a.bmp");
  EXPECT_EQ(StereoPairs::batchResultPath("/f/a"), "/f/a");
  // No GIF writer: the result becomes a PICT beside it.
  EXPECT_EQ(StereoPairs::batchResultPath("/f/a.gif"), "/f/a.pic");
}
