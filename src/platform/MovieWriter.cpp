/*
 * Encodes a sequence of pictures into a QuickTime movie through FFmpeg, all state being kept in
 * one Impl. open() builds the muxer, encoder, reusable frame and packet, and writes the container
 * header. appendFrame() then sizes and pads a picture, converts it to YUV and passes it to
 * Impl::encode(), which moves finished packets on to the muxer. finish() drains the encoder
 * through the same encode(), writes the trailer, closes the file and only then commits it. A
 * failed open() and cancel() both free the FFmpeg objects before they drop the temporary file.
 */
#include "platform/MovieWriter.h"

#include <QFile>
#include <QImage>
#include <algorithm>

#include "platform/FFmpegLibrary.h"
#include "platform/SaveFile.h"

namespace {

const FFmpeg::Library& ffmpeg() { return FFmpeg::library(); }

QString ffmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg().av_strerror(code, text, sizeof text);
  return QString::fromLocal8Bit(text);
}

// H.264 first; MPEG-4 part 2 is built into every libavcodec.
const AVCodec* findEncoder() {
  if (const AVCodec* codec = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_H264)) return codec;
  return ffmpeg().avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

}  // namespace

struct MovieWriter::Impl {
  std::unique_ptr<SaveFile> file;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int width = 0, height = 0;  // the pictures' size, before padding
  // Counts the frames encoded and doubles as the next frame's timestamp. release() leaves it
  // alone, so the count can still be read after finish().
  int frames = 0;
  bool open = false;
  bool trackFailed = false;
  QString error;

  // Runs before the members are destroyed, so FFmpeg has closed its handle on the temporary file
  // before the SaveFile goes.
  ~Impl() { release(); }

  // Frees whatever subset exists, so it serves a half-built open() as well as a complete movie.
  // Pointers end up null, which makes a second call harmless.
  void release() {
    // Nothing was made unless FFmpeg's libraries were loaded: a writer that
    // never opened a movie does not load them to release it.
    if (scaler || packet || frame || codec || format) {
      const FFmpeg::Library& av = ffmpeg();
      av.sws_freeContext(scaler);
      scaler = nullptr;
      av.av_packet_free(&packet);
      av.av_frame_free(&frame);
      av.avcodec_free_context(&codec);
      if (format) {
        // Freeing the format context does not close its I/O context, so that goes first. After
        // finish() has closed it, pb is already null.
        if (format->pb) av.avio_closep(&format->pb);
        av.avformat_free_context(format);
        format = nullptr;
      }
    }
    // The stream belongs to the format context and was freed with it.
    stream = nullptr;
    open = false;
  }

  bool fail(const QString& what) {
    error = what;
    return false;
  }

  // Sends a frame (null: the end) and writes every packet the encoder has
  // ready, each lasting one frame period.
  bool encode(AVFrame* input) {
    int result = ffmpeg().avcodec_send_frame(codec, input);
    if (result < 0) return fail("The movie frame could not be encoded: " + ffmpegError(result));
    // Emptying the encoder after each frame leaves it ready to accept the next one. EAGAIN means
    // it wants more input, EOF that the drain started by a null frame is complete.
    for (;;) {
      result = ffmpeg().avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return fail("The movie frame could not be encoded: " + ffmpegError(result));
      // One unit of the codec's time base, so it must be set before the rescaling below.
      packet->duration = 1;
      // The muxer may replace the stream's time base when it writes the header. At 25 frames per
      // second and a stream base of 1/12800, timestamp 3 becomes 3 * 512 = 1536.
      ffmpeg().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, ready for the next receive.
      result = ffmpeg().av_interleaved_write_frame(format, packet);
      if (result < 0) return fail("The movie could not be written: " + ffmpegError(result));
    }
  }

  // The picture as the track takes it: scaled to the movie's picture size,
  // then padded to even sides by repeating its last column and row. The
  // padding is made here, in RGB, because 4:2:0 shares one colour sample
  // between two columns: padding the planes after conversion would leave
  // the last real column's colour to whatever the converter put there.
  QImage trackPicture(const Picture& picture) const {
    QImage image = picture.image();
    if (image.size() != QSize(width, height))
      image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    // True when both sides are even, as the codec's size is then the movie's size.
    if (image.size() == QSize(codec->width, codec->height)) return image;
    QImage padded(codec->width, codec->height, QImage::Format_RGB32);
    if (padded.isNull()) return padded;
    for (int y = 0; y < padded.height(); ++y) {
      // With height 5 padded to 6, y = 5 reads row 4 again.
      const auto* source = reinterpret_cast<const quint32*>(image.constScanLine(std::min(y, height - 1)));
      auto* row = reinterpret_cast<quint32*>(padded.scanLine(y));
      std::copy(source, source + width, row);
      std::fill(row + width, row + padded.width(), source[width - 1]);
    }
    return padded;
  }
};

