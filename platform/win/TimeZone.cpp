/*
 * Gives the bias as the negated offset from UTC: a tm_gmtoff of 28800 (UTC+8) becomes -480
 * minutes.
 */
#include "platform/win/TimeZone.h"

#include <ctime>

namespace win {

bool LocalTimeBias(std::chrono::system_clock::time_point moment, int& minutes) {
  const std::time_t t = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  if (!localtime_r(&t, &local)) return false;
  minutes = static_cast<int>(-local.tm_gmtoff / 60);
  return true;
}

}  // namespace win
