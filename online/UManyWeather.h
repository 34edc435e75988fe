#pragma once
// Multi-city weather: today's weather of the Chinese and the world cities
// from the index pages of a weather portal, downloaded on a worker thread,
// cut into city rows and kept in a daily cache file per list; the custom
// cities' cache; and the list of weather plug-ins.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;

// The weather portal, without a trailing "/": [system] ManyWeatherPortalURL.
extern std::string g_ManyWeatherPortalURL;
// A portal page longer than this is not read.
inline constexpr int64_t MaxManyWeatherPage = int64_t{4} << 20;
// The custom cities read at most.
inline constexpr int MaxDIYCities = 5;

// The default city lists ([system] ManyWeatherChinaCitys, ManyWeatherWorldCitys).
extern const char* const DefaultManyWeatherChinaCitys;
extern const char* const DefaultManyWeatherWorldCitys;

// One row of a multi-city list.
struct TCityWeatherRow {
  std::string City, Desc, Low, High, Wind;
  bool operator==(const TCityWeatherRow&) const = default;
};
using TCityWeatherRows = std::vector<TCityWeatherRow>;

// What the page's lists show; the page installs them (GUI thread).
struct TManyWeatherViews {
  // The China (IsChina) or world list takes Rows in place of its rows.
  std::function<void(bool IsChina, const TCityWeatherRows& Rows)> ShowCityRows;
  std::function<void(const TCityWeatherRows& Rows)> ShowDIYRows;
};
extern TManyWeatherViews g_ManyWeatherViews;

// The names of the list being shown, rebuilt by every fill (GUI thread).
extern std::vector<std::string> g_ManyCityList;
// True when Cities holds City (case ignored).
bool CityListed(const std::string& City, const std::vector<std::string>& Cities);

// The city list of the main settings file, split at ",".
std::vector<std::string> ReadManyWeatherCitys(bool IsChina);
// The cache files: "china.ini", "world.ini" and "DIYCity.ini" of g_ManyWeatherPath.
std::string ManyCityCacheFile(bool IsChina);
std::string DIYCityCacheFile();

// Builds the current city list, shows the cached list and starts a download
// when forced or when the cache is not from today.
void FillManyCityWeather(bool IsChina, bool ForceDownload);
// Shows the list's cache, only its cities of the current list; false, the
// list untouched, when the cache is not from today.
bool LoadManyCityCache(bool IsChina);
// The same for the custom cities, every city of the file.
bool LoadDIYCityWeather();

// The parameter string of a download: the proxy entries, and "isChina=0"
// for the world list.
std::string ManyWeatherParams(bool IsChina);
// Starts the list's download; false, and none, while one for the list runs.
bool StartManyWeatherDownload(bool IsChina);
// True while no download runs.
bool ManyWeatherDownloadsIdle();
// Gives every download up (its page is dropped) and waits up to Limit for
// them to end, the GUI thread's events going on; true when none is left.
bool StopManyWeatherDownloads(std::chrono::milliseconds Limit);

// The rows of Page's city table whose cities are in Cities (case ignored),
// in page order, each city once.
TCityWeatherRows ParseManyCityRows(const std::string& Page, bool IsChina, const std::vector<std::string>& Cities);
// The rows of Page for the list's cities of the settings: when there is at
// least one, the cache file is written with them alone and the list shows
// them; otherwise nothing changes. The rows found.
TCityWeatherRows ParseManyCityPage(const std::string& Page, bool IsChina);
// Takes the next city entry off the front of Line; false, Row empty, when
// Line holds none.
bool ParseCityRow(std::string& Line, TCityWeatherRow& Row);

// A custom city's weather of this read goes into the custom cache: the
// first one of a read starts the file anew, stamped today.
void BeginDIYCityRead();
void StoreDIYCityRow(const TCityWeatherRow& Row);

// True when City can name its cache file: not blank, and none of
// "/ \ : ; = ," or "..", nor a control character.
bool IsSafeCityName(const std::string& City);

// The weather plug-ins of the program folder's "Plugins/Weather/": each
// item's text the caption of its description file (default its name), its
// data the plug-in's name. Box's signals are blocked meanwhile.
void FillWeatherPluginList(QComboBox* Box);

// One list's download; it frees itself when it ends.
class TRunManyWeatherThread {
 public:
  explicit TRunManyWeatherThread(std::string Params);
  const std::string Params;
  const bool IsChina;
  std::string Page;
  void Execute();
};
