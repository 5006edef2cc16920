#pragma once
// Reading a whole file the program was asked to open, where it enters.
//
// Only a regular file is read: open() on a FIFO waits for a writer forever,
// and a device never ends. The bytes are read into memory (never mapped), so
// a file that shrinks meanwhile gives fewer bytes instead of a fault.

#include <QByteArray>
#include <QString>

// Reads the file at path, at most maxSize bytes. On failure returns false
// and sets *reason: the system's reason ("No such file or directory"),
// "It is a folder.", "It is not a regular file.", "The file is empty." or
// "The file is too large.".
bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* reason);
