/*
 * Opens picture bytes in a forked child under CPU and address-space limits, so that a crash, a
 * hang or runaway memory use becomes a test result and the test process lives on. The child
 * measures itself around the decoding and sends one line of text through a pipe. The parent reads
 * to end of file, reaps the child and turns the line or the exit status into an Outcome, which the
 * two expect functions check against the allowed time and memory.
 */
#include "HostileOpen.h"

#include <gtest/gtest.h>

#include <QFile>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"
#include "platform/PictureFiles.h"

namespace HostileOpen {
namespace {

// A child that neither reports nor dies within this long is a hang.
constexpr int kWaitLimitMs = 120000;

// The first field of statm is the whole mapped size, counted in pages, hence the multiplication;
// -1 means it could not be read.
qint64 addressSpaceNow() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 residentBytesNow() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so the caller
// subtracts the resident size taken before the work.
qint64 peakResidentBytes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return qint64(usage.ru_maxrss) * 1024;
}

double cpuSecondsNow() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A pipe may accept part of the bytes, so the loop goes on from where the last write stopped. On
// an error it gives up silently, and the parent judges what arrived.
void writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
    if (written <= 0) return;
    done += written;
  }
}

// The child: limits set, Open, one line of report, gone without running
// the parent's exit handlers.
[[noreturn]] void runChild(int reportFd, const QByteArray& bytes, const QString& name, qint64 pictureBytes) {
  // Thread stacks and malloc arenas reserve address space even when hardly touched. Both are kept
  // small here, before any decoder thread starts, so that they don't use up the limit set below.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::size_t(2) << 20);
  pthread_setattr_default_np(&attributes);
  mallopt(M_ARENA_MAX, 2);
  const rlimit cpu{60, 60};
  setrlimit(RLIMIT_CPU, &cpu);
  // The limit is counted from what is mapped already, because the child inherits the parent's
  // mappings through fork.
  const rlim_t limit = rlim_t(addressSpaceNow() + pictureBytes + kRoomBytes);
  const rlimit space{limit, limit};
  setrlimit(RLIMIT_AS, &space);
  QByteArray report;
  try {
    const qint64 residentBefore = residentBytesNow();
    const double start = cpuSecondsNow();
    QString error, reason;
    const Picture picture = PictureFiles::fromBytes(bytes, name, &error, &reason);
    const double cpu = cpuSecondsNow() - start;
    const qint64 peak = peakResidentBytes() - residentBefore;
    report = QByteArray::number(picture.isNull() ? 0 : 1) + ' ' + QByteArray::number(picture.Width()) + ' ' +
             QByteArray::number(picture.Height()) + ' ' + QByteArray::number(cpu, 'f', 4) + ' ' +
             QByteArray::number(peak) + ' ' + reason.toUtf8();
  } catch (const std::exception& exception) {
    // The leading "! " marks a failure for the parent, which cuts off these two characters. A
    // std::bad_alloc from hitting the address-space limit ends up here too.
    report = QByteArray("! an exception left Open: ") + exception.what();
  }
  writeAll(reportFd, report);
  ::_exit(0);
}

}  // namespace

QString cannotRun() {
  if (TestSupport::kAddressSanitizer)
    return QStringLiteral("AddressSanitizer's shadow memory does not fit under an address-space limit");
  return {};
}

Outcome open(const QByteArray& bytes, const QString& name, qint64 pictureBytes) {
  Outcome outcome;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    outcome.failure = QStringLiteral("no pipe");
    return outcome;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    runChild(pipeEnds[1], bytes, name, pictureBytes);
  }
  ::close(pipeEnds[1]);
  if (child < 0) {
    ::close(pipeEnds[0]);
    outcome.failure = QStringLiteral("no child process");
    return outcome;
  }
  QByteArray report;
  bool hung = false;
  // Reading comes before waitpid, so a report larger than the pipe's buffer cannot block the child
  // for good. End of file needs every write end closed, including the parent's own copy.
  for (;;) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (::poll(&ready, 1, kWaitLimitMs) <= 0) {
      hung = true;
      ::kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    report.append(buffer, got);
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Tested first, since a hung child was killed by the parent and would otherwise be reported as
  // dead by a signal.
  if (hung) {
    outcome.failure = QStringLiteral("no answer within %1 s").arg(kWaitLimitMs / 1000);
  } else if (WIFSIGNALED(status)) {
    outcome.failure = QStringLiteral("killed by signal %1 (%2)").arg(WTERMSIG(status)).arg(strsignal(WTERMSIG(status)));
  } else if (report.isEmpty() || report.startsWith('!')) {
    outcome.failure = report.isEmpty() ? QStringLiteral("no report") : QString::fromUtf8(report.mid(2));
  } else {
    const QList<QByteArray> fields = report.split(' ');
    outcome.finished = fields.size() >= 5;
    outcome.opened = fields.value(0) == "1";
    outcome.size = QSize(fields.value(1).toInt(), fields.value(2).toInt());
    outcome.cpuSeconds = fields.value(3).toDouble();
    outcome.peakBytes = fields.value(4).toLongLong();
    // The reason may contain spaces, so it is cut from the report by position, not taken from the
    // split fields. For "0 0 0 0.0100 4096 bad size" the five lengths 1, 1, 1, 6 and 4 plus five
    // spaces give 18, where "bad" begins.
    qsizetype reasonAt = 0;
    for (int i = 0; i < 5; ++i) reasonAt += fields.value(i).size() + 1;
    outcome.reason = QString::fromUtf8(report.mid(reasonAt));
  }
  return outcome;
}

void expectRefused(const QByteArray& bytes, const QString& name) {
  const Outcome outcome = open(bytes, name);
  EXPECT_TRUE(outcome.finished) << name.toStdString() << ": " << outcome.failure.toStdString();
  EXPECT_FALSE(outcome.opened) << name.toStdString() << " opened";
  EXPECT_FALSE(outcome.reason.isEmpty()) << name.toStdString();
  EXPECT_LE(outcome.cpuSeconds, kCpuSecondsAllowed) << name.toStdString() << ": " << outcome.reason.toStdString();
  EXPECT_LE(outcome.peakBytes, kRoomBytes) << name.toStdString();
}

void expectOpens(const QByteArray& bytes, const QString& name, QSize expectedSize, qint64 pictureBytes) {
  // A negative size asks for the default of four bytes a pixel: 100 x 50 gives 20000. The value
  // raises both the child's address-space limit and the peak accepted below.
  if (pictureBytes < 0) pictureBytes = qint64(expectedSize.width()) * expectedSize.height() * 4;
  const Outcome outcome = open(bytes, name, pictureBytes);
  EXPECT_TRUE(outcome.finished) << name.toStdString() << ": " << outcome.failure.toStdString();
  EXPECT_TRUE(outcome.opened) << name.toStdString() << ": " << outcome.reason.toStdString();
  EXPECT_EQ(outcome.size, expectedSize) << name.toStdString();
  EXPECT_LE(outcome.cpuSeconds, kCpuSecondsAllowed) << name.toStdString();
  EXPECT_LE(outcome.peakBytes, pictureBytes + kRoomBytes) << name.toStdString();
}

}  // namespace HostileOpen
