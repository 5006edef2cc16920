#pragma once
// The application's resource file: the pictures, text templates and cursors
// that ship inside the program, each addressed by its kind and a whole
// number. Only the accessors of app/Resources.h read it.
//
// A resource file is a folder (the built-in one is ":/voxtrope", compiled in
// from resources/voxtrope.qrc) holding
//   picture/<id>  a PNG picture,
//   text/<id>     a text, handed out byte for byte (one character a byte),
//   cursor/<id>   a PNG cursor whose hot spot is its centre pixel.

#include <QCursor>
#include <QString>
#include <optional>
#include <stdexcept>

#include "platform/Picture.h"

// Raised when the application's resource file (or, for a cursor, the
// application object) cannot be had: the program's nil-object error.
class ResourceFileMissing : public std::runtime_error {
public:
  explicit ResourceFileMissing(const char* what = "Nil Object Exception: the application's resource file is missing")
      : std::runtime_error(what) {}
};

class ResourceFile {
public:
  explicit ResourceFile(QString folder);
  virtual ~ResourceFile() = default;

  // Null when there is no such picture (or it cannot be decoded).
  virtual PictureRef readPicture(int id) const;
  // The empty string when there is no such text.
  virtual QString readText(int id) const;
  // Nothing when there is no such cursor.
  virtual std::optional<QCursor> readCursor(int id) const;

  const QString& folder() const { return folder_; }

  // The application's resource file, or null when it cannot be had.
  static ResourceFile* application();
  // Changes whenever a stand-in begins or ends: what was read from the
  // resource file under one generation is not to be kept into another.
  static int generation();

private:
  QString folder_;
};

// While one of these lives, application() returns `standIn` (null standing
// for "no resource file"); what the accessors kept from it is dropped when
// it ends. For tests.
class ResourceFileStandIn {
public:
  explicit ResourceFileStandIn(ResourceFile* standIn);
  ~ResourceFileStandIn();
  ResourceFileStandIn(const ResourceFileStandIn&) = delete;
  ResourceFileStandIn& operator=(const ResourceFileStandIn&) = delete;
};
