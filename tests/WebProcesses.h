#pragma once
// The web engine's render processes of a process: the living processes that
// its zygotes (its children) forked.
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The parent of Pid and its state, from its stat line "pid (name) S ppid ...";
// 0 when it is gone.
inline pid_t ParentProcess(pid_t Pid, char& State) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t end = line.rfind(')');
  if (end == std::string::npos || end + 4 > line.size()) return 0;
  State = line[end + 2];
  return pid_t(std::atoi(line.c_str() + end + 4));
}

inline std::vector<pid_t> RenderProcesses(pid_t Browser) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    char state = 0, ignored = 0;
    const pid_t parent = pid > 0 ? ParentProcess(pid, state) : 0;
    if (parent > 1 && parent != Browser && state != 'Z' && ParentProcess(parent, ignored) == Browser)
      found.push_back(pid);
  }
  return found;
}
