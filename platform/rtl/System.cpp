/*
 * Keeps the arguments in a process-wide list, converted to GBK, that SetCommandLine must fill
 * before ParamCount and ParamStr read it.
 */
#include "platform/rtl/System.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/rtl/Text.h"

namespace {
std::vector<std::string> g_args;
}

void SetCommandLine(int argc, char** argv) {
  g_args.clear();
  for (int i = 1; i < argc; ++i) g_args.push_back(Utf8ToGbk(argv[i]));
}

int ParamCount() { return static_cast<int>(g_args.size()); }

std::string ParamStr(int index) {
  if (index == 0) return ExecutableFileName();
  if (index < 0 || index > ParamCount()) return "";
  return g_args[static_cast<size_t>(index - 1)];
}

std::string ExecutableFileName() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so the length comes from n.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? Utf8ToGbk(std::string(buf, static_cast<size_t>(n))) : "";
}
