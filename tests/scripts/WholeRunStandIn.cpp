// A stand-in for a test executable in the test of scripts/test-whole: its
// cases pass, skip themselves, fail or crash, and the test's wrappers pick
// some of them with --gtest_filter, so what the script reads is GoogleTest's
// own output.
#include <gtest/gtest.h>

#include <cstdlib>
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
// started: the process outlives the executable.
TEST(LeavesAProcess, First) {
  if (::fork() == 0) {
    ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
    ::_exit(127);
  }
}
