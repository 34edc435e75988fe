/*
 * Supplies the folders that system readers start from, and one bounded file read. The two kernel
 * roots are process-wide strings that can be replaced while other threads read them, so getters
 * and setters share one mutex. The user's folders are worked out from the environment on each
 * call.
 */
#include "platform/win/SystemRoots.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "platform/rtl/Text.h"

namespace win {
namespace {

std::mutex g_rootGuard;
std::string g_procRoot = "/proc";
std::string g_sysRoot = "/sys";

// Returns a copy made under the lock; a reference would let the caller read the string while
// SetGuarded changes it.
std::string Guarded(const std::string& value) {
  std::lock_guard<std::mutex> lock(g_rootGuard);
  return value;
}

void SetGuarded(std::string& target, const std::string& root, const char* real) {
  std::lock_guard<std::mutex> lock(g_rootGuard);
  target = root.empty() ? real : root;
}

// An absolute $name, else $HOME + fallback.
std::string XdgFolder(const char* name, const char* fallback) {
  if (const char* x = std::getenv(name); x && *x == '/') return Utf8ToGbk(x);
  return HomeFolder() + fallback;
}

}  // namespace

std::string ReadKernelFile(const std::string& Path, size_t Limit) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  // Files in /proc report a size of 0, so the buffer is sized by Limit and cut afterwards to what
  // was read.
  std::string text(Limit, '\0');
  size_t size = 0;
  while (size < Limit) {
    const ssize_t n = ::read(fd, text.data() + size, Limit - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(size);
  return text;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return Utf8ToGbk(home);
}

std::string ProcRoot() { return Guarded(g_procRoot); }
std::string SysRoot() { return Guarded(g_sysRoot); }
std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }
std::string DataHome() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

void SetProcRoot(const std::string& root) { SetGuarded(g_procRoot, root, "/proc"); }
void SetSysRoot(const std::string& root) { SetGuarded(g_sysRoot, root, "/sys"); }

}  // namespace win
