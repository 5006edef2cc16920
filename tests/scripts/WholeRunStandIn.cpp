// A stand-in for a test executable in the test of scripts/test-whole: its
// cases pass, skip themselves, fail or crash, and the test's wrappers pick
// some of them with --gtest_filter, so what the script reads is GoogleTest's
// own output.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

TEST(Passes, First) {}
TEST(Passes, Second) {}

TEST(Skips, First) { GTEST_SKIP() << "stand-in skip"; }
TEST(Skips, Second) { GTEST_SKIP() << "stand-in skip"; }
TEST(Skips, Third) { GTEST_SKIP() << "stand-in skip"; }

TEST(Fails, First) { FAIL() << "stand-in failure"; }

// abort, not a bad pointer: AddressSanitizer would turn a segmentation
// fault into a report and exit status 1, so the crash would read
// differently in the sanitizer build.
TEST(Crashes, First) { std::abort(); }

// Starts a process and forgets it, as a test that does not end what it
// started: the process outlives the executable. It returns once the
// process is sleep (the pipe closes on exec): caught in the middle of its
// exec, a process has no command line for the wrapper to name.
TEST(LeavesAProcess, First) {
  int started[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  if (::fork() == 0) {
    ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(started[1]);
  char byte;
  while (::read(started[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(started[0]);
}
