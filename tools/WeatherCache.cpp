// Prints the weather record that the program reads from a weather cache file
// on a given day, one line per field that holds data, so a cache can be
// inspected.
#include <cstdio>
#include <string>

#include "online/wkNetWeatherBase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"

namespace {

const char kUsage[] =
    "Usage: weathercache FILE [YYYY-MM-DD]\n"
    "Prints the weather read from the cache file FILE as on the given day (default: today).\n";

// Values are GBK inside the program and are turned into UTF-8 for the terminal; the names are
// plain ASCII and go out as they are.
void Line(const std::string& Name, const std::string& Value) {
  std::printf("%s=%s\n", Name.c_str(), GbkToUtf8(Value).c_str());
}

void Text(const std::string& Name, const std::string& Value) {
  if (!Value.empty()) Line(Name, Value);
}

// Only DEF_NULLVALUE counts as missing, so a real 0, such as a temperature of 0 degrees, is still
// printed.
void Number(const std::string& Name, int32_t Value) {
  if (Value != DEF_NULLVALUE) Line(Name, IntToStr(Value));
}

void Condition(const std::string& Name, TWeatherCondition Value) {
  if (Value != wcNA) Line(Name, ConditionName(Value));
}

// Name is the prefix of the keys: "Day0.am" gives lines such as "Day0.am_wType" and
// "Day0.am_Wind_Level".
void Part(const std::string& Name, const TDayPartInfo& Info) {
  Condition(Name + "_wType", Info.wType);
  Text(Name + "_Desc", Info.Desc);
  Text(Name + "_Wind_Direction", Info.Wind.Direction);
  Text(Name + "_Wind_Level", Info.Wind.Level);
  Number(Name + "_Wind_Speed", Info.Wind.Speed);
  Number(Name + "_ppcp", Info.ppcp);
  Number(Name + "_hmid", Info.hmid);
}

// The fields under the names of their cache keys, the days counted from today.
void Print(const TWeatherInfo& Info) {
  if (Info.LastUpdate != 0) Line("LastUpdate", FormatDateTime("yyyy-mm-dd hh:nn:ss", Info.LastUpdate));
  Line("DayNums", IntToStr(Info.DayNums));
  const TTodayInfo& t = Info.Today;
  Text("Today.Lsup", t.Lsup);
  Number("Today.Tmp", t.Tmp);
  Number("Today.flik", t.flik);
  Text("Today.desc", t.desc);
  Condition("Today.wType", t.wType);
  Text("Today.bar_Value", t.bar.Value);
  Text("Today.bar_Desc", t.bar.Desc);
  Number("Today.hmid", t.hmid);
  // The visibility is a fraction with its own marker for "no data", so it cannot go through
  // Number.
  if (t.vis != NoVisibility) Line("Today.vis", FloatToStr(t.vis));
  Number("Today.uv_value", t.uv.Value);
  Text("Today.uv_Desc", t.uv.Desc);
  Number("Today.dewp", t.dewp);
  // Goes through all MaxWeatherDays slots whatever DayNums says; a slot without data prints
  // nothing.
  for (int n = 0; n < MaxWeatherDays; ++n) {
    const std::string day = "Day" + IntToStr(n) + ".";
    Number(day + "hi", Info.Days[n].hi);
    Number(day + "low", Info.Days[n].low);
    Part(day + "am", Info.Days[n].am);
    Part(day + "pm", Info.Days[n].pm);
    Part(day + "night", Info.Days[n].night);
  }
}

}  // namespace

// Exits with 2 for a wrong argument count or date, 1 for a file that does not exist, and 0 after
// printing.
int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  if (ParamCount() < 1 || ParamCount() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TFakeClock today(Date());
  if (ParamCount() == 2) {
    const std::string date = ParamStr(2);
    TDateTime day = 0;
    // The length and dashes are checked first, so the substr positions exist. A part that is no
    // number becomes 0, and a month or day of 0 is no date; "2023-02-30" has the right shape but
    // fails in TryEncodeDate.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' ||
        !TryEncodeDate(StrToIntDef(date.substr(0, 4), 0), StrToIntDef(date.substr(5, 2), 0),
                       StrToIntDef(date.substr(8, 2), 0), day)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    today.Set(day);
  }
  const std::string file = ParamStr(1);
  if (!FileExists(file)) {
    std::fprintf(stderr, "weathercache: %s does not exist\n", GbkToUtf8(file).c_str());
    return 1;
  }
  // The load must see the chosen day as today, so the clock is replaced before it. The clock is a
  // local of main, so it is taken out again as soon as the load is done.
  InstallClock(&today);
  TWeatherInfo info;
  LoadWeatherCache(file, info);
  InstallClock(nullptr);
  Print(info);
  return 0;
}
