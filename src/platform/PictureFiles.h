#pragma once
// PictureFiles: the picture file layer the rest of the program uses.
//
// Open reads PICT (our own codec, formats/PictCodec.h), PNG, JPEG, WebP, TIFF,
// HEIF (HEIC, AVIF) and JPEG XL with their own libraries (formats/Readers.h),
// and through Qt's readers GIF, BMP and the other formats Export writes
// (formats()); it always returns a 32-bit Picture, upright and in sRGB.
// Save writes a 24-bit PICT through the program's one save routine
// (SaveFile.h).
// Everything read from a file is checked here, where it enters: a broken,
// truncated or absurdly large file gives a null Picture and a message, never
// a crash, and no dimension from a file is decoded before it is checked
// against sizeCanBeOpened.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

#include "platform/Picture.h"

namespace PictureFiles {

// The most pixels a picture that is opened may have: the area of the largest
// new picture, 5000 x 5000 (any shape whose sides fit Picture::kMaxSide).
// A file's declared size is checked against it before anything is decoded.
constexpr qint64 kMaxOpenPixels = qint64(5000) * 5000;
bool sizeCanBeOpened(qint64 width, qint64 height);

// Reads the picture file at path (only a regular file: a FIFO or a device
// is refused). The whole file is read into memory first. On failure returns a null Picture and sets
// *error to the message the user sees, "Unable to open picture: " + the
// file's name + the reason in parentheses (unableToOpen, ReadFile.h), and
// *reason (when given) to what was wrong as a sentence of its own.
// A file is read by its content, whatever its name: PICT (with or without
// the 512-byte header) by our codec, the formats of formats/Readers.h by
// their own libraries, everything else by Qt's readers; a file
// named .pic/.pict/.pct that no reader takes is reported as a broken PICT.
Picture open(const QString& path, QString* error, QString* reason = nullptr);
// Opens path on a worker thread, so the window keeps answering while a
// large picture decodes, then calls done(picture, error) on context's thread
// (open's arguments). Nothing is called when context is gone by then.
void openInBackground(const QString& path, QObject* context,
                      std::function<void(const Picture& picture, const QString& error)> done);
// Tests: when set, openInBackground's worker calls this on its own thread
// before it reads the file.
inline std::function<void(const QString& path)> backgroundOpenStarts;

// The same for a file's bytes already in memory; path names the file (its
// extension counts, as for open).
Picture fromBytes(const QByteArray& bytes, const QString& path, QString* error, QString* reason = nullptr);

// Writes picture as a 24-bit PICT file (the mask is not written) through
// SaveFile; on failure the old file is untouched, the result is false and
// *error says "Unable to save picture: " + the file's name + " (" + the
// system's reason + ")".
bool savePict(const Picture& picture, const QString& path, QString* error);

// The PICT file bytes (512-byte header form) of picture; empty for a null
// picture. For the clipboard and tests.
QByteArray encodePict(const Picture& picture);
// Reads PICT bytes (with or without the 512-byte header). On failure a null
// Picture and *error (when given) says why.
Picture decodePict(const QByteArray& bytes, QString* error);

// True when bytes (the first 526 bytes of a file are enough) look like a
// version 1 or 2 PICT, with or without the 512-byte header.
bool looksLikePict(const QByteArray& bytes);

// A type of picture file Open reads: its name in the dialogs, its
// extensions (the usual one first, without the dot) and the names Qt's
// readers give it (empty for the formats our own readers take).
struct Format {
  QString name;
  QStringList extensions;
  QList<QByteArray> readerNames;
};
// Every type Open reads, in the dialogs' order: PICT, JPEG, GIF, BMP, PNG,
// TIFF, WebP, HEIC, HEIF, AVIF, JPEG XL, then the rest of what Export writes. The one list behind every
// dialog, drop target and reader that opens a picture.
const QList<Format>& formats();

// File-dialog name filters, one per type of formats(), in its order:
// "PICT (*.pic *.pict *.pct)", "JPEG (*.jpg *.jpeg)", "GIF (*.gif)", ...
QStringList nameFilters();
// The filter of every dialog that opens a picture, for QFileDialog: first
// one entry "Pictures (...)" with every extension, then nameFilters(), then
// "All Files (*)", joined by ";;".
QString openDialogFilter();
// The save filter of the type named "PICT" ("PICT (*.pic *.pict *.pct)").
QString pictDialogFilter();
// The extension Save appends when the chosen name has none: ".pic".
QString pictExtension();
// True when path names a file of one of formats() by its extension, in any
// letter case (the drop targets that take a picture file).
bool hasPictureExtension(const QString& path);

}  // namespace PictureFiles
