/*
 * Reads the first number of the uptime file as seconds and returns it in milliseconds, so "12.34
 * 56.78" gives 12340.
 */
#include "platform/win/TickCount.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/win/SystemRoots.h"

namespace win {

uint64_t GetTickCount64() {
  const std::string uptime = ReadKernelFile(ProcRoot() + "/uptime", 64);
  char* end = nullptr;
  const double seconds = std::strtod(uptime.c_str(), &end);
  if (end == uptime.c_str() || !std::isfinite(seconds) || seconds < 0) return 0;
  return static_cast<uint64_t>(std::llround(seconds * 1000));
}

}  // namespace win
