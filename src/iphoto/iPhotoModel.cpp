/*
 * Files each picture's position under its key, so picturesOf finds only pictures that came in
 * through addPicture.
 */
#include "iphoto/iPhotoModel.h"

void iPhotoClass::addPicture(ImageClass picture) {
  // Must precede the append: the size is still the new picture's position.
  byKey_[picture.Key].append(int(Pictures.size()));
  Pictures.append(std::move(picture));
}

QVector<int> iPhotoClass::picturesOf(int album) const {
  QVector<int> rows;
  if (album < 0 || album >= Albums.size()) return rows;
  const AlbumClass& chosen = Albums[album];
  rows.reserve(chosen.PictureIndexes.size());
  for (qint32 key : chosen.PictureIndexes) {
    const auto found = byKey_.constFind(key);
    if (found != byKey_.constEnd()) rows += *found;
  }
  return rows;
}
