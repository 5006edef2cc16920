/*
 * Carries a signal from its handler to the event loop through a pipe whose ends are file-level,
 * since a plain C handler gets no object.
 */
#include "platform/EndSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One set of handlers a process: the write end the handler writes to.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

extern "C" void writeSignalNumber(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe already holds a request to end: losing this one loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
  // The interrupted code may be about to read errno, which write can change.
  errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
  // A second object stays inactive: its notifier_ is null, so its destructor leaves the first
  // one's pipe alone.
  if (writeEnd != -1) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd = ends[0];
  writeEnd = ends[1];
  notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readSignals);
  struct sigaction action = {};
  action.sa_handler = writeSignalNumber;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &former_[i]);
}

EndSignals::~EndSignals() {
  if (!notifier_) return;
  // Handlers go back before the pipe closes, or a late signal would write to a closed descriptor.
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &former_[i], nullptr);
  delete notifier_;
  ::close(writeEnd);
  ::close(readEnd);
  writeEnd = -1;
  readEnd = -1;
}

void EndSignals::readSignals() {
  unsigned char numbers[16];
  // Beyond 16 waiting numbers, the rest keep the pipe readable and the notifier fires again.
  const ssize_t count = ::read(readEnd, numbers, sizeof numbers);
  for (ssize_t i = 0; i < count; ++i) emit endAsked(numbers[i]);
}
