#pragma once
// A computer clock that records the moments it is set to instead of setting
// the real one; Accept says whether it takes them.
#include <chrono>
#include <vector>

#include "platform/win/Clock.h"

class TRecordingSystemClock : public win::TSystemClock {
 public:
  bool Set(std::chrono::system_clock::time_point moment) override {
    Moments.push_back(moment);
    return Accept;
  }
  std::vector<std::chrono::system_clock::time_point> Moments;
  bool Accept = true;
};
