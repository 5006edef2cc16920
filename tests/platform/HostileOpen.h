#pragma once
// HostileOpen: a file's bytes opened through the program's whole Open path
// (PictureFiles::fromBytes: reader, colour, orientation) in a child process
// of its own, under an address-space limit, with its CPU time measured, so
// that a hostile file's cost shows as a number and a failure as a dead
// child rather than a dead test executable.
//
// The limit (RLIMIT_AS) is the child's own address space when it starts
// (the test executable as it stands), plus the memory the picture itself
// needs, plus 64 MB. Within the child, threads get 2 MB stacks and malloc
// one arena besides the main one, so that what the limit meets is what the
// reader takes, not reserved room.
//
//   if (const QString why = HostileOpen::cannotRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
//   HostileOpen::expectRefused(bytes, "long-text.png");
//   HostileOpen::expectOpens(bytes, "many-frames.webp", QSize(64, 64));

#include <QByteArray>
#include <QSize>
#include <QString>

namespace HostileOpen {

// The room above the picture's own memory a reader may take.
constexpr qint64 kRoomBytes = qint64(64) << 20;
// The CPU time an Open may take on a hostile file, in seconds.
constexpr double kCpuSecondsAllowed = 1.0;

struct Outcome {
  bool finished = false;  // the child returned from Open and reported (no crash, hang or uncaught failure)
  QString failure;        // what happened to the child when it did not finish
  bool opened = false;    // Open gave a picture
  QSize size;             // its size
  QString reason;         // why Open refused the file
  double cpuSeconds = 0;  // the CPU time Open took, every thread counted
  qint64 peakBytes = 0;   // how far the child's resident memory rose above where it stood before Open
};

// Empty when the child can run under an address-space limit; otherwise
// why not (AddressSanitizer reserves terabytes of shadow memory).
QString cannotRun();

// Opens bytes as a file named name (its extension counts, as for a real
// file) in a forked child. pictureBytes is the memory the picture Open
// should give takes (0 for a file that is refused); a turned picture
// (orientation 5 to 8) needs it twice.
Outcome open(const QByteArray& bytes, const QString& name, qint64 pictureBytes = 0);

// GoogleTest expectations: the child finished, Open refused the file (or
// opened it at expectedSize), took no more than kCpuSecondsAllowed, and its
// resident memory rose by no more than the picture's memory and kRoomBytes
// (what the address-space limit cannot tell: a library that gives up
// quietly when an allocation fails looks the same as one that never asked).
void expectRefused(const QByteArray& bytes, const QString& name);
void expectOpens(const QByteArray& bytes, const QString& name, QSize expectedSize, qint64 pictureBytes = -1);

}  // namespace HostileOpen
