/*
 * Fills the multi-city weather lists from daily cache files and from the portal's index pages. A
 * fill rebuilds g_ManyCityList, shows a cache stamped today and, when forced or without such a
 * cache, starts a detached download. The worker only fetches the page; parsing, the cache write
 * and the view callback run on the GUI thread through Synchronize. One atomic flag per list keeps
 * a second download of that list from starting, and a shared stop flag cancels running requests.
 * Custom cities have their own cache: BeginDIYCityRead must come before the first StoreDIYCityRow
 * of a read.
 */
#include "online/UManyWeather.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/wkNetWeatherBase.h"
#include "platform/net/Http.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkStrings.h"

// A setting, also set from other units' static initialisation: constant-
// initialised, so it exists before any of it runs.
constinit std::string g_ManyWeatherPortalURL;

// Matched as text against the page's city cells, so a name spelled differently there finds no row.
const char* const DefaultManyWeatherChinaCitys =
    "北京,桂林,张家界,三亚,北海,香港,澳门,深圳,西双版纳,丽江,昆明,厦门,杭州,苏州,黄山市,大连,青岛,烟台,威海,泰安,"
    "承德,秦皇岛,洛阳,成都,乐山,宜昌,延安,嘉峪关,吐鲁番,拉萨";
const char* const DefaultManyWeatherWorldCitys =
    "华盛顿,纽约,芝加哥,洛杉矶,旧金山,温哥华,多伦多,里约热内卢,布宜诺斯艾利斯,东京,首尔,曼谷,吉隆坡,新加坡,悉尼,墨尔本,"
    "惠灵顿,新德里,开罗,开普敦,莫斯科,伊斯坦布尔,雅典,日内瓦,斯德哥尔摩,柏林,巴黎,伦敦,马德里,罗马";

// The callbacks are empty until installed, so each use here tests them first.
TManyWeatherViews g_ManyWeatherViews;
std::vector<std::string> g_ManyCityList;

namespace {

// The list whose download runs: [0] world, [1] China.
std::array<std::atomic<bool>, 2> g_Downloading{};
// Running requests hold this flag's address as their cancel flag; being static, it stays valid for
// detached workers.
std::atomic<bool> g_StoppingDownloads{false};
// The next custom city of a read starts the custom cache anew.
bool g_DIYCacheRestarts = false;

// Year first and zero-padded, so comparing two stamps as strings compares the dates: "2024-09-30"
// < "2024-10-01".
std::string Today() { return FormatDateTime("yyyy-mm-dd", Date()); }

// Blank pieces are dropped: "A,,B" gives A and B. An empty name therefore never gets into a list.
std::vector<std::string> SplitCities(const std::string& Text) {
  TStringList list;
  StrToStrings(Text, &list, ",");
  std::vector<std::string> cities;
  for (int i = 0; i < list.Count(); ++i)
    if (!Trim(list[i]).empty()) cities.push_back(list[i]);
  return cities;
}

// The rows of a cache file stamped today; false when it is older.
bool ReadCache(const std::string& File, bool WithWind, TCityWeatherRows& Rows) {
  const win::TIniFile ini(File);
  // A file that is missing or has no stamp gives "", which sorts before every date and so counts
  // as old.
  if (ini.ReadString("system", "LastUpdate", "") < Today()) return false;
  TStringList sections;
  ini.ReadSections(sections);
  Rows.clear();
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string& city = sections[i];
    // The section with the stamp is no city.
    if (SameText(city, "system")) continue;
    Rows.push_back({city, ini.ReadString(city, "desc", ""), ini.ReadString(city, "low", ""),
                    ini.ReadString(city, "high", ""), WithWind ? ini.ReadString(city, "wind", "") : ""});
  }
  return true;
}

// The city's name is the section, so writing a city again replaces its values.
void WriteRow(const win::TIniFile& Ini, const TCityWeatherRow& Row, bool WithWind) {
  Ini.WriteString(Row.City, "desc", Row.Desc);
  Ini.WriteString(Row.City, "low", Row.Low);
  Ini.WriteString(Row.City, "high", Row.High);
  if (WithWind) Ini.WriteString(Row.City, "wind", Row.Wind);
}

// File holds today's stamp and Rows alone once all of it is written.
bool WriteCache(const std::string& File, const TCityWeatherRows& Rows, bool WithWind) {
  // The rows go to a work file first, so a write that fails midway leaves File as it was.
  const std::string work = File + ".new";
  // A work file left by an interrupted write would mix its sections with the new rows.
  DeleteFile(work);
  bool written = false;
  {
    win::TProfileWriteBuffer buffered(work);
    const win::TIniFile ini(work);
    ini.WriteString("system", "LastUpdate", Today());
    for (const TCityWeatherRow& row : Rows) WriteRow(ini, row, WithWind);
    written = buffered.Flush();
  }
  // Renamed only after the inner block has closed the buffer and Flush has reported success.
  if (written && RenameFile(work, File)) return true;
  DeleteFile(work);
  LogMessage("The multi-city weather cache cannot be written: " + File, 3);
  return false;
}

}  // namespace

