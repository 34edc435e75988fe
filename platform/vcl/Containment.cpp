/*
 * Stops exceptions at the edge of an event or a step and turns them into a record of origin, kind
 * and text. RunContained and TContainingApplication::notify both catch everything and call
 * ReportCurrentException, which hands the record to the one installed reporter, or to standard
 * error when there is none.
 */
#include "platform/vcl/Containment.h"

#include <cxxabi.h>

#include <QEvent>
#include <QMetaEnum>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <utility>

namespace vcl {
namespace {

std::function<void(const TContainedError&)> g_reporter;

void ToStandardError(const TContainedError& Error) {
  std::fprintf(stderr, "Tandrel: %s stopped by an error: %s: %s\n", Error.Origin.c_str(), Error.Kind.c_str(),
               Error.Message.c_str());
}

// The current exception's type, as the source names it.
std::string CurrentKind() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return "unknown";
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                         &std::free);
  // A name that cannot be demangled is reported in its raw form, so the kind is not left empty.
  return status == 0 && name ? name.get() : type->name();
}

// The handler may have deleted the receiver: its class is taken beforehand.
std::string EventOrigin(const char* ReceiverClass, QEvent::Type Type) {
  static const QMetaEnum types = QEvent::staticMetaObject.enumerator(QEvent::staticMetaObject.indexOfEnumerator("Type"));
  // A type without a key in Qt's enum gives null and is written as its number, such as "event 1001
  // to QLabel".
  const char* type = types.valueToKey(Type);
  return "event " + (type ? std::string(type) : std::to_string(Type)) + " to " + ReceiverClass;
}

}  // namespace

void SetErrorReporter(std::function<void(const TContainedError&)> Reporter) { g_reporter = std::move(Reporter); }

void ReportCurrentException(const std::string& Origin) {
  TContainedError error{Origin, CurrentKind(), ""};
  try {
    // Rethrowing is how the text is reached without knowing the type. With no exception being
    // handled this ends the program, so call it from a catch block.
    throw;
  } catch (const std::exception& e) {
    error.Message = e.what();
  } catch (...) {
  }
  // A reporter that raises must not let its own exception out of the caller's catch block; the
  // first error then goes to standard error instead.
  try {
    if (g_reporter) g_reporter(error);
    else ToStandardError(error);
  } catch (...) {
    ToStandardError(error);
  }
}

bool RunContained(const std::string& Origin, const std::function<void()>& Step) {
  try {
    Step();
    return true;
  } catch (...) {
    ReportCurrentException(Origin);
    return false;
  }
}

TContainingApplication::TContainingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TContainingApplication::notify(QObject* Receiver, QEvent* Event) {
  // The receiver's class is asked for only after one of its handlers raised:
  // Qt also sends events to objects still under construction.
  const QEvent::Type type = Event->type();
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    ReportCurrentException(EventOrigin(Receiver ? Receiver->metaObject()->className() : "nothing", type));
    // True tells Qt the event was dealt with.
    return true;
  }
}

}  // namespace vcl
