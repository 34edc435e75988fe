/*
 * Walks a forecast page line by line: a line holding the weather picture opens a day, and that
 * day's wind and temperatures are read at fixed distances, two to four lines below it.
 * ParseWeathercomcnString fetches the page and commits the result once ParseWeathercomcnPage has
 * found a day. The parser gathers the days in a writer of their own, so that the stamp and the
 * section replacements can go ahead of them.
 */
#include "online/uPlugins_WeatherComCn.h"

#include "online/uWebService.h"
#include "online/wkNetWeatherBase.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/FReplace.h"

namespace {

struct TCodeName {
  const char *Day, *Night, *Desc;
};

// The position in the table is the weather code, so entries cannot be reordered or removed: "7" is
// the eighth entry, RainLight by day and Night_Rain by night. Where Night is "NA" (codes 18 and
// 20), the night gets a description but no condition.
const TCodeName kCodes[] = {
    {"Sunny", "Night_Clear", "Fair"},
    {"CloudyPartly", "Night_CloudyPartly", "Mostly Cloudy"},
    {"Cloudy", "Night_CloudyMostly", "Cloudy"},
    {"LighteningLight", "Night_Thunderstorms", "Thunder"},
    {"Lightening", "Night_Thunderstorms", "Thundershowers"},
    {"Thunderstorms", "Night_Thunderstorms", "Thunderstorm"},
    {"SnowRainMix", "Night_Snow", "Sleet"},
    {"RainLight", "Night_Rain", "Light Rain"},
    {"Rain", "Night_Rain", "Rain"},
    {"RainHeavy", "Night_Rain", "Heavy Rain"},
    {"ShowerLight", "Night_Rain", "Showers"},
    {"Shower", "Night_Rain", "Showers"},
    {"ShowerHeavy", "Night_Rain", "Heavy Showers"},
    {"SnowWindy", "Night_Snow", "Snow Shower"},
    {"SnowLight", "Night_Snow", "Light Snow"},
    {"Snow", "Night_Snow", "Snow"},
    {"SnowHeavy", "Night_Snow", "Heavy Snow"},
    {"Snowflakes", "Night_Snow", "Heavy Snow"},
    {"Fog", "NA", "Fog"},
    {"Hail", "Night_Snow", "Haze"},
    {"Dust", "NA", "Haze"},
    {"RainLight", "Night_Rain", "小雨-中雨"},
    {"Rain", "Night_Rain", "中雨-大雨"},
    {"RainHeavy", "Night_Rain", "大雨-暴雨"},
    {"RainIcy", "Night_Rain", "RainIcy"},
    {"RainIcyHeavy", "Night_Rain", "RainIcyHeavy"},
    {"SnowLight", "Night_Snow", "Flurries"},
    {"Snow", "Night_Snow", "Snow"},
    {"SnowHeavy", "Night_Snow", "Heavy Snow"},
};

const std::string kPicture = "/m/i/icon_weather/42x30/";
const std::string kNoDirection = "无风向";
constexpr int kLastDay = 7;

// The condition and description of the picture kind ("d" or "n") on Line.
void WritePicture(const std::string& Line, const char* Kind, const std::string& Section,
                  std::initializer_list<const char*> Parts, TWeatherCacheWriter& Out) {
  std::string desc, name;
  // A picture address ending in d7.gif yields the code "7". When no known code comes out, the name
  // is NA and the description empty, and neither key is written.
  WeatherCodeToName(TextBetween(Line, kPicture + Kind, ".gif"), desc, *Kind == 'n', name);
  for (const char* part : Parts) {
    if (name != ConditionName(wcNA)) Out.Write(Section, std::string(part) + "_wType", name);
    if (!desc.empty()) Out.Write(Section, std::string(part) + "_desc", desc);
  }
}

}  // namespace

void WeatherCodeToName(const std::string& Code, std::string& Desc, bool Night, std::string& Name) {
  int code = 0;
  if (!TryStrToInt(Code, code) || code < 0 || code >= static_cast<int>(std::size(kCodes))) {
    Desc.clear();
    Name = ConditionName(wcNA);
    return;
  }
  const TCodeName& entry = kCodes[code];
  Desc = entry.Desc;
  Name = Night ? entry.Night : entry.Day;
}

bool ParseWeathercomcnPage(const std::string& Page, TWeatherCacheWriter& Out) {
  Out = TWeatherCacheWriter();
  const std::vector<std::string> lines = PageLines(Page);
  // A picture near the end of the page still looks up to four lines ahead; past the end this gives
  // an empty line.
  const auto line = [&lines](size_t i) -> const std::string& {
    static const std::string none;
    return i < lines.size() ? lines[i] : none;
  };
  TWeatherCacheWriter days;
  int d = 0;
  for (size_t i = 0; i < lines.size() && d <= kLastDay; ++i) {
    if (lines[i].find(kPicture) == std::string::npos) continue;
    const std::string section = "Day" + IntToStr(d);
    WritePicture(lines[i], "d", section, {"am", "pm"}, days);
    WritePicture(lines[i], "n", section, {"night"}, days);
    // Today's block is laid out differently from the later days', hence the d == 0 cases here and
    // below.
    std::string wind = d == 0 ? TextBetween(line(i + 3), "<em>", "</em>")
                              : TextBetween(line(i + 4), "\"temp03_dn\">", "</h4>");
    // The text for no direction stays when it stands alone and is cut out of a longer one: "无风向微风"
    // becomes "微风".
    if (wind != kNoDirection) wind = MbcsReplaceAll(wind, kNoDirection, "", true);
    if (!wind.empty()) {
      days.Write(section, "am_Wind_Direction", wind);
      days.Write(section, "pm_Wind_Direction", wind);
    }
    for (const char* level : {"am_Wind_Level", "pm_Wind_Level", "night_Wind_Level"}) days.Write(section, level, "");
    const std::string high = d == 0 ? TextBetween(line(i + 2), "\"no_today\">", "℃/ ")
                                    : TextBetween(line(i + 2), "高温：", "℃<");
    const std::string low = d == 0 ? TextBetween(line(i + 2), "℃/ ", "℃</em>")
                                   : TextBetween(line(i + 3), "低温：", "℃<");
    int hi = 0, lo = 0;
    const bool hasHi = TryStrToInt(high, hi), hasLow = TryStrToInt(low, lo);
    // 18 read as the high and 24 as the low are stored as hi 24 and low 18.
    if (hasHi && hasLow && hi < lo) std::swap(hi, lo);
    if (hasHi) days.WriteInteger(section, "hi", hi);
    if (hasLow) days.WriteInteger(section, "low", lo);
    ++d;
  }
  if (d == 0) return false;
  Out.Stamp(kLastDay);
  // Eight sections are replaced however many days were found: with five on the page, Day5 to Day7
  // lose their old keys too.
  for (int day = 0; day <= kLastDay; ++day) Out.Replace("Day" + IntToStr(day));
  Out.Append(days);
  return true;
}

bool ParseWeathercomcnString(const std::string& Value, const std::string& WeatherFileName) {
  if (Trim(Value).empty()) return false;
  const std::string page = SendURL22(Value);
  TWeatherCacheWriter out;
  return page.size() <= MaxWeatherPageBytes && ParseWeathercomcnPage(page, out) && out.Commit(WeatherFileName);
}
