#pragma once
// FFmpeg's libraries, loaded the first time a movie is made rather than when
// the program starts. With the codecs they need they are about a hundred
// libraries, and mapping them before main() cost every start some 40 ms:
// the second start that only hands its file over included.
//
// The program is built against one major version of each library (the
// headers' LIB*_VERSION_MAJOR) and loads exactly that one, by its soname,
// from the system's library path. The libraries stay loaded once loaded.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QString>

namespace FFmpeg {

// Every FFmpeg function the program calls, with the library it is in.
#define VOX_FFMPEG_FUNCTIONS(X)                       \
  X(avutil, av_strerror)                              \
  X(avutil, av_log_set_level)                         \
  X(avutil, av_opt_set)                               \
  X(avutil, av_frame_alloc)                           \
  X(avutil, av_frame_free)                            \
  X(avutil, av_frame_get_buffer)                      \
  X(avutil, av_frame_make_writable)                   \
  X(swscale, sws_getCachedContext)                    \
  X(swscale, sws_scale)                               \
  X(swscale, sws_freeContext)                         \
  X(avcodec, avcodec_find_encoder)                    \
  X(avcodec, avcodec_alloc_context3)                  \
  X(avcodec, avcodec_free_context)                    \
  X(avcodec, avcodec_open2)                           \
  X(avcodec, avcodec_parameters_from_context)         \
  X(avcodec, avcodec_send_frame)                      \
  X(avcodec, avcodec_receive_packet)                  \
  X(avcodec, av_packet_alloc)                         \
  X(avcodec, av_packet_free)                          \
  X(avcodec, av_packet_rescale_ts)                    \
  X(avformat, avformat_alloc_output_context2)         \
  X(avformat, avformat_new_stream)                    \
  X(avformat, avformat_free_context)                  \
  X(avformat, avformat_write_header)                  \
  X(avformat, av_interleaved_write_frame)             \
  X(avformat, av_write_trailer)                       \
  X(avformat, avio_open)                              \
  X(avformat, avio_closep)

struct Library {
#define VOX_FFMPEG_POINTER(library, function) decltype(&::function) function = nullptr;
  VOX_FFMPEG_FUNCTIONS(VOX_FFMPEG_POINTER)
#undef VOX_FFMPEG_POINTER
  // Empty when every library loaded and every function was found; else the
  // reason, for a message.
  QString error;
  bool loaded() const { return error.isEmpty(); }
};

// A library file as the system's loader finds it: "lib<name>.so.<major>".
struct FileName {
  QString name;
  int major = 0;
};
struct FileNames {
  FileName avutil, swscale, avcodec, avformat;
};
// The files of the versions the program was built against.
FileNames builtAgainst();

// Loads the files named and finds every function in them.
Library load(const FileNames& files);

// The program's libraries: loaded by the first call, from any thread.
const Library& library();

}  // namespace FFmpeg
