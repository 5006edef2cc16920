#include "app/ExceptionReport.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/ThrowTrace.h"

namespace ExceptionReport {

namespace {

constexpr int kMaxFrames = 48;

QString demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? QString::fromUtf8(readable.get()) : QString::fromUtf8(name);
}

// backtrace_symbols gives "binary(mangledName+0x1f) [0x...]"; the report
// shows "readableName (binary)", or the raw text when there is no name.
QString frameText(const char* symbol) {
  const QString raw = QString::fromUtf8(symbol);
  const qsizetype open = raw.indexOf(QLatin1Char('('));
  const qsizetype plus = raw.indexOf(QLatin1Char('+'), open);
  if (open < 0 || plus < 0) return raw;
  const QString binary = raw.left(open).section(QLatin1Char('/'), -1);
  if (plus == open + 1) {
    // A function the binary does not name: its offset in the binary.
    return binary + raw.mid(plus, raw.indexOf(QLatin1Char(')'), plus) - plus);
  }
  return demangled(raw.mid(open + 1, plus - open - 1).toUtf8().constData()) + QStringLiteral(" (") + binary +
         QLatin1Char(')');
}

QStringList framesText(void* const* frames, int count) {
  QStringList stack;
  if (count <= 0) return stack;
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  if (!symbols) return stack;
  for (int i = 0; i < count; ++i) stack << frameText(symbols.get()[i]);
  return stack;
}

}  // namespace

QStringList currentStack(int skipFrames) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  const int skip = std::min(count, skipFrames + 1);  // and this function itself
  return framesText(frames + skip, count - skip);
}

Details describe(const std::exception_ptr& error) {
  Details details;
  const std::type_info* type = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    type = abi::__cxa_current_exception_type();
    details.message = QString::fromUtf8(exception.what());
  } catch (...) {
    type = abi::__cxa_current_exception_type();
  }
  if (type) details.kind = demangled(type->name());

  const ThrowTrace::Record& thrown = ThrowTrace::last();
  if (type && thrown.type == type && thrown.frameCount > 0) {
    // Frame 0 is the hook itself.
    details.stack = framesText(thrown.frames + 1, thrown.frameCount - 1);
  } else {
    details.stack = currentStack(1);
  }
  return details;
}

QString text(const Details& details) {
  QString report = QStringLiteral("Error: ") + details.kind + QLatin1Char('\n');
  if (!details.message.isEmpty() && details.message != details.kind) report += details.message + QLatin1Char('\n');
  for (const QString& frame : details.stack) report += frame + QStringLiteral("***");
  return report;
}

}  // namespace ExceptionReport
