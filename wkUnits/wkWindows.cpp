#include "wkUnits/wkWindows.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>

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

// The command name (a script's own name, where the executable is its
// interpreter); '' for a name of 15 bytes, which may have been cut short.
std::string CommandName(const std::string& processDir) {
  std::ifstream in(processDir + "/comm");
  std::string name;
  std::getline(in, name);
  return name.size() < kCommandNameKept ? Utf8ToGbk(name) : "";
}

// The executable's path; '' when it cannot be read (another user's process, a
// kernel thread).
std::string ExecutablePath(const std::string& processDir) {
  std::error_code error;
  std::string path = std::filesystem::read_symlink(processDir + "/exe", error).string();
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return Utf8ToGbk(path);
}

bool NameMatches(const std::string& processDir, const std::string& wanted) {
  const std::string command = CommandName(processDir);
  if (!command.empty() && UpperCase(command) == wanted) return true;
  const std::string path = ExecutablePath(processDir);
  return !path.empty() && (UpperCase(ExtractFileName(path)) == wanted || UpperCase(path) == wanted);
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
  const std::string root = win::ProcRoot() + "/";
  const uid_t me = ::getuid();
  bool killed = false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    const std::string dir = entry.path().string();
    const pid_t pid = ProcessId(entry.path().filename().string());
    if (pid == 0 || pid == ::getpid()) continue;
    struct stat owner {};
    if (::stat(dir.c_str(), &owner) != 0 || owner.st_uid != me || !NameMatches(dir, wanted)) continue;
    if (::kill(pid, SIGKILL) == 0) killed = true;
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
