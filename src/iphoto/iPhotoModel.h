#pragma once
// The iPhoto library as the import window shows it: the albums, each with
// the keys of its pictures in album order, and the pictures that carry a
// thumbnail path, each with its key and the paths of its picture file and
// thumbnail, as the album index gives them.
//
// Keys are not checked against the pictures when they are stored: an album
// may name keys that no picture has (they list nothing), and several
// pictures may share a key (each is listed). The pictures are looked up by
// key through an index, so listing an album costs the album's size, not the
// library's.

#include <QHash>
#include <QString>
#include <QVector>

struct ImageClass {
  qint32 Key = 0;
  QString ImagePath;  // the full picture file, as the index gives it
  QString ThumbPath;  // the thumbnail; its presence lets the picture in
};

struct AlbumClass {
  QString Name;
  QVector<qint32> PictureIndexes;  // picture keys, not positions in Pictures
};

class iPhotoClass {
public:
  QVector<AlbumClass> Albums;   // in index order; album i is row i of the album list
  QVector<ImageClass> Pictures; // in index order

  // Appends a picture and indexes it by its key.
  void addPicture(ImageClass picture);
  // The positions in Pictures of the pictures album `album` lists: for each
  // of its keys in album order, every picture with that key in model
  // order. Empty for an album index out of range.
  QVector<int> picturesOf(int album) const;

private:
  QHash<qint32, QVector<int>> byKey_;
};