bool CityListed(const std::string& City, const std::vector<std::string>& Cities) {
  return std::any_of(Cities.begin(), Cities.end(), [&](const std::string& c) { return SameText(c, City); });
}

std::vector<std::string> ReadManyWeatherCitys(bool IsChina) {
  const win::TIniFile ini(g_IniFile);
  return SplitCities(IsChina ? ini.ReadString("system", "ManyWeatherChinaCitys", DefaultManyWeatherChinaCitys)
                             : ini.ReadString("system", "ManyWeatherWorldCitys", DefaultManyWeatherWorldCitys));
}

std::string ManyCityCacheFile(bool IsChina) { return g_ManyWeatherPath + (IsChina ? "china.ini" : "world.ini"); }

std::string DIYCityCacheFile() { return g_ManyWeatherPath + "DIYCity.ini"; }

// The list must be set before LoadManyCityCache, which filters the cached rows by it. A forced
// fill still shows today's cache, until the download's rows take its place.
void FillManyCityWeather(bool IsChina, bool ForceDownload) {
  g_ManyCityList = ReadManyWeatherCitys(IsChina);
  const bool fresh = LoadManyCityCache(IsChina);
  if (ForceDownload || !fresh) StartManyWeatherDownload(IsChina);
}

bool LoadManyCityCache(bool IsChina) {
  TCityWeatherRows rows;
  if (!ReadCache(ManyCityCacheFile(IsChina), IsChina, rows)) return false;
  // A cache written before the list changed shows only the listed cities.
  std::erase_if(rows, [](const TCityWeatherRow& row) { return !CityListed(row.City, g_ManyCityList); });
  if (g_ManyWeatherViews.ShowCityRows) g_ManyWeatherViews.ShowCityRows(IsChina, rows);
  // True tells that the cache is from today, even when no row was left to show.
  return true;
}

bool LoadDIYCityWeather() {
  TCityWeatherRows rows;
  if (!ReadCache(DIYCityCacheFile(), true, rows)) return false;
  if (g_ManyWeatherViews.ShowDIYRows) g_ManyWeatherViews.ShowDIYRows(rows);
  return true;
}

// Only the world list is marked; the worker takes a string without the mark as China.
std::string ManyWeatherParams(bool IsChina) {
  TWeatherParams params = WeatherProxyParams();
  if (!IsChina) params.Set("isChina", "0");
  return params.Text();
}

bool StartManyWeatherDownload(bool IsChina) {
  // exchange tests and claims the flag in one step, so two calls cannot both start a download.
  if (g_Downloading[IsChina].exchange(true)) return false;
  try {
    // The closure owns the worker object, which is freed when the detached thread ends.
    std::thread([run = std::make_unique<TRunManyWeatherThread>(ManyWeatherParams(IsChina))] {
      run->Execute();
    }).detach();
  } catch (const std::exception&) {
    // No thread will run Execute to clear the flag, and left set it would block this list for the
    // rest of the run.
    g_Downloading[IsChina] = false;
    return false;
  }
  return true;
}

bool ManyWeatherDownloadsIdle() { return !g_Downloading[0] && !g_Downloading[1]; }

// The GUI thread's events must go on during the wait: a worker inside Synchronize ends only after
// the GUI thread has served it. The flag is lowered whether or not the wait succeeded, or later
// downloads would be cancelled at once.
bool StopManyWeatherDownloads(std::chrono::milliseconds Limit) {
  g_StoppingDownloads = true;
  const bool idle = vcl::WaitUntil(ManyWeatherDownloadsIdle, Limit);
  g_StoppingDownloads = false;
  return idle;
}

// this->Params is the member, initialised first by declaration order; the parameter of the same
// name has been moved from by then.
TRunManyWeatherThread::TRunManyWeatherThread(std::string Params)
    : Params(std::move(Params)), IsChina(GetDelimitedValue(this->Params, "isChina", ";") != "0") {}

// An exception leaving a thread's function would end the program, so it is logged here instead.
void TRunManyWeatherThread::Execute() {
  try {
    net::THttpRequest request =
        IDHTTPRequest(g_ManyWeatherPortalURL + (IsChina ? "/china/index.html" : "/world/index.html"), Params);
    request.MaxReplyBytes = MaxManyWeatherPage;
    request.Cancel = &g_StoppingDownloads;
    net::THttpResult result = net::HttpGet(request);
    if (result.Ok) Page = std::move(result.Body);
    // The stop flag is tested again because the page may have arrived just before the stop.
    // Synchronize waits for the parse, so the lambda may use this object.
    if (!Page.empty() && !g_StoppingDownloads) vcl::Synchronize([this] { ParseManyCityPage(Page, IsChina); });
  } catch (const std::exception& e) {
    LogMessage("The multi-city weather download failed: " + std::string(e.what()), 3);
  }
  // Cleared last, on success and on failure: an idle list has no parse still pending.
  g_Downloading[IsChina] = false;
}

