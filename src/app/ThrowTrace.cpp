// Deliberately without <cxxabi.h>: its declaration of __cxa_throw differs
// in type from the compiler's built-in one, so this file declares its own.
#include "app/ThrowTrace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>

namespace ThrowTrace {

namespace {
thread_local Record record;
}

const Record& last() { return record; }

}  // namespace ThrowTrace

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
  using RuntimeThrow = void (*)(void*, void*, void (*)(void*));
  static const RuntimeThrow runtimeThrow = reinterpret_cast<RuntimeThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  ThrowTrace::Record& record = const_cast<ThrowTrace::Record&>(ThrowTrace::last());
  record.type = static_cast<const std::type_info*>(type);
  record.frameCount = backtrace(record.frames, 48);
  if (!runtimeThrow) std::abort();
  runtimeThrow(object, type, destroy);
  std::abort();
}
