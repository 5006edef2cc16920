#pragma once
// MovieWriter: a QuickTime movie (.mov) of one video track, written with
// FFmpeg's libraries. The track is H.264 where that encoder is present, else
// MPEG-4 part 2, which the container holds as well; frames are the
// program's 32-bit pictures, converted to YUV 4:2:0. That format needs even
// sides, so an odd width or height is padded by one column or row that
// repeats the last one. Every appended frame lasts exactly one frame period.
//
// The movie is written through SaveFile: into a temporary file beside the
// target, which finish() completes (trailer, close) and renames over the
// target. Until then the target is untouched; a writer destroyed or
// cancelled before finish() leaves no file behind.

#include <QSize>
#include <QString>
#include <memory>

#include "platform/Picture.h"

class MovieWriter {
public:
  MovieWriter();
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // A video encoder the movie can use is present.
  static bool encoderAvailable();

  // Starts a movie of width x height pixels (before padding) at
  // framesPerSecond. False, with errorString(), when the file or the track
  // cannot be made; nothing is left on disk then.
  bool open(const QString& path, int width, int height, int framesPerSecond);
  bool isOpen() const;
  // Appends one frame. A picture of another size is scaled to the movie's.
  // False, with errorString(), when it cannot be encoded or written; the
  // frames before it can still be finished.
  bool appendFrame(const Picture& frame);
  // Completes the movie (the encoder's last frames, the trailer) and puts
  // it in place. False, with errorString(), when that fails; the target
  // then keeps what it held before. A movie without frames is dropped (the
  // container holds no empty track): true, and no file is written.
  bool finish();
  // Drops the movie; nothing is left on disk.
  void cancel();

  int frameCount() const;
  // The track's size after padding.
  QSize frameSize() const;
  // The encoder's name ("libx264", "mpeg4").
  QString codecName() const;
  QString errorString() const;
  // The last open() made the file but not its video track.
  bool trackFailed() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
