#pragma once
// What an outside reader, FFmpeg's ffprobe and ffmpeg (installed by
// scripts/install-deps), makes of a movie file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QList>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Picture.h"

namespace MovieProbe {

struct Facts {
  bool readable = false;
  QString formatName;      // "mov,mp4,m4a,3gp,3g2,mj2" for QuickTime
  int videoStreams = 0;
  QString codec;
  int width = 0, height = 0;
  QString frameRate;       // "15/1"
  int frames = -1;         // frames decoded
  QString error;
};

inline Facts probe(const QString& path) {
  Facts facts;
  QProcess process;
  process.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                            "format=format_name:stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames",
                            "-of", "json", path});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    facts.error = QString::fromLocal8Bit(process.readAllStandardError());
    return facts;
  }
  const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  facts.readable = true;
  facts.formatName = root["format"].toObject()["format_name"].toString();
  for (const QJsonValue& value : root["streams"].toArray()) {
    const QJsonObject stream = value.toObject();
    if (stream["codec_type"].toString() != "video") continue;
    if (++facts.videoStreams > 1) continue;
    facts.codec = stream["codec_name"].toString();
    facts.width = stream["width"].toInt();
    facts.height = stream["height"].toInt();
    facts.frameRate = stream["r_frame_rate"].toString();
    facts.frames = stream["nb_read_frames"].toString("-1").toInt();
  }
  facts.error = QString::fromLocal8Bit(process.readAllStandardError());
  return facts;
}

// The movie's frame `index` decoded by ffmpeg as 8-bit RGB, row by row.
inline QByteArray decodedFrame(const QString& path, int index) {
  QProcess process;
  process.start("ffmpeg", {"-v", "error", "-i", path, "-vf", QString("select=eq(n\\,%1)").arg(index), "-frames:v",
                           "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return QByteArray();
  return process.readAllStandardOutput();
}

// Every frame of the movie decoded by ffmpeg, in display order, each
// `size` pixels (the track's size, padding included). Empty when ffmpeg
// cannot read the movie or its output is not whole frames of that size.
inline QList<QImage> decodedFrames(const QString& path, QSize size) {
  QProcess process;
  process.start("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  const QByteArray bytes = process.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
  if (frameBytes <= 0 || bytes.size() % frameBytes != 0) return {};
  QList<QImage> frames;
  for (qsizetype offset = 0; offset < bytes.size(); offset += frameBytes)
    frames << QImage(reinterpret_cast<const uchar*>(bytes.constData() + offset), size.width(), size.height(),
                     size.width() * 3, QImage::Format_RGB888)
                  .copy();
  return frames;
}

// The mean difference per colour channel (0..255) between a decoded frame
// and the picture that was written, over `area` of the decoded frame. The
// padding beyond the picture's right and bottom edges is expected to repeat
// its last column and row.
inline double meanDifference(const QImage& decoded, const Picture& written, QRect area) {
  area &= decoded.rect();
  if (area.isEmpty() || written.isNull()) return 255;
  double sum = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* source = written.row(std::min(y, written.Height() - 1));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb expected = source[std::min(x, written.Width() - 1)];
      const QRgb got = decoded.pixel(x, y);
      sum += std::abs(qRed(got) - qRed(expected)) + std::abs(qGreen(got) - qGreen(expected)) +
             std::abs(qBlue(got) - qBlue(expected));
    }
  }
  return sum / (3.0 * area.width() * area.height());
}

// The movie holds exactly the pictures written, in order: each decoded
// frame is within `tolerance` (the codec's loss) of the picture written in
// its place and nearer to it than to any other picture written (no frame
// repeated, dropped or moved), and its padding repeats that picture's last
// column and row. The pictures must differ from each other.
inline void expectFramesAreThoseWritten(const QString& path, QSize trackSize, const std::vector<Picture>& written,
                                        double tolerance) {
  const QList<QImage> decoded = decodedFrames(path, trackSize);
  ASSERT_EQ(decoded.size(), qsizetype(written.size()));
  for (size_t i = 0; i < written.size(); ++i) {
    const QRect picture(QPoint(), written[i].size());
    const QImage& frame = decoded[qsizetype(i)];
    const double own = meanDifference(frame, written[i], picture);
    EXPECT_LT(own, tolerance) << "frame " << i;
    for (size_t j = 0; j < written.size(); ++j) {
      if (j != i) {
        EXPECT_LT(own, meanDifference(frame, written[j], picture)) << "frame " << i << " looks like picture " << j;
      }
    }
    if (trackSize.width() > picture.width()) {
      EXPECT_LT(meanDifference(frame, written[i], QRect(picture.width(), 0, trackSize.width() - picture.width(),
                                                        trackSize.height())),
                tolerance)
          << "right padding of frame " << i;
    }
    if (trackSize.height() > picture.height()) {
      EXPECT_LT(meanDifference(frame, written[i], QRect(0, picture.height(), trackSize.width(),
                                                        trackSize.height() - picture.height())),
                tolerance)
          << "bottom padding of frame " << i;
    }
  }
}

}  // namespace MovieProbe
