// Multi-city weather against a local portal serving the fixture pages: the
// city rows of a page, the daily caches and when a list downloads, one
// download per list, the parameter string, the custom cities' cache, the
// names a custom city may have and the plug-in list.
#include "online/UManyWeather.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <chrono>
#include <string>
#include <vector>

#include "online/uWeatherGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"

namespace {

using TRows = TCityWeatherRows;

// These two are file paths, not page texts; the tests read them with ReadBytes where they need the
// content.
const std::string kChinaPage = TestDataFile("weather/ManyChina.html");
const std::string kWorldPage = TestDataFile("weather/ManyWorld.html");

const TRows kChinaRows = {
    {"北京", "多云", "3℃", "12℃", "北风3-4级"}, {"桂林", "小雨", "9℃", "15℃", "微风"},
    {"三亚", "晴", "21℃", "28℃", "东风2级"},    {"香港", "多云", "17℃", "22℃", "东北风3级"},
    {"昆明", "晴", "6℃", "19℃", "西南风2级"},   {"杭州", "阴", "5℃", "11℃", "北风2级"},
    {"成都", "小雨", "7℃", "12℃", "微风"},      {"拉萨", "晴", "-6℃", "10℃", "西风3级"},
    {"大连", "晴", "-1℃", "6℃", "北风5级"},     {"青岛", "多云", "1℃", "8℃", "北风4级"},
    {"厦门", "多云", "13℃", "19℃", "东北风3级"}, {"丽江", "晴", "2℃", "16℃", "西南风2级"},
};
// The world page has no wind column, so the fifth field stays empty. Tests pick rows by index, 2
// for 东京 and 4 for 伦敦, so a change of order here changes what they expect.
const TRows kWorldRows = {
    {"华盛顿", "晴", "-1℃", "8℃", ""}, {"纽约", "多云", "2℃", "7℃", ""},    {"东京", "晴", "5℃", "14℃", ""},
    {"首尔", "多云", "-4℃", "4℃", ""}, {"伦敦", "小雨", "6℃", "10℃", ""},   {"巴黎", "阴", "5℃", "9℃", ""},
    {"悉尼", "晴", "19℃", "27℃", ""},  {"莫斯科", "小雪", "-9℃", "-4℃", ""}, {"开罗", "晴", "12℃", "22℃", ""},
    {"新加坡", "雷阵雨", "25℃", "31℃", ""}, {"柏林", "阴", "1℃", "5℃", ""},
};

// Splits the default list at its commas. The loop takes each piece that ends in a comma, and the
// push after it takes the last one: "a,b" gives "a" inside the loop and "b" after it.
std::vector<std::string> Defaults(bool IsChina) {
  const std::string text = IsChina ? DefaultManyWeatherChinaCitys : DefaultManyWeatherWorldCitys;
  std::vector<std::string> cities;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    cities.push_back(text.substr(start, comma - start));
  cities.push_back(text.substr(start));
  return cities;
}

// The multi-city folder and the settings of a temporary folder, a stopped
// clock on 2024-05-20, the portal serving both pages, the lists' views
// recorded.
class ManyWeatherTest : public testing::Test {
 protected:
  // The old values of the globals are already in saved_ when this body runs, because member
  // initialisers come first; that is what lets the body overwrite them.
  ManyWeatherTest() {
    g_ManyWeatherPath = dir / "ManyWeather/";
    ForceDirectories(g_ManyWeatherPath);
    g_IniFile = dir / "Tandrel.ini";
    g_AppPath = dir.Path();
    WriteBytes(g_IniFile, "[system]\r\nUseProxySet=0\r\n");
    InstallClock(&clock);
    portal.Page("/china/index.html", ReadBytes(kChinaPage));
    portal.Page("/world/index.html", ReadBytes(kWorldPage));
    portal.Start();
    g_ManyWeatherPortalURL = portal.Url("");
    // The views store what they are given, replacing the rows from before. A test can therefore
    // tell "not shown" from "shown" by what it put into china, world or diy beforehand.
    g_ManyWeatherViews.ShowCityRows = [this](bool IsChina, const TRows& Rows) { (IsChina ? china : world) = Rows; };
    g_ManyWeatherViews.ShowDIYRows = [this](const TRows& Rows) { diy = Rows; };
  }
  ~ManyWeatherTest() override {
    // This has to come first: a download still running could otherwise reach the views, which
    // point at this object, or read the clock and the paths while they are taken down. EXPECT is
    // used because a fatal assertion cannot stand in a destructor, and the clean-up below has to
    // go on in either case.
    EXPECT_TRUE(ProcessEventsUntil(ManyWeatherDownloadsIdle, 10000));
    g_ManyWeatherViews = {};
    g_ManyCityList.clear();
    InstallClock(nullptr);
    g_ManyWeatherPath = saved_[0];
    g_IniFile = saved_[1];
    g_AppPath = saved_[2];
    g_ManyWeatherPortalURL = saved_[3];
  }

