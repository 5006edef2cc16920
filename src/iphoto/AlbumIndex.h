#pragma once
// Reading an iPhoto album index ("AlbumData.xml", an XML property list)
// into an iPhotoClass.
//
// The index is read as a stream, in one pass, without holding the file or
// a document tree in memory (PlistReader), so the time a load takes grows
// in step with the file, and so does its memory: a string is held once, as
// UTF-16, and only while it is kept, so the strings cost at most twice the
// file's bytes; an index made of nothing but the smallest picture entries
// costs about four times its size in records. A dict is walked as pairs of
// a key element and its value; the loader uses the top-level entries "List
// of Albums" (an array of album dicts with "AlbumName" and "KeyList") and
// "Master Image List" (a dict of picture key -> picture dict with
// "ImagePath" and "ThumbPath"), in either order, and passes over everything
// else.
//
// Outside input is checked here: the file's size is capped, a document
// type that declares entities is refused (nothing is fetched or expanded),
// and broken XML ends the load with a message. Empty elements (<array/>,
// <string/>, <key/>) read as empty. An album without a name is left out
// (its keys belong to no row); a picture without a "ThumbPath" entry is
// left out; a key that is not a whole number in the 32-bit range is passed
// over.

#include <QString>
#include <atomic>
#include <functional>

#include "iphoto/iPhotoModel.h"

class QIODevice;

namespace AlbumIndex {

// Larger files are not read. iPhoto keeps at most 250,000 pictures, whose
// index stays well below this; the memory a load may take follows from it.
inline constexpr qint64 kMaxIndexSize = qint64(512) << 20;

// Where iPhoto keeps the index: "iPhoto Library/AlbumData.xml" in the
// user's Pictures folder; empty when there is no Pictures folder.
QString defaultIndexPath();

struct Options {
  // Polled after every 64 KB of the index read; the load ends early once
  // it is true.
  const std::atomic<bool>* stop = nullptr;
  // Told the share of the file read so far, 0 to 100, when it grows.
  std::function<void(int percent)> progress;
};

// Reads the index at path into model (which keeps what was read before an
// error). Returns the reason of a failure, empty when the index was read
// through (or the load was stopped).
QString load(const QString& path, iPhotoClass& model, const Options& options = {});
// The same from an open device of size bytes (for the percent).
QString load(QIODevice& device, qint64 size, iPhotoClass& model, const Options& options = {});

}  // namespace AlbumIndex