MovieWriter::MovieWriter() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
MovieWriter::~MovieWriter() = default;

bool MovieWriter::encoderAvailable() { return ffmpeg().loaded() && findEncoder() != nullptr; }

bool MovieWriter::isOpen() const { return impl_->open; }
int MovieWriter::frameCount() const { return impl_->frames; }
// The codec exists only while a movie is being written, so the size is empty after finish() or
// cancel().
QSize MovieWriter::frameSize() const {
  return impl_->codec ? QSize(impl_->codec->width, impl_->codec->height) : QSize();
}
QString MovieWriter::codecName() const {
  return impl_->codec && impl_->codec->codec ? QString::fromLatin1(impl_->codec->codec->name) : QString();
}
QString MovieWriter::errorString() const { return impl_->error; }
bool MovieWriter::trackFailed() const { return impl_->trackFailed; }

bool MovieWriter::open(const QString& path, int width, int height, int framesPerSecond) {
  // A movie still in progress is dropped, not finished.
  cancel();
  Impl& m = *impl_;
  m.error.clear();
  m.frames = 0;
  m.trackFailed = false;
  if (width < 1 || height < 1 || framesPerSecond < 1 || !Picture::sizeIsAcceptable(width, height))
    return m.fail("The movie's frame size is not usable.");
  if (!ffmpeg().loaded()) return m.fail(ffmpeg().error);
  const AVCodec* encoder = findEncoder();
  if (!encoder) return m.fail("No movie encoder is available.");
  // The encoders log their settings and statistics at the informational
  // level on standard error; only their errors are worth showing there.
  ffmpeg().av_log_set_level(AV_LOG_ERROR);

  m.file = std::make_unique<SaveFile>(path);
  if (!m.file->open()) {
    const QString reason = m.file->errorString();
    m.file.reset();
    return m.fail(reason);
  }
  const QByteArray temporary = QFile::encodeName(m.file->temporaryPath());

  // Releases first, so that the file is closed before SaveFile cancels it.
  auto failOpen = [&](const QString& why) {
    m.release();
    if (m.file) m.file->cancel();
    m.file.reset();
    return m.fail(why);
  };

  // The container is named outright, so it does not depend on the temporary file's extension.
  int result = ffmpeg().avformat_alloc_output_context2(&m.format, nullptr, "mov", temporary.constData());
  if (result < 0 || !m.format) return failOpen("The movie could not be made: " + ffmpegError(result));
  m.stream = ffmpeg().avformat_new_stream(m.format, nullptr);
  m.codec = ffmpeg().avcodec_alloc_context3(encoder);
  m.frame = ffmpeg().av_frame_alloc();
  m.packet = ffmpeg().av_packet_alloc();
  if (!m.stream || !m.codec || !m.frame || !m.packet) return failOpen("Not enough memory for the movie.");

  m.width = width;
  m.height = height;
  // Rounds up to even: 5 gives 6 & ~1 = 6, and 6 gives 7 & ~1 = 6.
  m.codec->width = (width + 1) & ~1;
  m.codec->height = (height + 1) & ~1;
  m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  m.codec->time_base = AVRational{1, framesPerSecond};
  m.codec->framerate = AVRational{framesPerSecond, 1};
  m.codec->gop_size = framesPerSecond * 2;
  // One thread: the frames come from the event loop one at a time, and the
  // encoder must not hold more of them back than the codec needs.
  m.codec->thread_count = 1;
  if (encoder->id == AV_CODEC_ID_H264) {
    ffmpeg().av_opt_set(m.codec->priv_data, "preset", "veryfast", 0);
    ffmpeg().av_opt_set(m.codec->priv_data, "tune", "zerolatency", 0);
    ffmpeg().av_opt_set(m.codec->priv_data, "crf", "20", 0);
  } else {
    // A quarter of a bit per pixel: 640 x 480 at 30 frames per second gives 2,304,000 bits per
    // second. The product is taken in 64 bits so that large sizes do not overflow an int.
    m.codec->bit_rate = qint64(m.codec->width) * m.codec->height * framesPerSecond / 4;
    m.codec->max_b_frames = 0;
  }
  // Such a container stores the codec's headers once, outside the packets. The encoder must know
  // this before it is opened.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  result = ffmpeg().avcodec_open2(m.codec, encoder, nullptr);
  m.trackFailed = result < 0;
  if (result < 0) return failOpen("The movie's video track could not be made: " + ffmpegError(result));
  // Copied after opening, because the encoder produces its global headers there.
  result = ffmpeg().avcodec_parameters_from_context(m.stream->codecpar, m.codec);
  if (result < 0) return failOpen("The movie's video track could not be made: " + ffmpegError(result));
  m.stream->time_base = m.codec->time_base;
  m.stream->avg_frame_rate = m.codec->framerate;

  m.frame->format = m.codec->pix_fmt;
  m.frame->width = m.codec->width;
  m.frame->height = m.codec->height;
  // Allocates from the format and size just set, so those must come first.
  result = ffmpeg().av_frame_get_buffer(m.frame, 0);
  if (result < 0) return failOpen("Not enough memory for the movie.");

  result = ffmpeg().avio_open(&m.format->pb, temporary.constData(), AVIO_FLAG_WRITE);
  if (result < 0) return failOpen("The movie file could not be written: " + ffmpegError(result));
  result = ffmpeg().avformat_write_header(m.format, nullptr);
  if (result < 0) return failOpen("The movie file could not be written: " + ffmpegError(result));
  // Set last, so appendFrame() and finish() refuse to run without a written header.
  m.open = true;
  return true;
}

