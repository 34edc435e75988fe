#include "wkUnits/wkSystem.h"

#include <malloc.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/win/SystemRoots.h"

namespace {

struct UserFolder {
  int csidl;
  const char* key;       // its name in user-dirs.dirs
  const char* fallback;  // its folder in the home folder when the file names none
};

constexpr UserFolder kUserFolders[] = {
    {CSIDL_DESKTOP, "XDG_DESKTOP_DIR", "Desktop"},      {CSIDL_DESKTOPDIRECTORY, "XDG_DESKTOP_DIR", "Desktop"},
    {CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Documents"}, {CSIDL_MYMUSIC, "XDG_MUSIC_DIR", "Music"},
    {CSIDL_MYVIDEO, "XDG_VIDEOS_DIR", "Videos"},        {CSIDL_TEMPLATES, "XDG_TEMPLATES_DIR", "Templates"},
    {CSIDL_MYPICTURES, "XDG_PICTURES_DIR", "Pictures"},
};

// The folder that user-dirs.dirs gives key: KEY="$HOME/path" or KEY="/path",
// with '\' taking the next character as it is; '' when it gives none.
std::string UserDirsEntry(const std::string& key) {
  std::ifstream in(NativePath(win::ConfigHome() + "/user-dirs.dirs"));
  std::string line, found;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size() + 2, key + "=\"") != 0) continue;
    std::string value;
    size_t i = start + key.size() + 2;
    for (; i < line.size() && line[i] != '"'; ++i)
      value += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
    if (i == line.size()) continue;  // no closing quote
    value = Utf8ToGbk(value);
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      found = win::HomeFolder() + value.substr(5);
    else if (value.rfind('/', 0) == 0)
      found = value;
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found;
}

}  // namespace

bool IsWinNT4OrEarlier() { return false; }

// glibc hands free heap pages back to the system once at least a MiB more
// lies free than at the least since the last trim. A steady tick frees what
// it allocated, and trimming each second would only hand back the same pages
// for the next tick to fault in again. Measuring the heap walks its free
// lists, which costs an idle tick more than the tick itself: it is measured
// at every tenth call.
void TrimWorkingSet() {
  constexpr size_t kWorthTrimming = size_t{1} << 20;
  constexpr int kCallsPerLook = 10;
  static std::mutex lock;
  static size_t leastFree = 0;
  static int calls = 0;
  const std::lock_guard guard(lock);
  if (++calls < kCallsPerLook) return;
  calls = 0;
  const size_t free = ::mallinfo2().fordblks;
  leastFree = std::min(leastFree, free);
  if (free < leastFree + kWorthTrimming) return;
  ::malloc_trim(0);
  leastFree = ::mallinfo2().fordblks;
}

std::string GetSpecialFolderPath(int CSIDL) {
  if (CSIDL == CSIDL_PROGRAM_FILES) return "/opt";
  for (const UserFolder& folder : kUserFolders) {
    if (folder.csidl != CSIDL) continue;
    const std::string listed = UserDirsEntry(folder.key);
    return listed.empty() ? win::HomeFolder() + "/" + folder.fallback : listed;
  }
  return "";
}

void GetDiskSpace(const std::string& Dir, double& Total, double& FreeAvailable) {
  struct statvfs info {};
  if (::statvfs(NativePath(Dir).c_str(), &info) != 0) {
    Total = FreeAvailable = 0;
    return;
  }
  Total = static_cast<double>(info.f_blocks) * static_cast<double>(info.f_frsize);
  FreeAvailable = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
}
