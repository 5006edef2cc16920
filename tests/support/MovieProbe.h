#pragma once
// What an outside reader, FFmpeg's ffprobe and ffmpeg (installed by
// scripts/install-deps), makes of a movie file.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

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

}  // namespace MovieProbe