bool MovieWriter::appendFrame(const Picture& picture) {
  Impl& m = *impl_;
  if (!m.open) return m.fail("No movie is being written.");
  if (picture.isNull()) return m.fail("The movie frame is empty.");
  const QImage image = m.trackPicture(picture);
  if (image.isNull()) return m.fail("Not enough memory for the movie.");
  // Every image arrives in the codec's size, so the same context is reused from frame to frame.
  m.scaler = ffmpeg().sws_getCachedContext(m.scaler, image.width(), image.height(), AV_PIX_FMT_BGRA, m.frame->width,
                                  m.frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m.scaler) return m.fail("The movie frame could not be converted.");
  // The encoder may still hold a reference to the previous frame's buffer; in that case the frame
  // gets a buffer of its own before it is overwritten.
  int result = ffmpeg().av_frame_make_writable(m.frame);
  if (result < 0) return m.fail("Not enough memory for the movie.");
  const uint8_t* source[1] = {image.constBits()};
  const int sourceStride[1] = {int(image.bytesPerLine())};
  ffmpeg().sws_scale(m.scaler, source, sourceStride, 0, image.height(), m.frame->data, m.frame->linesize);
  // The time base is one frame period, so the frame's index is its timestamp.
  m.frame->pts = m.frames;
  if (!m.encode(m.frame)) return false;
  ++m.frames;
  return true;
}

bool MovieWriter::finish() {
  Impl& m = *impl_;
  if (!m.open) return m.fail("No movie is being written.");
  if (m.frames == 0) {
    // A QuickTime file cannot hold a video track without samples: there is
    // no movie to keep.
    cancel();
    return true;
  }
  // Trailer and close are attempted even if draining fails. Testing written before each fail()
  // keeps the first error message.
  bool written = m.encode(nullptr);
  const int trailer = ffmpeg().av_write_trailer(m.format);
  if (written && trailer < 0) written = m.fail("The movie could not be completed: " + ffmpegError(trailer));
  // Closed here and not left to release(), because buffered data may fail to reach the disk only
  // now, and that must prevent the commit.
  const int closed = ffmpeg().avio_closep(&m.format->pb);
  if (written && closed < 0) written = m.fail("The movie could not be completed: " + ffmpegError(closed));
  m.release();
  if (written && !m.file->commit()) written = m.fail(m.file->errorString());
  if (!written) m.file->cancel();
  m.file.reset();
  return written;
}

// Has no effect on files when no movie is open, and leaves the last error and the frame count
// readable.
void MovieWriter::cancel() {
  Impl& m = *impl_;
  m.release();
  if (m.file) m.file->cancel();
  m.file.reset();
}
