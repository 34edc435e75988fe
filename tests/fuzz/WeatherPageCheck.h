#pragma once
// What the weather page targets share: a fixed clock, and the keys of a
// parsed page written into a fresh cache file and read back as the weather
// items read it. The stamp the parser gave comes back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/uWeatherPages.h"
#include "online/wkNetWeatherBase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

// Monday 2024-05-20 14:03.
inline constexpr TDateTime kWeatherNow = 45432.585;

inline void FixWeatherClock() {
  static const TFakeClock clock(kWeatherNow);
  InstallClock(&clock);
}

// A parser's verdict checked: a page that fails gives no key; one that
// gives keys has them written and read back.
inline void CheckWeatherPage(bool Parsed, const TWeatherCacheWriter& Out) {
  if (!Parsed) {
    if (!Out.Entries().empty()) std::abort();
    return;
  }
  const std::string file = ScratchFolder() + "WeatherInfo.ini";
  std::remove(file.c_str());
  if (!Out.Commit(file)) return;
  TWeatherInfo info;
  LoadWeatherCache(file, info);
  if (Out.Has("system", "DayNums") && info.DayNums != StrToIntDef(Out.Value("system", "DayNums"), -1)) std::abort();
  if (Out.Has("system", "LastUpdate") && std::fabs(info.LastUpdate - kWeatherNow) > 1e-6) std::abort();
}

}  // namespace fuzz