// A row is kept when its city is listed and not yet taken; of duplicates the first wins.
TCityWeatherRows ParseManyCityRows(const std::string& Page, bool IsChina, const std::vector<std::string>& Cities) {
  TStringList lines;
  lines.SetText(Page);
  const std::string header = IsChina ? "风向风力" : "最高温度";
  TCityWeatherRows rows;
  // The whole table stands on the second line after its header, which is
  // not the page's last.
  for (int i = 0; i + 2 < lines.Count() - 1; ++i) {
    if (lines[i].find(header) == std::string::npos) continue;
    // A copy, since ParseCityRow cuts each entry off the front until none is left.
    std::string line = lines[i + 2];
    TCityWeatherRow row;
    while (ParseCityRow(line, row)) {
      const bool known = std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return SameText(r.City, row.City); });
      if (known || !CityListed(row.City, Cities)) continue;
      // The world cache stores no wind, so fresh rows and cached rows look the same.
      if (!IsChina) row.Wind.clear();
      rows.push_back(row);
    }
  }
  return rows;
}

// Runs on the GUI thread. The rows are shown even when the cache could not be written.
TCityWeatherRows ParseManyCityPage(const std::string& Page, bool IsChina) {
  // The page's own list: another list may be shown by now.
  const TCityWeatherRows rows = ParseManyCityRows(Page, IsChina, ReadManyWeatherCitys(IsChina));
  if (rows.empty()) return rows;  // a broken page keeps the cache as it was
  WriteCache(ManyCityCacheFile(IsChina), rows, IsChina);
  if (g_ManyWeatherViews.ShowCityRows) g_ManyWeatherViews.ShowCityRows(IsChina, rows);
  return rows;
}

// Each success removes at least one "</font>" from Line, so a loop over it ends.
bool ParseCityRow(std::string& Line, TCityWeatherRow& Row) {
  static const std::string open = "<font color=#005FC9>", close = "</font>";
  Row = {};
  const size_t a = Line.find(open), b = Line.find(close);
  if (a == std::string::npos || b == std::string::npos) return false;
  // The opening mark has 20 characters: with a = 0 and "Rome", b is 24 and substr(20, 4) gives the
  // name. A closing mark that comes first leaves City empty, and the row matches no listed city.
  if (b > a + open.size()) Row.City = Line.substr(a + open.size(), b - a - open.size());
  // "</font>" and the five characters after it go.
  Line = b + 12 < Line.size() ? Line.substr(b + 12) : "";
  // From "<td>Sun</td><td>3℃</td><td>9℃</td><td>NW</td><td>x</td></tr><tr" come Sun, 3℃, 9℃ and
  // NW. The degree sign belongs to the searched marks, so it is added back.
  Row.Desc = StrBetween(Line, "<td>", "</td>");
  Row.Low = StrBetween(Line, "</td><td>", "℃</td>") + "℃";
  Row.High = StrBetween(Line, "℃</td><td>", "℃</td>") + "℃";
  const std::string tail = StrBetween(Line, "℃</td><td>", "</td></tr><tr");
  Row.Wind = TextBefore("</td>", TextAfter("</td><td>", tail));
  return true;
}

void BeginDIYCityRead() { g_DIYCacheRestarts = true; }

void StoreDIYCityRow(const TCityWeatherRow& Row) {
  if (g_DIYCacheRestarts) {
    // The flag stays up when the write fails, so the next city tries to start the file again
    // instead of being added to an older day's rows.
    g_DIYCacheRestarts = !WriteCache(DIYCityCacheFile(), {Row}, true);
    return;
  }
  // Adds to the file this read has started; the stamp is already there.
  WriteRow(win::TIniFile(DIYCityCacheFile()), Row, true);
}

// A lead byte without a valid second byte is not skipped as a pair: the byte after it is tested
// alone, so a "/" there is still refused.
bool IsSafeCityName(const std::string& City) {
  if (Trim(City).empty() || City.find("..") != std::string::npos) return false;
  for (size_t i = 0; i < City.size(); ++i) {
    const auto c = static_cast<unsigned char>(City[i]);
    // A double-byte character's second byte may be "\\".
    const auto next = i + 1 < City.size() ? static_cast<unsigned char>(City[i + 1]) : 0;
    if (IsLeadByte(City[i]) && next >= 0x40 && next != 0x7F) {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::string_view("/\\:;=,").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return true;
}

void FillWeatherPluginList(QComboBox* Box) {
  // clear and the first addItem change the current index, which would otherwise reach the box's
  // listeners like a user's choice.
  const QSignalBlocker blocker(Box);
  Box->clear();
  TStringList names;
  ListFilesInto(g_AppPath + "Plugins/Weather/", "*.tnp", &names, false, false);
  for (int i = 0; i < names.Count(); ++i) {
    const std::string& name = names[i];
    const std::string caption = win::TIniFile(g_AppPath + "Plugins/Weather/" + name + ".ini")
                                    .ReadString("system", "Caption", name);
    Box->addItem(ToQ(caption), ToQ(name));
  }
}
