#pragma once
// The processors' load from the kernel's counters in /proc/stat (SystemRoots.h).

namespace win {

// The busy share (0 to 1) of all processors' time since the previous call;
// the first call covers the time since boot. A call within the same clock
// tick repeats the last share; 0 when the counters cannot be read.
double TotalCpuLoad();

}  // namespace win
