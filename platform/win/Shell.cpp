#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <cctype>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace win {
namespace {

// "scheme:" of two or more characters; "C:" is a drive, not a scheme.
bool HasScheme(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool DesktopOpen(const std::string& target) {
  if (HasScheme(target)) return QDesktopServices::openUrl(QUrl(ToQ(target), QUrl::TolerantMode));
  if (!FileExists(target) && !DirectoryExists(target)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(NativePath(target))));
}

bool StartDetached(const std::string& program) {
  if (!FileExists(program)) return false;
  return QProcess::startDetached(QString::fromStdString(NativePath(program)), {});
}

TShellOpener& Opener() {
  static TShellOpener opener;
  return opener;
}

TProgramStarter& Starter() {
  static TProgramStarter starter;
  return starter;
}

}  // namespace

void InstallShellOpener(TShellOpener opener) { Opener() = std::move(opener); }

bool ShellOpen(const std::string& Target) {
  if (Target.empty()) return false;
  return Opener() ? Opener()(Target) : DesktopOpen(Target);
}

void InstallProgramStarter(TProgramStarter starter) { Starter() = std::move(starter); }

bool StartProgram(const std::string& Program) {
  if (Program.empty()) return false;
  return Starter() ? Starter()(Program) : StartDetached(Program);
}

}  // namespace win
