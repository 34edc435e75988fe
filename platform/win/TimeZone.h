#pragma once
// The local time zone as the system holds it.
#include <chrono>

namespace win {

// The minutes that turn local time into universal time at that moment
// (universal time = local time + bias), daylight saving included; false when
// the zone cannot be read.
bool LocalTimeBias(std::chrono::system_clock::time_point moment, int& minutes);

}  // namespace win
