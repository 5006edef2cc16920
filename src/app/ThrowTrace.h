#pragma once
// Records the call stack of every C++ throw on its own thread, so the report
// of an exception that nothing caught can show where it was thrown rather
// than where it was caught. The program's own __cxa_throw stands in front of
// the runtime's: it records, then hands on to the runtime's.

#include <typeinfo>

namespace ThrowTrace {

struct Record {
  const std::type_info* type = nullptr;  // the type of the last thrown object
  void* frames[48] = {};
  int frameCount = 0;
};

// The record of the last throw on the calling thread.
const Record& last();

}  // namespace ThrowTrace
