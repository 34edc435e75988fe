#pragma once
// The total processor load.

// Percent of all processors' time spent busy since the previous call (the
// first call: since boot), 0 to 100, rounded; 0 when it cannot be read.
int GetTotalCPUUsage();
