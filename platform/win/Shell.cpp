/*
 * Decides whether a target is started as a program, opened as an address or opened as a path, and
 * passes it to Qt. RunOrOpen chooses between StartProgram and ShellOpen; these two refuse an empty
 * target, then call the installed replacement or, without one, the Qt default.
 */
#include "platform/win/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cctype>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace win {

// "scheme:" of two or more characters; "C:" is a drive, not a scheme.
bool IsAddress(const std::string& target) {
  // "C:\a" has its colon at 1 and counts as a path; "mailto:x" has it at 6 and passes.
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

namespace {

bool DesktopOpen(const std::string& target) {
  if (IsAddress(target)) return QDesktopServices::openUrl(QUrl(ToQ(target), QUrl::TolerantMode));
  if (!FileExists(target) && !DirectoryExists(target)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(NativePath(target))));
}

// The executable file Program names, '' for none.
QString ProgramFile(const std::string& program) {
  if (program.empty()) return {};
  // Only a bare name is searched on the PATH; one with a separator is taken as a file path.
  if (program.find('/') == std::string::npos && program.find('\\') == std::string::npos)
    return QStandardPaths::findExecutable(ToQ(program));
  std::string native;
  struct stat status;
  // Folders usually have the execute bit too, so the regular file test is needed beside access.
  if (!NativePath(program, native, status) || !S_ISREG(status.st_mode) || access(native.c_str(), X_OK) != 0) return {};
  return QString::fromStdString(native);
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
  const QString file = ProgramFile(program);
  if (file.isEmpty()) return false;
  QStringList arguments;
  for (const std::string& arg : args) arguments << ToQ(arg);
  return QProcess::startDetached(file, arguments);
}

// Built on first use, so an opener can be installed even while other statics are being
// initialised.
TShellOpener& Opener() {
  static TShellOpener opener;
  return opener;
}

TProgramStarter& Starter() {
  static TProgramStarter starter;
  return starter;
}

}  // namespace

bool IsProgram(const std::string& Program) { return !ProgramFile(Program).isEmpty(); }

void InstallShellOpener(TShellOpener opener) { Opener() = std::move(opener); }

bool ShellOpen(const std::string& Target) {
  if (Target.empty()) return false;
  return Opener() ? Opener()(Target) : DesktopOpen(Target);
}

void InstallProgramStarter(TProgramStarter starter) { Starter() = std::move(starter); }

bool StartProgram(const std::string& Program, const std::vector<std::string>& Args) {
  if (Program.empty()) return false;
  return Starter() ? Starter()(Program, Args) : StartDetached(Program, Args);
}

bool RunOrOpen(const std::string& Target) {
  // Addresses are ruled out before any program lookup. An existing document without the execute
  // bit is no program and goes to ShellOpen.
  return !IsAddress(Target) && IsProgram(Target) ? StartProgram(Target) : ShellOpen(Target);
}

}  // namespace win
