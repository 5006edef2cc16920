#pragma once
// Reading a whole file the program was asked to open, where it enters.
//
// Only a regular file is read: open() on a FIFO waits for a writer forever,
// and a device never ends. The bytes are read into memory (never mapped), so
// a file that shrinks meanwhile gives fewer bytes instead of a fault.

#include <QByteArray>
#include <QString>

#include "platform/PixelMemory.h"

// The reason readRegularFile gives for a file larger than it reads.
inline constexpr char kFileTooLarge[] = "the file is too large";

// Reads the file at path, at most maxSize bytes. On failure returns false
// and sets *reason, the part of a message that says why, as SaveFile's
// reasons are: the system's reason ("No such file or directory"), "it is a
// folder", "it is not a regular file", "the file is empty", kFileTooLarge
// or "there is not enough memory to read the file".
bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* reason);

// The same into a buffer from PixelMemory (a large file lands on huge pages,
// which saves most of the time a large picture file takes to read); bytes
// views buffer without a copy and is valid while buffer lives.
bool readRegularFile(const QString& path, qint64 maxSize, PixelMemory::Buffer& buffer, QByteArray& bytes,
                     QString* reason);

// The first count bytes of the regular file at path (fewer when it is
// shorter); false with *reason as above, a file of any size allowed.
bool readRegularFileStart(const QString& path, qint64 count, QByteArray& bytes, QString* reason);

// The message of a file that could not be opened, the one form every open
// shows: "Unable to open " + what, then, when a reason is known, the
// reason in parentheses as a part of that sentence: its first letter
// lower-case (unless its first word is written with further capitals, a
// name such as "PICT" or "TriMesh") and no final period. So
// unableToOpen("picture: text.png", "The file is not a picture of a type
// the program opens.") is "Unable to open picture: text.png (the file is
// not a picture of a type the program opens)".
QString unableToOpen(const QString& what, const QString& reason);
