// A stand-in for a test executable in the test of scripts/test-whole: its
// cases pass, skip themselves, fail or crash, and the test's wrappers pick
// some of them with --gtest_filter, so what the script reads is GoogleTest's
// own output.
#include <gtest/gtest.h>

#include <cstdlib>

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