  // A cache file of a list stamped Day holding Rows.
  static void WriteCache(const std::string& File, const std::string& Day, const TRows& Rows) {
    // One section for the stamp, then one for each city. A row without wind still gets an empty
    // "wind=" line here, whereas the program leaves the key out of the world cache.
    std::string text = "[system]\r\nLastUpdate=" + Day + "\r\n";
    for (const auto& r : Rows)
      text += "[" + r.City + "]\r\ndesc=" + r.Desc + "\r\nlow=" + r.Low + "\r\nhigh=" + r.High + "\r\nwind=" + r.Wind +
              "\r\n";
    WriteBytes(File, text);
  }
  static std::string Stamp(const std::string& File) {
    return win::GetPrivateProfileString("system", "LastUpdate", "", File);
  }
  // Counts over the whole life of the portal, so a test with several rounds has to compare with
  // the count taken before the round.
  size_t Requests(const std::string& Path) const {
    size_t n = 0;
    for (const auto& request : portal.Requests()) n += request.Target == Path;
    return n;
  }
  // Handles Qt events while it waits, up to ten seconds. Tests call it before they look at what a
  // download delivered.
  static bool Idle() { return ProcessEventsUntil(ManyWeatherDownloadsIdle, 10000); }

  TempDir dir;
  // Ten o'clock in the morning: the time is a fraction of a day, 10 / 24.
  TFakeClock clock{EncodeDate(2024, 5, 20) + 10.0 / 24};
  THttpPeer portal;
  TRows china, world, diy;
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr};

 private:
  const std::string saved_[4] = {g_ManyWeatherPath, g_IniFile, g_AppPath, g_ManyWeatherPortalURL};
};

