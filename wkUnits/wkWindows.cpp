#include "wkUnits/wkWindows.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Instance.h"
#include "platform/win/Power.h"
#include "platform/win/SystemRoots.h"

namespace {

// The process number that names a folder of the process table; 0 for none.
pid_t ProcessId(const std::string& name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  return error == std::errc() && end == name.data() + name.size() && pid > 0 ? pid : 0;
}

// The kernel keeps only the first 15 bytes of a command name.
constexpr size_t kCommandNameKept = 15;

// The command name of the process whose folder is open as dir (a script's own
// name, where the executable is its interpreter); '' for a name of 15 bytes,
// which may have been cut short.
std::string CommandName(int dir) {
  const int fd = ::openat(dir, "comm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char name[kCommandNameKept + 2];
  const ssize_t got = ::read(fd, name, sizeof name);
  ::close(fd);
  if (got <= 0 || name[got - 1] != '\n') return "";
  return static_cast<size_t>(got - 1) < kCommandNameKept ? Utf8ToGbk(std::string(name, static_cast<size_t>(got - 1))) : "";
}

// Its executable's path; '' when it cannot be read (another user's process, a
// kernel thread).
std::string ExecutablePath(int dir) {
  char path[PATH_MAX];
  const ssize_t got = ::readlinkat(dir, "exe", path, sizeof path);
  if (got <= 0 || got == static_cast<ssize_t>(sizeof path)) return "";
  std::string text(path, static_cast<size_t>(got));
  const std::string deleted = " (deleted)";
  if (text.size() > deleted.size() && text.compare(text.size() - deleted.size(), deleted.size(), deleted) == 0)
    text.resize(text.size() - deleted.size());
  return Utf8ToGbk(text);
}

bool NameMatches(int dir, const std::string& wanted) {
  const std::string command = CommandName(dir);
  if (!command.empty() && UpperCase(command) == wanted) return true;
  const std::string path = ExecutablePath(dir);
  return !path.empty() && (UpperCase(ExtractFileName(path)) == wanted || UpperCase(path) == wanted);
}

// Ends the process of the open folder dir when it is this user's and has the
// name. The folder stands for the process itself: what is read through it is
// that process's, and the signal sent through it reaches no later process that
// took the same number.
bool KillMatching(int dir, const std::string& wanted) {
  struct stat owner {};
  return ::fstat(dir, &owner) == 0 && owner.st_uid == ::getuid() && NameMatches(dir, wanted) &&
         ::syscall(SYS_pidfd_send_signal, dir, SIGKILL, nullptr, 0) == 0;
}

}  // namespace

bool IsWinNT() { return true; }

bool EnablePrivilege(const std::string& Name, bool /*Enable*/) { return SameText(Name, "SeShutdownPrivilege"); }

bool ShutdownWindows(int Mode, bool Force) {
  if (!EnablePrivilege("SeShutdownPrivilege", true)) return false;
  if (Mode == 3) return win::SetSystemPowerState(true, Force);
  unsigned flags = Mode == 1 ? win::EWX_POWEROFF : static_cast<unsigned>(Mode);
  if (Force) flags |= win::EWX_FORCE;
  return win::ExitWindowsEx(flags, 0);
}

bool KillProcessByName(const std::string& ExeName) {
  const std::string wanted = UpperCase(ExeName);
  bool killed = false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(win::ProcRoot(), error)) {
    const pid_t pid = ProcessId(entry.path().filename().string());
    if (pid == 0 || pid == ::getpid()) continue;
    const int dir = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) continue;
    if (KillMatching(dir, wanted)) killed = true;
    ::close(dir);
  }
  return killed;
}

void HideAppWindow() {}

void SendCopyData(int dwData, const std::string& Text, const std::string& ClassName, const std::string& WindowName) {
  win::TCopyDataStruct data;
  data.dwData = dwData;
  data.cbData = static_cast<uint32_t>(Text.size() + 1);
  data.lpData = Text.c_str();
  win::SendCopyDataMessage(ClassName, Trim(WindowName).empty() ? "" : WindowName, data);
}
