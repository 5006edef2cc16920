// The fuzz targets' reading budget is judged by the reading thread's
// processor time: a reader that waits, however long and while another
// thread of the process works, stays within it; one that works past it
// does not, however busy the machine.
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <thread>

#include "fuzz/ReadingBudget.h"

namespace {

// This thread's processor time as the kernel's accounts give it, not
// through the clock under test.
qint64 ownProcessorMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Works on the calling thread until it has spent `milliseconds` of
// processor time, however long that takes on a busy machine.
void workFor(qint64 milliseconds) {
  const qint64 until = ownProcessorMilliseconds() + milliseconds;
  volatile quint64 sum = 0;
  while (ownProcessorMilliseconds() < until)
    for (int i = 0; i < 10000; ++i) sum = sum + quint64(i);
}

const qint64 kAllowed = ReadingBudget::allowedMilliseconds(0);
const qint64 kPastTheBudget = kAllowed + 100;

}  // namespace

// The reader sleeps in join() while the worker spends more processor time
// than the budget allows, so the wall clock and the process's processor
// time both run past it.
TEST(FuzzReadingBudget, AReaderThatSleepsWhileAnotherThreadWorksStaysWithinIt) {
  const qint64 spent = ReadingBudget::spentOn([] {
    std::thread worker(workFor, kPastTheBudget);
    worker.join();
  });
  EXPECT_LE(spent, kAllowed);
}

TEST(FuzzReadingBudget, AReaderThatWorksPastItIsOverIt) {
  const qint64 spent = ReadingBudget::spentOn([] { workFor(kPastTheBudget); });
  EXPECT_GT(spent, kAllowed);
}

// A quarter second, and a millisecond more for each whole kilobyte: a
// linear reader of a large input is not taken for one that loops.
TEST(FuzzReadingBudget, GrowsByAMillisecondPerKilobyte) {
  const struct {
    std::size_t size;
    qint64 allowed;
  } cases[] = {
      {0, 250}, {1023, 250}, {1024, 251}, {100 * 1024, 350}, {1 << 20, 1274}, {10 << 20, 10490},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadingBudget::allowedMilliseconds(c.size), c.allowed) << c.size << " bytes";
}
