// The movie writer against an outside reader, FFmpeg's ffprobe and ffmpeg:
// a QuickTime movie of one video track, 15 frames a second, exactly the
// frames appended in their order, odd sizes padded with the last column and
// row, colours kept, other sizes scaled; nothing left behind by a failed
// start or a cancel, and nothing said on standard error when all is well.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <dlfcn.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

#include "platform/FFmpegLibrary.h"
#include "platform/MovieWriter.h"
#include "support/MovieProbe.h"
#include "support/TestSupport.h"

namespace {

// What H.264 or MPEG-4 at the writer's quality loses, as a mean difference
// per channel; distinct frames differ from each other by far more.
constexpr double kCodecLoss = 8;

// Frame `index`: green rising to the right, blue rising downwards, a red
// level of its own and a white square that moves from frame to frame, so
// that no two frames look alike and a crop shows as another gradient.
Picture distinctFrame(int index, int width, int height) {
  const int red = (40 + 67 * index) % 256;
  const int side = std::max(2, std::min(width, height) / 4);
  const QRect square(index * 5 % (width - side + 1), index * 3 % (height - side + 1), side, side);
  return TestSupport::makePicture(width, height, [=](int x, int y) {
    if (square.contains(x, y)) return qRgb(255, 255, 255);
    return qRgb(red, x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1));
  });
}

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
    SCOPED_TRACE(c.width);
    const QString path = dir.filePath(QString("flag %1.mov").arg(c.width));
    MovieWriter writer;
    ASSERT_TRUE(writer.open(path, c.width, c.height, 15)) << writer.errorString().toStdString();
    EXPECT_FALSE(QFile::exists(path)) << "the movie appears only when finished";
    std::vector<Picture> frames;
    for (int i = 0; i < c.frames; ++i) {
      frames.push_back(distinctFrame(i, c.width, c.height));
      ASSERT_TRUE(writer.appendFrame(frames.back()));
    }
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
    MovieProbe::expectFramesAreThoseWritten(path, c.padded, frames, kCodecLoss);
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

// A frame of another size (the window was resized) is scaled to the
// movie's, the whole of it: not cropped, not dropped for the last frame.
TEST(MovieWriter, FrameOfAnotherSizeIsScaledIn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("resized.mov");
  MovieWriter writer;
  ASSERT_TRUE(writer.open(path, 40, 30, 15));
  const Picture larger = distinctFrame(1, 81, 47), smaller = distinctFrame(2, 23, 17);
  ASSERT_TRUE(writer.appendFrame(distinctFrame(0, 40, 30)));
  ASSERT_TRUE(writer.appendFrame(larger));
  ASSERT_TRUE(writer.appendFrame(smaller));
  ASSERT_TRUE(writer.finish());
  const MovieProbe::Facts facts = MovieProbe::probe(path);
  EXPECT_EQ(QSize(facts.width, facts.height), QSize(40, 30));
  EXPECT_EQ(facts.frames, 3);
  auto scaled = [](const Picture& picture) {
    return Picture(picture.image().scaled(40, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  };
  MovieProbe::expectFramesAreThoseWritten(path, QSize(40, 30), {distinctFrame(0, 40, 30), scaled(larger), scaled(smaller)},
                                          kCodecLoss);
}

// The encoder's own chatter (its settings, its statistics) stays off
// standard error; the writer reports failures through errorString().
TEST(MovieWriter, SaysNothingOnStandardErrorWhenAllIsWell) {
  QTemporaryDir dir;
  QTemporaryFile captured;
  ASSERT_TRUE(captured.open());
  fflush(stderr);
  const int savedError = dup(STDERR_FILENO);
  ASSERT_GE(savedError, 0);
  dup2(captured.handle(), STDERR_FILENO);
  bool written = false;
  {
    MovieWriter writer;
    written = writer.open(dir.filePath("quiet.mov"), 33, 21, 15);
    for (int i = 0; written && i < 3; ++i) written = writer.appendFrame(distinctFrame(i, 33, 21));
    written = written && writer.finish();
  }
  fflush(stderr);
  dup2(savedError, STDERR_FILENO);
  close(savedError);
  EXPECT_TRUE(written);
  captured.seek(0);
  EXPECT_EQ(captured.readAll(), QByteArray());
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
  EXPECT_FALSE(writer.appendFrame(distinctFrame(0, 50, 40)));
  EXPECT_FALSE(writer.open(dir.filePath("zero.mov"), 0, 40, 15));

  const QString path = dir.filePath("cancelled.mov");
  ASSERT_TRUE(writer.open(path, 50, 40, 15));
  ASSERT_TRUE(writer.appendFrame(distinctFrame(0, 50, 40)));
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

// FFmpeg's libraries are loaded when a movie is first made: the version the
// program was built against, or a message that names what is missing.
TEST(FFmpegLibrary, LoadsTheVersionBuiltAgainstOrSaysWhatIsMissing) {
  const FFmpeg::Library built = FFmpeg::load(FFmpeg::builtAgainst());
  EXPECT_TRUE(built.loaded()) << built.error.toStdString();
  EXPECT_NE(built.avcodec_find_encoder, nullptr);
  EXPECT_NE(built.sws_scale, nullptr);
  EXPECT_NE(built.avio_closep, nullptr);

  FFmpeg::FileNames missing = FFmpeg::builtAgainst();
  missing.avcodec.major = 999;
  const FFmpeg::Library none = FFmpeg::load(missing);
  EXPECT_FALSE(none.loaded());
  EXPECT_TRUE(none.error.startsWith("FFmpeg's libraries could not be loaded: ")) << none.error.toStdString();
  EXPECT_TRUE(none.error.contains("libavcodec.so.999")) << none.error.toStdString();
}

// Each library is the one its own header describes, under its own name:
// the versions come from the headers' macros, and each file loaded answers
// for itself (its own version function, defined in that file). libavcodec
// and libavformat share a major version here, so only the names, paired
// with their versions, tell them apart.
TEST(FFmpegLibrary, EachLibraryIsTheVersionOfItsOwnHeader) {
  struct Expected {
    const char* name;
    int major;
    const char* versionFunction;
  };
  const Expected expected[] = {{"avutil", LIBAVUTIL_VERSION_MAJOR, "avutil_version"},
                               {"swscale", LIBSWSCALE_VERSION_MAJOR, "swscale_version"},
                               {"avcodec", LIBAVCODEC_VERSION_MAJOR, "avcodec_version"},
                               {"avformat", LIBAVFORMAT_VERSION_MAJOR, "avformat_version"}};
  const FFmpeg::FileNames built = FFmpeg::builtAgainst();
  const FFmpeg::FileName* named[] = {&built.avutil, &built.swscale, &built.avcodec, &built.avformat};
  const FFmpeg::Library& library = FFmpeg::library();
  ASSERT_TRUE(library.loaded()) << library.error.toStdString();
  for (int index = 0; index < 4; ++index) {
    const Expected& each = expected[index];
    SCOPED_TRACE(each.name);
    EXPECT_EQ(named[index]->name.toStdString(), each.name);
    EXPECT_EQ(named[index]->major, each.major);
    const std::string soname = std::string("lib") + each.name + ".so." + std::to_string(each.major);
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << soname << " was not loaded";
    const auto version = reinterpret_cast<unsigned (*)()>(dlsym(handle, each.versionFunction));
    ASSERT_NE(version, nullptr);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(version), &where), 0);
    const std::string file = where.dli_fname;
    EXPECT_EQ(file.substr(file.rfind('/') + 1), soname);
    EXPECT_EQ(int(version() >> 16), each.major);
    dlclose(handle);
  }
}