// A call takes the name and cuts the line behind it; the data cells stay in front for the next
// search to pass over. A line without a complete city link comes back unchanged with false, so a
// loop over a line has to end on false.
TEST(ParseCityRowTest, TakesTheNextCityEntryOffTheFrontOfTheLine) {
  // The cut goes five characters beyond "</font>", the length of "</td>". In
  // "x</font>12345<font..." that removes 8 + 5 = 13 characters and leaves the link in place,
  // although the call reports a row with an empty name. Temperatures carry "℃" even when their
  // cell is missing, so a row without cells has "℃" alone.
  const struct {
    const char* name;
    std::string line;
    bool found;
    TCityWeatherRow row;
    std::string rest;  // what the line holds afterwards
  } cases[] = {
      {"the example row",
       "<tr><td><font color=#005FC9>北京</font></td><td>多云</td><td>3℃</td><td>12℃</td><td>北风3-4级</td></tr><tr>",
       true,
       {"北京", "多云", "3℃", "12℃", "北风3-4级"},
       "<td>多云</td><td>3℃</td><td>12℃</td><td>北风3-4级</td></tr><tr>"},
      {"a world row has no wind",
       "<td><font color=#005FC9>东京</font></td><td>晴</td><td>5℃</td><td>14℃</td></tr><tr>",
       true,
       {"东京", "晴", "5℃", "14℃", ""},
       "<td>晴</td><td>5℃</td><td>14℃</td></tr><tr>"},
      {"no city link", "<td>北京</td><td>多云</td>", false, {}, "<td>北京</td><td>多云</td>"},
      {"no end of the link", "<font color=#005FC9>北京<td>多云</td>", false, {}, "<font color=#005FC9>北京<td>多云</td>"},
      {"an end before the link drops it", "x</font>12345<font color=#005FC9>A</font>", true, {"", "", "℃", "℃", ""},
       "<font color=#005FC9>A</font>"},
      {"the line ends right after the link", "<font color=#005FC9>A</font>", true, {"A", "", "℃", "℃", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = c.line;
    // The row starts with old text in every field, so a call that finds nothing has to clear it
    // and not merely leave it alone.
    TCityWeatherRow row{"stale", "stale", "stale", "stale", "stale"};
    EXPECT_EQ(ParseCityRow(line, row), c.found);
    EXPECT_EQ(row, c.found ? c.row : TCityWeatherRow{});
    EXPECT_EQ(line, c.rest);
  }
}

TEST(ParseManyCityRowsTest, TheMultiCityPagesGiveTheExpectedLists) {
  // The third case asks for 伦敦 before 东京 and gets 东京 first: the result does not follow the order
  // of the list asked for. Cities that the page lacks are left out without an error.
  const struct {
    const char* name;
    std::string page;
    bool isChina;
    std::vector<std::string> cities;
    TRows rows;
  } cases[] = {
      {"China, default cities: 石家庄 and 哈尔滨 are not listed", kChinaPage, true, Defaults(true), kChinaRows},
      {"world, default cities: 平壤 is not listed", kWorldPage, false, Defaults(false), kWorldRows},
      {"two world cities", kWorldPage, false, {"伦敦", "东京"}, {kWorldRows[2], kWorldRows[4]}},
      {"a list without any city of the page", kChinaPage, true, {"纽约"}, {}},
      {"the world page has no China header", kWorldPage, true, Defaults(true), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseManyCityRows(ReadBytes(c.page), c.isChina, c.cities), c.rows);
  }
}

TEST(ParseManyCityRowsTest, EveryPrefixOfAPageReadsOnlyWhatItHolds) {
  for (const auto& [file, isChina] : {std::pair{kChinaPage, true}, std::pair{kWorldPage, false}}) {
    const std::string page = ReadBytes(file);
    const TRows full = ParseManyCityRows(page, isChina, Defaults(isChina));
    // Cuts the page after every single byte, so it also ends inside tags, inside names and between
    // the bytes of one character. The bounds include the empty text at 0 and the whole page at
    // page.size().
    for (size_t n = 0; n <= page.size(); ++n) {
      const TRows rows = ParseManyCityRows(page.substr(0, n), isChina, Defaults(isChina));
      // A cut row may come out with wrong or empty cells, so the number of rows is compared here
      // and not their content; a cut must not add any.
      ASSERT_LE(rows.size(), full.size()) << n;
      // The table's line is whole once the page goes on after it.
      if (n == page.size()) {
        EXPECT_EQ(rows, full);
      }
    }
  }
}

TEST(ParseManyCityRowsTest, ACityOnThePageTwiceIsListedOnce) {
  std::string page = ReadBytes(kChinaPage);
  const std::string row = "<td><font color=#005FC9>北京</font></td><td>晴</td><td>1℃</td><td>2℃</td><td>无风</td></tr><tr>";
  // The second entry has other values, 1℃ and 2℃, so the comparison shows which of the two was
  // kept: the page's own with 3℃ and 12℃.
  page.insert(page.find("<td colspan"), row);
  const TRows rows = ParseManyCityRows(page, true, {"北京"});
  EXPECT_EQ(rows, TRows{kChinaRows[0]});
}

// Two moments are checked in each round: right after the call, when nothing but today's cache may
// be on show, and again when the download has ended. A forced refresh does both, showing the cache
// first and the new page later.
TEST_F(ManyWeatherTest, TodaysCacheShowsWithoutADownloadAndAnOlderOneOnlyAfterIt) {
  const struct {
    const char* name;
    const char* stamp;  // nullptr: no cache file
    bool force;
    bool downloads;
  } cases[] = {
      {"today's cache", "2024-05-20", false, false},
      {"today's cache, refreshed", "2024-05-20", true, true},
      {"yesterday's cache", "2024-05-19", false, true},
      {"a cache without a stamp", "", false, true},
      {"no cache", nullptr, false, true},
  };
  // Two cities with values unlike those of the page, so cached and downloaded rows cannot be
  // mistaken for each other.
  const TRows cached = {{"北京", "晴", "1℃", "9℃", "微风"}, {"桂林", "阴", "8℃", "14℃", "北风2级"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left a file stamped today, which would turn the "no cache" case into the
    // first one.
    DeleteFile(ManyCityCacheFile(true));
    if (c.stamp) WriteCache(ManyCityCacheFile(true), c.stamp, cached);
    china.clear();
    const size_t before = Requests("/china/index.html");
    FillManyCityWeather(true, c.force);
    // An older cache is not shown at all: the list waits for the download.
    EXPECT_EQ(china, c.stamp && std::string(c.stamp) == "2024-05-20" ? cached : TRows{});
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Requests("/china/index.html") - before, c.downloads ? 1u : 0u);
    EXPECT_EQ(china, c.downloads ? kChinaRows : cached);
    EXPECT_EQ(Stamp(ManyCityCacheFile(true)), "2024-05-20");
  }
  EXPECT_EQ(Requests("/world/index.html"), 0u);
}

TEST_F(ManyWeatherTest, TheDownloadStoresOnlyTheListedCitiesAndACacheShowsOnlyThem) {
  // "平壤x" is not on the page; the download has to pass over it and still deliver the other two.
  WriteBytes(g_IniFile, "[system]\r\nUseProxySet=0\r\nManyWeatherWorldCitys=东京,伦敦,平壤x\r\n");
  FillManyCityWeather(false, false);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(world, (TRows{kWorldRows[2], kWorldRows[4]}));
  const win::TIniFile cache(ManyCityCacheFile(false));
  TStringList sections;
  cache.ReadSections(sections);
  // The stored file holds the stamp's section and the two cities found, so neither the page's
  // other cities nor the name without a match left a section.
  EXPECT_EQ(sections.Text(), "system\r\n东京\r\n伦敦\r\n");
  EXPECT_FALSE(cache.ValueExists("东京", "wind")) << "the world list has no wind";
  EXPECT_EQ(cache.ReadString("伦敦", "low", ""), "6℃");

  // A cache of today written before the list changed.
  WriteBytes(g_IniFile, "[system]\r\nManyWeatherWorldCitys=伦敦\r\n");
  // No wait follows this fill: the file is from today, so the rows come from it before the call
  // returns. It still holds 东京, so the list has to be applied when a cache is shown and not merely
  // when it is stored.
  world.clear();
  FillManyCityWeather(false, false);
  EXPECT_EQ(world, TRows{kWorldRows[4]});
  EXPECT_EQ(g_ManyCityList, std::vector<std::string>{"伦敦"});
}

TEST_F(ManyWeatherTest, APageWithoutRowsKeepsTheCacheAndTheListAsTheyWere) {
  const TRows cached = {{"北京", "晴", "1℃", "9℃", "微风"}};
  WriteCache(ManyCityCacheFile(true), "2024-05-19", cached);
  const std::string before = ReadBytes(ManyCityCacheFile(true));
  // Set by hand because ParseManyCityPage is called directly here; otherwise FillManyCityWeather
  // puts the list in place.
  g_ManyCityList = Defaults(true);
  const std::string page = ReadBytes(kChinaPage);
  // The three pages fail in different ways: no weather page at all, the right page cut off before
  // its table, and a sound page of the other list.
  for (const std::string& broken : {std::string("<html>garbage</html>"), page.substr(0, page.find("<table class=\"list\">")),
                                    ReadBytes(kWorldPage)}) {
    // A marker row, since an empty china could not show whether the view had been called with an
    // empty list.
    china = {{"shown"}};
    EXPECT_TRUE(ParseManyCityPage(broken, true).empty());
    EXPECT_EQ(china, TRows{{"shown"}});
    EXPECT_EQ(ReadBytes(ManyCityCacheFile(true)), before) << "not stamped today";
  }
  EXPECT_FALSE(LoadManyCityCache(true)) << "so the next fill downloads again";
}

TEST_F(ManyWeatherTest, AFailedOrOversizedDownloadChangesNothing) {
  THttpPeer broken;
  std::string huge = ReadBytes(kChinaPage);
  // The start of this reply is a complete, valid page, so nothing but its size can be the reason
  // to refuse it. The added blanks alone are as many bytes as the limit.
  huge.append(static_cast<size_t>(MaxManyWeatherPage), ' ');
  broken.Page("/china/index.html", huge);
  broken.Page("/world/index.html", "missing", 404);
  broken.Start();
  g_ManyWeatherPortalURL = broken.Url("");
  for (bool isChina : {true, false}) {
    SCOPED_TRACE(isChina);
    FillManyCityWeather(isChina, true);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(FileExists(ManyCityCacheFile(isChina)));
  }
  EXPECT_TRUE(china.empty());
  EXPECT_TRUE(world.empty());
  // One request for each list: neither the oversized page nor the 404 is tried again.
  EXPECT_EQ(broken.Requests().size(), 2u);
}

TEST_F(ManyWeatherTest, OneDownloadPerListAtATime) {
  THttpPeer slow;
  // The reply is held back until Release, so the first download is certain to be still running
  // when the second one is attempted.
  slow.HeldPage("/china/index.html", ReadBytes(kChinaPage));
  slow.Page("/world/index.html", ReadBytes(kWorldPage));
  slow.Start();
  g_ManyWeatherPortalURL = slow.Url("");
  g_ManyCityList = Defaults(true);
  ASSERT_TRUE(StartManyWeatherDownload(true));
  ASSERT_TRUE(slow.WaitForRequests(1));
  EXPECT_FALSE(StartManyWeatherDownload(true)) << "the China list downloads already";
  // A forced fill has no result to check; that it started nothing shows in the count of China
  // requests below.
  FillManyCityWeather(true, true);
  EXPECT_FALSE(ManyWeatherDownloadsIdle());
  // The world list has a download of its own.
  EXPECT_TRUE(StartManyWeatherDownload(false));
  slow.Release();
  ASSERT_TRUE(Idle());
  // Counted before the next start, so this covers the first download, the refused second one and
  // the forced fill together.
  size_t chinaRequests = 0;
  for (const auto& request : slow.Requests()) chinaRequests += request.Target == "/china/index.html";
  EXPECT_EQ(chinaRequests, 1u);
  EXPECT_TRUE(StartManyWeatherDownload(true)) << "once it has ended, the next may start";
  ASSERT_TRUE(Idle());
}

TEST_F(ManyWeatherTest, TheWorldParametersEndWithIsChinaZeroAndChinaHasNone) {
  // UseProxySet=2 in the settings becomes UseProxySet=1 in the parameters, together with server
  // and port; with 0 there are no proxy pairs at all. A parameter string without isChina means the
  // China list, so an empty string is a complete one.
  const struct {
    const char* settings;
    std::string china, world;
  } cases[] = {
      {"UseProxySet=0", "", "isChina=0"},
      {"UseProxySet=2\r\nProxyServer=127.0.0.1\r\nProxyPort=3128",
       "UseProxySet=1;ProxyServer=127.0.0.1;ProxyPort=3128",
       "UseProxySet=1;ProxyServer=127.0.0.1;ProxyPort=3128;isChina=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteBytes(g_IniFile, std::string("[system]\r\n") + c.settings + "\r\n");
    EXPECT_EQ(ManyWeatherParams(true), c.china);
    EXPECT_EQ(ManyWeatherParams(false), c.world);
    EXPECT_TRUE(TRunManyWeatherThread(ManyWeatherParams(true)).IsChina);
    EXPECT_FALSE(TRunManyWeatherThread(ManyWeatherParams(false)).IsChina);
  }
  EXPECT_TRUE(TRunManyWeatherThread("isChina=1").IsChina);
}

TEST_F(ManyWeatherTest, TheWorldDownloadGoesThroughTheSettingsProxy) {
  THttpPeer proxy;
  proxy.ActAsProxy();
  proxy.Start();
  WriteBytes(g_IniFile, "[system]\r\nUseProxySet=2\r\nProxyServer=127.0.0.1\r\nProxyPort=" +
                            std::to_string(proxy.Port()) + "\r\n");
  // Names under .example are reserved and lead to no real server, so a request can arrive solely
  // by way of the proxy. A proxy is sent the full address in place of the path, which is what the
  // last check compares.
  g_ManyWeatherPortalURL = "http://weather.tandrel.example";
  FillManyCityWeather(false, true);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Target, "http://weather.tandrel.example/world/index.html");
}

TEST_F(ManyWeatherTest, TheFirstCustomCityOfAReadStartsTheCacheAnew) {
  WriteCache(DIYCityCacheFile(), "2024-05-19", {{"旧城", "晴", "1℃", "2℃", "微风"}});
  EXPECT_FALSE(LoadDIYCityWeather());
  // Beginning a read does not touch the file. The first row stored afterwards replaces the old
  // content and sets today's stamp, and the rows after it are added; if each row began anew, 上海
  // alone would be left.
  BeginDIYCityRead();
  EXPECT_FALSE(LoadDIYCityWeather()) << "a read that delivers nothing leaves the old cache";
  const TRows rows = {{"北京", "多云", "3℃", "12℃", "北风3级"}, {"上海", "晴", "9℃", "15℃", ""}};
  for (const auto& row : rows) StoreDIYCityRow(row);
  EXPECT_EQ(Stamp(DIYCityCacheFile()), "2024-05-20");
  ASSERT_TRUE(LoadDIYCityWeather());
  EXPECT_EQ(diy, rows);
}

TEST(IsSafeCityNameTest, ACityNamesAFileOnlyWithoutPathOrListCharacters) {
  // The name is judged by characters and not by bytes: in "\x81\x5C" the second byte looks like a
  // backslash but belongs to the character before it. In "\x81\n" the line feed cannot be such a
  // second byte, so it counts as a control character. One dot is allowed, as in "St. Louis", but
  // two in a row are not, even inside a name.
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"北京", true},         {"New York", true},  {"黄山市", true},  {"St. Louis", true},
      {"\x81\x5C", true},     // a double-byte character ending in "\"
      {"", false},            {"  ", false},       {"../x", false},   {"..", false},
      {"a/b", false},         {"a\\b", false},     {"C:x", false},    {"a;b", false},
      {"a=b", false},         {"a,b", false},      {"a\tb", false},   {"a\nb", false},
      {"a\x7F", false},       {"\x81\n", false},   {"x..y", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeCityName(c.name), c.safe) << c.name;
}

TEST_F(ManyWeatherTest, ThePluginListHoldsEveryPluginWithItsCaption) {
  // The .tnp files decide what is listed, so Delta, which has just an .ini, must not appear. The
  // order goes by file name and not by caption, whatever the order in which the files were
  // written. The name stays in the item's data, where the caption cannot hide it.
  ForceDirectories(g_AppPath + "Plugins/Weather");
  for (const char* name : {"Beta", "Alpha", "Gamma"}) WriteBytes(g_AppPath + "Plugins/Weather/" + name + ".tnp", "{}");
  WriteBytes(g_AppPath + "Plugins/Weather/Alpha.ini", "[system]\r\nCaption=天气甲\r\n");
  WriteBytes(g_AppPath + "Plugins/Weather/Gamma.ini", "[system]\r\nAuthor=x\r\n");
  WriteBytes(g_AppPath + "Plugins/Weather/Delta.ini", "[system]\r\nCaption=no plug-in\r\n");
  QComboBox box;
  // An entry from before has to be gone after the fill. It is added before the signal is
  // connected, so the change it causes itself is not counted.
  box.addItem(QStringLiteral("old"));
  int changes = 0;
  QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
  FillWeatherPluginList(&box);
  std::vector<std::string> items;
  for (int i = 0; i < box.count(); ++i) items.push_back(FromQ(box.itemText(i)) + "/" + FromQ(box.itemData(i).toString()));
  EXPECT_EQ(items, (std::vector<std::string>{"天气甲/Alpha", "Beta/Beta", "Gamma/Gamma"}));
  // Clearing and refilling the box would normally move its current index, so the fill has to keep
  // the signal back; otherwise listeners would take it for a choice by the user.
  EXPECT_EQ(changes, 0);
}

}  // namespace

