// The movie writer against an outside reader, FFmpeg's ffprobe: a QuickTime
// movie of one video track, 15 frames a second, exactly the frames
// appended, odd sizes padded, colours kept; nothing left behind by a
// failed start or a cancel.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/MovieWriter.h"
#include "support/MovieProbe.h"
#include "support/TestSupport.h"

namespace {

// Left half red, right half blue, a grey bar 8 rows high moving down frame
// by frame.
Picture frameNumber(int index, int width, int height) {
  return TestSupport::makePicture(width, height, [=](int x, int y) {
    if (y / 8 == index % std::max(1, height / 8)) return qRgb(128, 128, 128);
    return x < width / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220);
  });
}

}  // namespace

TEST(MovieWriter, WritesAQuickTimeMovieOfExactlyTheFramesAppended) {
  ASSERT_TRUE(MovieWriter::encoderAvailable());
  QTemporaryDir dir;
  struct Case {
    int width, height, frames;
    QSize padded;
  };
  int written = 0;
  for (const Case& c : {Case{64, 48, 7, {64, 48}}, Case{33, 21, 16, {34, 22}}}) {
    const QString path = dir.filePath(QString("flag %1.mov").arg(c.width));
    MovieWriter writer;
    ASSERT_TRUE(writer.open(path, c.width, c.height, 15)) << writer.errorString().toStdString();
    EXPECT_FALSE(QFile::exists(path)) << "the movie appears only when finished";
    for (int i = 0; i < c.frames; ++i) ASSERT_TRUE(writer.appendFrame(frameNumber(i, c.width, c.height)));
    EXPECT_EQ(writer.frameCount(), c.frames);
    EXPECT_EQ(writer.frameSize(), c.padded);
    const QString codec = writer.codecName();
    ASSERT_TRUE(writer.finish()) << writer.errorString().toStdString();
    ++written;

    const MovieProbe::Facts facts = MovieProbe::probe(path);
    ASSERT_TRUE(facts.readable) << facts.error.toStdString();
    EXPECT_TRUE(facts.formatName.startsWith("mov")) << facts.formatName.toStdString();
    EXPECT_EQ(facts.videoStreams, 1);
    EXPECT_EQ(facts.codec, codec == "libx264" ? "h264" : "mpeg4");
    EXPECT_EQ(QSize(facts.width, facts.height), c.padded);
    EXPECT_EQ(facts.frameRate, "15/1");
    EXPECT_EQ(facts.frames, c.frames);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), written) << "no temporary file left";
  }
}

// The 32-bit picture's channels land in the right places: red stays red,
// blue stays blue (a swap of byte order would exchange them).
TEST(MovieWriter, FramesKeepTheirColours) {
  QTemporaryDir dir;
  const QString path = dir.filePath("colours.mov");
  MovieWriter writer;
  ASSERT_TRUE(writer.open(path, 64, 48, 15));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.appendFrame(frameNumber(2, 64, 48)));
  ASSERT_TRUE(writer.finish());
  const QByteArray rgb = MovieProbe::decodedFrame(path, 2);
  ASSERT_EQ(rgb.size(), 64 * 48 * 3);
  auto pixel = [&](int x, int y) {
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (y * 64 + x) * 3;
    return qRgb(p[0], p[1], p[2]);
  };
  for (const auto& [point, expected] : {std::pair{QPoint(10, 40), qRgb(220, 20, 20)}, std::pair{QPoint(50, 40), qRgb(20, 20, 220)},
                                        std::pair{QPoint(12, 20), qRgb(128, 128, 128)}}) {
    const QRgb got = pixel(point.x(), point.y());
    EXPECT_NEAR(qRed(got), qRed(expected), 12) << point.x() << "," << point.y();
    EXPECT_NEAR(qGreen(got), qGreen(expected), 12);
    EXPECT_NEAR(qBlue(got), qBlue(expected), 12);
  }
}

// A frame of another size (the window was resized) is scaled to the movie's.
TEST(MovieWriter, FrameOfAnotherSizeIsScaledIn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("resized.mov");
  MovieWriter writer;
  ASSERT_TRUE(writer.open(path, 40, 30, 15));
  ASSERT_TRUE(writer.appendFrame(frameNumber(0, 40, 30)));
  ASSERT_TRUE(writer.appendFrame(frameNumber(0, 81, 17)));
  ASSERT_TRUE(writer.finish());
  const MovieProbe::Facts facts = MovieProbe::probe(path);
  EXPECT_EQ(QSize(facts.width, facts.height), QSize(40, 30));
  EXPECT_EQ(facts.frames, 2);
}

// Stopped before any frame: a QuickTime file cannot hold a video track
// without samples, so no movie is written and the old file stays.
TEST(MovieWriter, MovieWithoutFramesLeavesNoFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.mov");
  MovieWriter writer;
  ASSERT_TRUE(writer.open(path, 50, 40, 15));
  EXPECT_TRUE(writer.finish()) << writer.errorString().toStdString();
  EXPECT_FALSE(writer.isOpen());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MovieWriter, FailedStartOrCancelLeavesNoFile) {
  QTemporaryDir dir;
  MovieWriter writer;
  EXPECT_FALSE(writer.open(dir.filePath("missing folder/flag.mov"), 50, 40, 15));
  EXPECT_FALSE(writer.errorString().isEmpty());
  EXPECT_FALSE(writer.isOpen());
  EXPECT_FALSE(writer.appendFrame(frameNumber(0, 50, 40)));
  EXPECT_FALSE(writer.open(dir.filePath("zero.mov"), 0, 40, 15));

  const QString path = dir.filePath("cancelled.mov");
  ASSERT_TRUE(writer.open(path, 50, 40, 15));
  ASSERT_TRUE(writer.appendFrame(frameNumber(0, 50, 40)));
  writer.cancel();
  {
    MovieWriter dropped;
    ASSERT_TRUE(dropped.open(dir.filePath("dropped.mov"), 50, 40, 15));
  }
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

  // A movie over an existing file replaces it only when finished.
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  ASSERT_TRUE(writer.open(path, 50, 40, 15));
  writer.cancel();
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old");
}
