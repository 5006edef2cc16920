#include "platform/FFmpegLibrary.h"

#include <QLibrary>

namespace FFmpeg {

FileNames builtAgainst() {
  return {{QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR},
          {QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR},
          {QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR},
          {QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR}};
}

Library load(const FileNames& files) {
  Library library;
  const auto failed = [&library](const QLibrary& file) {
    library.error = QStringLiteral("FFmpeg's libraries could not be loaded: ") + file.errorString();
    return library;
  };
  // The whole soname: given a name and a version, QLibrary falls back to
  // the unversioned "lib<name>.so" (the development files' link), which may
  // be another major version, of another ABI. A QLibrary object may go:
  // what it loaded stays until the program ends.
  const auto soname = [](const FileName& file) {
    return QStringLiteral("lib%1.so.%2").arg(file.name).arg(file.major);
  };
  QLibrary avutil(soname(files.avutil));
  QLibrary swscale(soname(files.swscale));
  QLibrary avcodec(soname(files.avcodec));
  QLibrary avformat(soname(files.avformat));
  for (QLibrary* file : {&avutil, &swscale, &avcodec, &avformat}) {
    if (!file->load()) return failed(*file);
  }
#define VOX_FFMPEG_RESOLVE(file, function)                                               \
  library.function = reinterpret_cast<decltype(&::function)>(file.resolve(#function)); \
  if (!library.function) return failed(file);
  VOX_FFMPEG_FUNCTIONS(VOX_FFMPEG_RESOLVE)
#undef VOX_FFMPEG_RESOLVE
  return library;
}

const Library& library() {
  static const Library loaded = load(builtAgainst());
  return loaded;
}

}  // namespace FFmpeg
