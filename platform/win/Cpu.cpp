#include "platform/win/Cpu.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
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
  const std::string stat = ReadKernelFile(ProcRoot() + "/stat", 512);
  if (stat.compare(0, 3, "cpu") != 0 || (stat[3] != ' ' && stat[3] != '\t')) return false;
  times = {};
  size_t count = 0;
  // The next line starts with "cpu0", which ends the numbers.
  for (const char* at = stat.c_str() + 3; count < times.size(); ++count) {
    char* end = nullptr;
    times[count] = std::strtoull(at, &end, 10);
    if (end == at) break;
    at = end;
  }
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