namespace {

TEST_F(ManyWeatherTest, ADownloadFillsItsOwnListWhileAnotherIsShownAndGivesUpAfterTheTimeLimit) {
  WriteCache(ManyCityCacheFile(true), "2024-05-20", {kChinaRows[0]});
  // The world download runs while the next call switches g_ManyCityList to the China cities. If
  // the arriving page were filtered by that shared list, no world city would match, so the
  // download has to carry its own list.
  FillManyCityWeather(false, true);
  FillManyCityWeather(true, false);  // the China list is shown from its cache meanwhile
  ASSERT_TRUE(Idle());
  EXPECT_EQ(g_ManyCityList, Defaults(true));
  EXPECT_EQ(world, kWorldRows);
  EXPECT_EQ(Stamp(ManyCityCacheFile(false)), "2024-05-20");

  THttpPeer silent;
  silent.HeldPage("/china/index.html", ReadBytes(kChinaPage));
  silent.Start();
  g_ManyWeatherPortalURL = silent.Url("");
  const std::chrono::milliseconds limit = g_HTTPTimeLimit;
  // Set before the download starts and put back before any check, so that a failing check cannot
  // leave 300 milliseconds behind for later tests. The wait of 5 seconds is far longer than the
  // limit, so running out of it means the download did not give up.
  g_HTTPTimeLimit = std::chrono::milliseconds(300);
  china.clear();
  ASSERT_TRUE(StartManyWeatherDownload(true));
  const bool gaveUp = ProcessEventsUntil(ManyWeatherDownloadsIdle, 5000);
  g_HTTPTimeLimit = limit;
  silent.Release();
  EXPECT_TRUE(gaveUp);
  EXPECT_TRUE(china.empty());
}

TEST_F(ManyWeatherTest, StoppingTheDownloadsGivesThemUpAndDropsTheirPages) {
  THttpPeer slow;
  slow.HeldPage("/china/index.html", ReadBytes(kChinaPage));
  slow.Start();
  g_ManyWeatherPortalURL = slow.Url("");
  g_ManyCityList = Defaults(true);
  ASSERT_TRUE(StartManyWeatherDownload(true));
  // The stop should meet a request that is already waiting for its reply, not one that has yet to
  // be sent.
  ASSERT_TRUE(slow.WaitForRequests(1));
  const auto start = std::chrono::steady_clock::now();
  // The page is still held at this point, so the download cannot have ended by receiving it; it
  // has to be given up. True means that this happened within the time allowed.
  EXPECT_TRUE(StopManyWeatherDownloads(std::chrono::seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "before the page came";
  slow.Release();
  EXPECT_TRUE(china.empty());
  EXPECT_FALSE(FileExists(ManyCityCacheFile(true)));
  // Later downloads go on.
  g_ManyWeatherPortalURL = portal.Url("");
  // A stop ends the downloads that are running and does not bar new ones. The city list set above
  // still applies to this start.
  ASSERT_TRUE(StartManyWeatherDownload(true));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(china, kChinaRows);
}

}  // namespace
