#include "platform/win/Cpu.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/win/SystemRoots.h"

namespace win {
namespace {

// user nice system idle iowait irq softirq steal, in clock ticks summed over
// all processors; guest time is already counted in user and nice.
using CpuTimes = std::array<uint64_t, 8>;
constexpr size_t kIdle = 3, kIoWait = 4;

std::mutex g_sampleGuard;
CpuTimes g_previous{};  // zero: the first share runs from boot
double g_lastLoad = 0;

// The "cpu" line; older kernels write only the first four fields.
bool ReadCpuTimes(CpuTimes& times) {
  std::ifstream in(ProcRoot() + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  std::istringstream fields(line);
  std::string label;
  if (!(fields >> label) || label != "cpu") return false;
  times = {};
  size_t count = 0;
  while (count < times.size() && fields >> times[count]) ++count;
  return count >= 4;
}

}  // namespace

double TotalCpuLoad() {
  CpuTimes now;
  if (!ReadCpuTimes(now)) return 0;
  std::lock_guard<std::mutex> lock(g_sampleGuard);
  uint64_t total = 0, idle = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    // A counter that went back (iowait may) counts as no time.
    const uint64_t ticks = now[i] > g_previous[i] ? now[i] - g_previous[i] : 0;
    total += ticks;
    if (i == kIdle || i == kIoWait) idle += ticks;
  }
  g_previous = now;
  if (total > 0) g_lastLoad = static_cast<double>(total - idle) / static_cast<double>(total);
  return g_lastLoad;
}

}  // namespace win
