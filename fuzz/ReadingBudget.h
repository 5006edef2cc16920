#pragma once
// The time a fuzz target's reader may take over one input, and the clock
// it is judged by: the processor time of the reading thread, not the wall
// clock. On a busy machine an input may wait seconds for a core without
// the reader doing any more work, and other threads of the process (the
// fuzzer's own, a test's) spend time that is not the reader's.
#include <QtGlobal>
#include <cstddef>
#include <ctime>

namespace ReadingBudget {

inline qint64 threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Linear reading takes a few hundredths of a millisecond per KB, a tenth
// under the sanitizers; a quarter second plus a millisecond per KB leaves
// a wide margin.
inline qint64 allowedMilliseconds(std::size_t size) { return 250 + qint64(size / 1024); }

// The processor time read() took on this thread, in milliseconds.
template <typename Read>
qint64 spentOn(Read&& read) {
  const qint64 started = threadMilliseconds();
  read();
  return threadMilliseconds() - started;
}

}  // namespace ReadingBudget
