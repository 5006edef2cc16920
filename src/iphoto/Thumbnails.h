#pragma once
// The import window's pictures: which paths from the album index may be
// opened, and the 128 x 128 thumbnails of the picture list, made on demand
// on workers and remembered per row, failures included, so a row is decoded
// at most once while its album stays chosen.

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/Picture.h"

namespace Thumbnails {

inline constexpr int kSide = 128;

// Empty when path may be opened: an absolute path of an existing regular
// file. Otherwise why not, for the user.
QString checkPath(const QString& path);

// The picture at path squeezed to kSide x kSide (the aspect ratio is not
// kept); null, with why set, when the path is refused or the file is no
// readable PICT, JPEG, GIF or BMP picture of a size File > Open accepts
// (PictureFiles::sizeCanBeOpened, checked before anything is decoded).
Picture make(const QString& path, QString* why = nullptr);

}  // namespace Thumbnails

// One entry per row of the picture list. The first time a row is asked for,
// its thumbnail is made on a worker and the row reads Pending until the
// result comes home, on the application's thread, as Made or Failed for
// good. A result for rows since cleared, or for a cache since destroyed, is
// dropped, and neither waits for a worker. At most kWorkers thumbnails are
// made at a time (each may hold a picture of Open's largest size while it
// decodes); rows asked for meanwhile wait their turn in the order asked.
class ThumbnailCache {
public:
  enum class State { NotTried, Pending, Made, Failed };
  struct Entry {
    State state = State::NotTried;
    Picture thumbnail;
    QString why;  // of a failure
  };
  static constexpr int kWorkers = 2;

  // ready(row) is called once row's thumbnail has been made or has failed.
  explicit ThumbnailCache(std::function<void(int row)> ready = {});
  ~ThumbnailCache();
  ThumbnailCache(const ThumbnailCache&) = delete;
  ThumbnailCache& operator=(const ThumbnailCache&) = delete;

  void clear();
  void append();
  int size() const;
  // The row's entry, asking a worker for its thumbnail when it was never
  // tried (the entry is then Pending).
  const Entry& at(int row, const QString& path);
  // The row's entry as it stands (never asks); null out of range.
  const Entry* peek(int row) const;

  // Tests: how many thumbnails were asked of the workers, and how many are
  // on a worker now (counted until their result has come home).
  int decodes = 0;
  int making() const;
  // Tests: when set, each worker calls this on its own thread as it begins,
  // with the number in the making at that moment (its own included).
  static inline std::function<void(int making)> workerStarts;

private:
  struct Rows;  // shared with the results on their way home
  std::shared_ptr<Rows> rows_;
};
