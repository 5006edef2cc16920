#pragma once
// The text of the report of an exception that nothing caught:
//
//   Error: <kind>
//   <the exception's own message, when it has one>
//   <frame>***<frame>***...
//
// The frames follow one another with no line end between them.
// The kind is the exception's type name, demangled ("std::out_of_range").
// The frames are those of the throw itself, innermost first: every throw
// records its call stack on its thread (a hook on the C++ runtime's throw),
// which the report takes when the recorded throw is the one being handled.

#include <QString>
#include <QStringList>
#include <exception>

namespace ExceptionReport {

// Kind, message and stack of error, read on the thread that caught it.
struct Details {
  QString kind;
  QString message;
  QStringList stack;
};
Details describe(const std::exception_ptr& error);

// The report text of those details.
QString text(const Details& details);

// The call stack of the place this is called from, innermost first.
QStringList currentStack(int skipFrames = 0);

}  // namespace ExceptionReport
