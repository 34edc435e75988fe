#pragma once
// An error ends one handler, never the program: whatever an event handler, a
// timer's callback or a posted call raises is stopped at the event loop's
// edge, reported with where it came from, and the loop goes on.
#include <QApplication>
#include <functional>
#include <string>

namespace vcl {

struct TContainedError {
  std::string Origin;   // where it was raised: "timer FrmMain.tmrTime", "posted call", ...
  std::string Kind;     // the exception's type ("EConvertError"), "unknown" for one that is no std::exception
  std::string Message;  // its text
};

// Where stopped errors go (on the GUI thread). Until one is installed, and
// with an empty one, they are written to the standard error stream. A
// reporter that raises is not reported again.
void SetErrorReporter(std::function<void(const TContainedError&)> Reporter);

// Runs Step; what it raises goes to the reporter with Origin. False when
// Step did not run to its end.
bool RunContained(const std::string& Origin, const std::function<void()>& Step);
// The exception being handled (inside a catch block) to the reporter.
void ReportCurrentException(const std::string& Origin);

// The program's application object: an exception that leaves the handling of
// an event (a slot, a dialog's handler, a paint) ends that handling only.
class TContainingApplication : public QApplication {
 public:
  TContainingApplication(int& argc, char** argv);
  bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace vcl
