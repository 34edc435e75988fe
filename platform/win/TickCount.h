#pragma once
// The time since the system started, from the kernel's /proc/uptime
// (SystemRoots.h).
#include <cstdint>

namespace win {

// Milliseconds since the system started; 0 when they cannot be read.
uint64_t GetTickCount64();

}  // namespace win
