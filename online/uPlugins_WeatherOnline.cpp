/*
 * Gathers three days of weather from three pages that depend on one another: the region page
 * supplies a forecast and the link to the city page, and the session id in that link is needed for
 * the wind page. GetWeatherOnlinePlugins drives the fetches and lets the parsers add to one
 * writer, which is committed once at the end. The parsers know a value's day and part of day
 * purely from its place in the page, so they count matching lines, unreadable ones included. The
 * server address is shared between runs and guarded by a lock.
 */
#include "online/uPlugins_WeatherOnline.h"

#include <mutex>

#include "online/uWebService.h"
#include "online/wkNetWeatherBase.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkGlobals.h"

namespace {

constexpr uint8_t kLogWarning = 2;
constexpr int kForecastDays = 3;
const char* const kParts[] = {"am", "pm", "night"};

std::mutex g_ServerLock;
std::string g_Server = "http://www.weather.example";

// The 0-based position of Marker in S, without regard to case; npos when absent.
size_t FindNoCase(const std::string& S, const std::string& Marker) {
  const int at = MbcsPosNoCase(S, Marker, static_cast<int>(S.size()), static_cast<int>(Marker.size()), 1);
  return at > 0 ? static_cast<size_t>(at - 1) : std::string::npos;
}

// Addresses also end up in the Referer and Cookie headers, where a line break or a ";" would split
// the value. Bytes from 0x80 up pass.
bool IsPlainAddress(const std::string& S) {
  for (unsigned char c : S)
    if (c <= ' ' || c == 0x7F || c == '"' || c == ';') return false;
  return true;
}

std::string Day(int N) { return "Day" + IntToStr(N); }

// The temperature of a "<font color" line: what follows ">" in the four
// characters before "&deg;"; false when there is no whole number.
bool Temperature(const std::string& Line, int& Value) {
  const size_t deg = FindNoCase(Line, "&deg;");
  if (deg == std::string::npos) return false;
  // A line with ">-12&deg;" gives the four characters ">-12" and so -12; with a shorter number the
  // four reach back into the tag, whose rest is cut off at ">".
  const size_t from = deg >= 4 ? deg - 4 : 0;
  std::string four = Line.substr(from, deg - from);
  if (const size_t gt = four.find('>'); gt != std::string::npos) four.erase(0, gt + 1);
  return TryStrToInt(Trim(four), Value);
}

// The condition line k (7 to 15) of the walk.
void ConditionLine(const std::string& Line, int k, TWeatherCacheWriter& Out) {
  // Three days of mornings come first, then afternoons, then nights: k = 11 is (11 - 7) % 3 = 1
  // and (11 - 7) / 3 = 1, so Day1, pm.
  const std::string section = Day((k - 7) % 3), part = kParts[(k - 7) / 3];
  const size_t gif = FindNoCase(Line, ".gif");
  // The icon name is the six characters before ".gif", padded with underscores when shorter.
  if (gif != std::string::npos && gif >= 6) {
    const std::string name = WeatherOnlineIconToCondition(StripTrailingUnderscores(Line.substr(gif - 6, 6)));
    if (name != ConditionName(wcNA)) Out.Write(section, part + "_wType", name);
  }
  // The description is cut from the lowered line, so it is stored in lower case.
  const std::string lower = MbcsLowerCase(Line);
  const size_t title = FindNoCase(lower, "title=");
  if (title == std::string::npos || lower.compare(title + 6, 1, "\"") != 0) return;
  const size_t from = title + 7, to = lower.find('"', from);
  if (to != std::string::npos && to > from) Out.Write(section, part + "_desc", lower.substr(from, to - from));
}

}  // namespace

std::string WeatherOnlineServer() {
  const std::lock_guard lock(g_ServerLock);
  return g_Server;
}

bool SetWeatherOnlineServer(const std::string& Address) {
  const std::string lower = LowerCase(Address);
  // The length of the scheme, 0 for neither; an address that is nothing but the scheme is refused
  // below.
  const size_t scheme = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  if (scheme == 0 || Address.size() == scheme || !IsPlainAddress(Address)) return false;
  const std::lock_guard lock(g_ServerLock);
  g_Server = Address;
  return true;
}

std::string StripTrailingUnderscores(const std::string& S) {
  const size_t end = S.find_last_not_of('_');
  return end == std::string::npos ? "" : S.substr(0, end + 1);
}

std::string WeatherOnlineIconToCondition(const std::string& Icon) {
  static const std::pair<const char*, int> skies[] = {{"so", 0},  {"ms", 1},  {"wb", 2},  {"bw", 3}, {"bd", 5},
                                                      {"mo", 31}, {"mm", 32}, {"mb", 33}, {"mw", 34}};
  static const std::pair<const char*, int> falls[] = {{"r1", 6},   {"r2", 7},   {"r3", 8},   {"s1", 9},
                                                      {"s2", 10},  {"s3", 11},  {"sn1", 20}, {"sn2", 21},
                                                      {"sn3", 23}, {"g1", 12},  {"g2", 13},  {"g3", 14}};
  // The first two letters give the sky and the rest the rain or snow, which wins when known:
  // "mwr1__" becomes "mwr1", first 34 for "mw", then 6 for "r1". An unknown rest leaves the sky's
  // condition.
  const std::string name = StripTrailingUnderscores(Icon);
  int condition = wcNA;
  for (const auto& [sky, code] : skies)
    if (name.size() >= 2 && name.compare(0, 2, sky) == 0) condition = code;
  const std::string rest = name.size() > 2 ? name.substr(2) : "";
  for (const auto& [fall, code] : falls)
    if (rest == fall) condition = code;
  return ConditionName(condition);
}

