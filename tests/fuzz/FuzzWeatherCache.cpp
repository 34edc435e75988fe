// A weather cache file as the weather items and the main window read it
// (written by plug-ins from downloaded pages), on a fixed clock: the record
// read, merged into another, and shown through the weather placeholders and
// the day hints. The day count stays within its bounds.
#include <cstdlib>
#include <string>

#include "online/uWeatherMacros.h"
#include "online/wkNetWeatherBase.h"
#include "platform/rtl/DateTime.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Monday 2024-05-20 14:03, the day the seeds were downloaded.
constexpr TDateTime kNow = 45432.585;

// Every placeholder of day Day.
std::string DayMacros(int Day) {
  const std::string n = "<#" + std::to_string(Day);
  std::string text;
  for (const char* name : {"TmpLow>", "TmpHigh>", "DayDesc>", "NightDesc>", "Desc_Morning>", "Desc_Afternoon>",
                           "Desc_Night>", "Desc_Wind>", "_Ppcp>", "_Humidity>", "Date>", "DateW>", "DateL>"})
    text += n + name + "|";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFakeClock clock(kNow);
  InstallClock(&clock);
  const std::string file = fuzz::WriteScratchFile("WeatherInfo.ini", data, size);
  TWeatherInfo info;
  info.City.Name = "Beijing";
  LoadWeatherCache(file, info);
  if (info.DayNums < 0 || info.DayNums > MaxWeatherDays) std::abort();
  TWeatherInfo merged;
  MergeWeatherInfo(merged, info);
  if (merged.DayNums != info.DayNums) std::abort();
  std::string text = "<#City>|<#0Tmp>|<#0TmpLike>|<#0Humidity>|<#C_Day><#C_CR>";
  for (int day = 0; day < info.DayNums; ++day) {
    text += DayMacros(day);
    WeatherSummaryText(day, info, kNow);
  }
  ReplaceWeatherMacros(text, info, kNow);
  return 0;
}
