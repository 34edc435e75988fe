#pragma once
// Setting the computer's clock. Tests install a fake clock, so no test ever
// sets the real one.
#include <chrono>

namespace win {

// The computer's clock as something that can be set.
class TSystemClock {
 public:
  virtual ~TSystemClock() = default;
  // True when the clock now shows moment.
  virtual bool Set(std::chrono::system_clock::time_point moment) = 0;
};

// nullptr goes back to the computer's own clock: clock_settime, which needs
// CAP_SYS_TIME, else the time daemon (systemd-timedated) when it allows the
// user without asking. It refuses while network time synchronisation is on.
void InstallSystemClock(TSystemClock* clock);

// Sets the clock to moment; false when it could not be set.
bool SetSystemTime(std::chrono::system_clock::time_point moment);

}  // namespace win
