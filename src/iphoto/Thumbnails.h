#pragma once
// The import window's pictures: which paths from the album index may be
// opened, and the 128 x 128 thumbnails of the picture list, made on demand
// and remembered per row, failures included, so a row is decoded at most
// once while its album stays chosen.

#include <QString>
#include <QVector>

#include "platform/Picture.h"

namespace Thumbnails {

inline constexpr int kSide = 128;

// Empty when path may be opened: an absolute path of an existing regular
// file. Otherwise why not, for the user.
QString checkPath(const QString& path);

// The picture at path squeezed to kSide x kSide (the aspect ratio is not
// kept); null, with why set, when the path is refused or the file is no
// readable PICT, JPEG, GIF or BMP picture of an acceptable size.
Picture make(const QString& path, QString* why = nullptr);

}  // namespace Thumbnails

// One entry per row of the picture list.
class ThumbnailCache {
public:
  enum class State { NotTried, Made, Failed };
  struct Entry {
    State state = State::NotTried;
    Picture thumbnail;
    QString why;  // of a failure
  };

  void clear() { entries_.clear(); }
  void append() { entries_.append(Entry()); }
  int size() const { return int(entries_.size()); }
  // The row's entry, making its thumbnail first when it was never tried.
  const Entry& at(int row, const QString& path);
  // The row's entry as it stands (never decodes); null out of range.
  const Entry* peek(int row) const;

  // Tests: how many thumbnails were decoded.
  int decodes = 0;

private:
  QVector<Entry> entries_;
};