bool ParseWeatherOnlinePage(const std::string& Page, TWeatherCacheWriter& Out) {
  if (Trim(Page).empty()) return false;
  TWeatherCacheWriter found;
  // The place in the walk: 1 to 3 are the lows of days 0 to 2, 4 to 6 their highs, 7 to 15 the
  // conditions. Both kinds of line advance it, even when nothing could be read from them;
  // otherwise the values after a gap would land on the wrong day.
  int k = 1;
  for (const std::string& line : PageLines(Page)) {
    if (FindNoCase(line, "<font color") != std::string::npos) {
      int value = 0;
      if (k <= 6 && Temperature(line, value)) found.WriteInteger(Day((k - 1) % 3), k <= 3 ? "low" : "hi", value);
      ++k;
    } else if (FindNoCase(line, "title=") != std::string::npos) {
      if (k >= 7 && k <= 15) ConditionLine(line, k, found);
      ++k;
    }
  }
  if (found.Entries().empty()) return false;
  Out.Stamp(kForecastDays);
  Out.Append(found);
  return true;
}

bool ParseWeatherOnlineWind(const std::string& Page, TWeatherCacheWriter& Out) {
  TWeatherCacheWriter found;
  int i = 0;
  for (const std::string& line : PageLines(Page)) {
    if (i == 9) break;
    if (FindNoCase(line, "<td><font face=") == std::string::npos) continue;
    const std::string wind = TextBetween(line, "<b>", "</b>");
    const std::string section = Day(i % 3), part = kParts[i / 3];
    // Counted before the text is looked at, so an empty cell keeps its place and the next ones
    // stay on their day.
    ++i;
    // "NE&nbsp;3" gives direction NE and level 3; without the separator the whole text is the
    // direction.
    const size_t space = wind.find("&nbsp;");
    const std::string direction = Trim(wind.substr(0, space));
    const std::string force = space == std::string::npos ? "" : Trim(wind.substr(space + 6));
    if (!direction.empty()) found.Write(section, part + "_Wind_Direction", direction);
    if (!force.empty()) found.Write(section, part + "_Wind_Level", force);
  }
  if (found.Entries().empty()) return false;
  Out.Append(found);
  return true;
}

std::string ExtractCityPageLink(const std::string& Page, const std::string& Server) {
  static const std::string marker = "/cgi-bin/citybild?";
  for (const std::string& line : PageLines(Page)) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t quote = line.find('"', at);
    if (quote == std::string::npos) return "";
    // The link is a path from the root of the site, running up to the closing quote, so Server
    // goes in front.
    const std::string link = line.substr(at, quote - at);
    return IsPlainAddress(link) ? Server + link : "";
  }
  return "";
}

bool GetWeatherOnlinePlugins(const std::string& aParams) {
  const std::string asked = WeatherParam(aParams, "WeatherServer");
  if (!asked.empty() && !SetWeatherOnlineServer(asked)) {
    LogMessage("A weather server that is not an http or https address was refused: " + asked, kLogWarning);
    return false;
  }
  // The address asked for is used directly, since another run may have replaced the shared one by
  // now.
  const std::string server = asked.empty() ? WeatherOnlineServer() : asked;
  const std::string code = ServiceEscape(WeatherParam(aParams, "CityCode"));
  TWeatherCacheWriter out;
  bool delivered = false;
  // An exception ends the fetching but not the run: what earlier pages delivered is still
  // committed below. The early returns leave the file as it was.
  try {
    const std::string region =
        server + "//cgi-bin/region?PRG=citybild&CONT=cncn&CREG=hkch&LAND=CI&LANG=cn&WMO=" + code;
    const std::string regionPage = FetchWeatherPage(region, aParams);
    if (regionPage.empty()) return false;
    const std::string link = ExtractCityPageLink(regionPage, server);
    const size_t sid = link.find("SID");
    // Four characters skip "SID=". The min keeps substr from throwing when the link ends right
    // after "SID".
    const std::string session = sid == std::string::npos ? "" : link.substr(std::min(link.size(), sid + 4));
    if (link.empty() || session.empty()) return false;
    // Queued once, ahead of both forecast pages, so that the city page adds to the region page's
    // keys instead of clearing them.
    for (int d = 0; d < kForecastDays; ++d) out.Replace(Day(d));
    delivered = ParseWeatherOnlinePage(regionPage, out);
    const std::string cityPage = FetchWeatherPage(link + "&PROVIDER=anwendung", aParams, "Referer: " + region);
    // The parse stands left of the || so that it runs even when the region page has already
    // delivered.
    delivered = ParseWeatherOnlinePage(cityPage, out) || delivered;
    const std::string wind = server + "//cgi-bin/citywind?WMO=" + code + "&LANG=cn&PROVIDER=anwendung&SID=" +
                             session + "w";
    // The result is ignored: wind alone does not count as delivered weather.
    ParseWeatherOnlineWind(FetchWeatherPage(wind, aParams, "Cookie: " + link), out);
  } catch (...) {
  }
  return delivered && out.Commit(WeatherParam(aParams, "WeatherInfoFile"));
}
