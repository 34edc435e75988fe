/*
 * Turns the platform's load fraction into a whole percentage: 0.374 gives 37.
 */
#include "wkUnits/wkCPU.h"

#include "platform/rtl/Math.h"
#include "platform/win/Cpu.h"

int GetTotalCPUUsage() { return static_cast<int>(Round(win::TotalCpuLoad() * 100)); }
