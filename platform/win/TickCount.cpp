#include "platform/win/TickCount.h"

#include <cmath>
#include <fstream>

#include "platform/win/SystemRoots.h"

namespace win {

uint64_t GetTickCount64() {
  std::ifstream in(ProcRoot() + "/uptime");
  double seconds = 0;
  if (!(in >> seconds) || !std::isfinite(seconds) || seconds < 0) return 0;
  return static_cast<uint64_t>(std::llround(seconds * 1000));
}

}  // namespace win
