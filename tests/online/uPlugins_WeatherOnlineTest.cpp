/*
 * Checks the weather site client from its small text helpers up to whole runs against a local HTTP
 * peer. The helper and page tests hand strings or stored pages to the parsers and read the outcome
 * from a TWeatherCacheWriter, with no network involved. The fixture tests go through
 * GetWeatherOnlinePlugins, which requests the region page, takes the city link from it, then
 * requests the city and wind pages and writes the cache file. The server address is shared by the
 * whole process, so the tests that change it put the old value back.
 */
#include "online/uPlugins_WeatherOnline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "online/wkNetWeatherBase.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherPagesSupport.h"

namespace {

// The double slash belongs to the requested path: the first request of a run is expected to start
// with exactly this text, so the peer has to register the page under it.
const std::string kRegionPath = "//cgi-bin/region";
// The link as the stored region page carries it. Its last parameter, the session a7Q2x9, turns up
// again in the wind request with a "w" appended.
const std::string kCityLink = "/cgi-bin/citybild?PRG=citybild&CONT=cncn&CREG=hkch&LAND=CI&WMO=54511&LANG=cn&SID=a7Q2x9";

class WeatherOnlineTest : public ::testing::Test {
 protected:
  // A run that names a WeatherServer also makes it the current one for later runs, so without this
  // the next test would start with the address of a peer that is gone.
  void TearDown() override { SetWeatherOnlineServer(saved_); }

  // The site's three pages; an empty one answers 404.
  void Serve(const std::string& Region, const std::string& City, const std::string& Wind) {
    for (const auto& [path, page] : {std::pair{kRegionPath, Region}, {"/cgi-bin/citybild", City},
                                     {"//cgi-bin/citywind", Wind}})
      peer_.Page(path, page, page.empty() ? 404 : 200);
    peer_.Start();
  }
  std::string Params() const {
    return "WeatherInfoFile=" + Cache() + ";CityCode=54511;WeatherServer=" + peer_.Url("");
  }
  std::string Cache() const { return dir_ / "WeatherInfo.ini"; }

  TempDir dir_;
  THttpPeer peer_;

 private:
  // Read while the fixture object is built, which is before the test body can set another server.
  std::string saved_ = WeatherOnlineServer();
};

TEST(WeatherOnlineIconTest, SkyAndPrecipitationGiveTheCondition) {
  struct Case {
    std::string icon, name;
  };
  // The first two characters give the sky, the rest the precipitation with its strength.
  // Precipitation wins: "mw____" is a cloudy night, but "mwr1__" is RainLight, and "xxr1__" is
  // RainLight even with an unknown sky. An unknown strength falls back to the sky, so "sor9__" is
  // Sunny. The letters "s" and "sn" must stay apart: "wbs1__" is a shower, "bdsn1_" is snow. Fewer
  // than two characters give NA.
  const std::vector<Case> cases = {
      {"so____", "Sunny"},        {"mwr1__", "RainLight"},
      {"bdsn3_", "SnowHeavy"},    {"xx____", "NA"},
      {"", "NA"},                 {"______", "NA"},
      {"ms____", "CloudyLightPartly"}, {"wb____", "CloudyPartly"},
      {"bw____", "CloudyMostly"}, {"bd____", "Cloudy"},
      {"mo____", "Night_Clear"},  {"mm____", "Night_CloudyLightPartly"},
      {"mb____", "Night_CloudyPartly"}, {"mw____", "Night_CloudyMostly"},
      {"wbr2__", "Rain"},         {"wbr3__", "RainHeavy"},
      {"wbs1__", "ShowerLight"},  {"wbs2__", "Shower"},
      {"wbs3__", "ShowerHeavy"},  {"bdsn1_", "SnowLight"},
      {"bdsn2_", "Snow"},         {"bwg1__", "LighteningLight"},
      {"bwg2__", "Lightening"},   {"bwg3__", "Thunderstorms"},
      {"sor9__", "Sunny"},        {"xxr1__", "RainLight"},
      {"so", "Sunny"},            {"s", "NA"},
  };
  for (const Case& c : cases) EXPECT_EQ(WeatherOnlineIconToCondition(c.icon), c.name) << c.icon;
}

TEST(WeatherOnlineIconTest, TrailingUnderscoresAreStripped) {
  // Only the run of underscores at the end goes: "a_b_" keeps its inner one, and a text of nothing
  // but underscores becomes empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"so____", "so"}, {"mwr1__", "mwr1"}, {"a_b_", "a_b"}, {"____", ""}, {"", ""}, {"ab", "ab"}};
  for (const auto& [text, stripped] : cases) EXPECT_EQ(StripTrailingUnderscores(text), stripped) << text;
}

TEST(WeatherOnlinePageTest, TheRegionPageGivesThreeDays) {
  TWeatherCacheWriter out;
  ASSERT_TRUE(ParseWeatherOnlinePage(WeatherPage("region.html"), out));
  EXPECT_EQ(out.Value("system", "DayNums"), "3");
  struct Case {
    std::string section, key, value;
  };
  const std::vector<Case> cases = {
      {"Day0", "low", "-3"},
      {"Day1", "low", "1"},
      {"Day2", "low", "12"},
      {"Day0", "hi", "5"},
      {"Day2", "hi", "18"},
      {"Day0", "am_wType", "Sunny"},
      {"Day0", "am_desc", "晴"},
      {"Day1", "am_wType", "ShowerLight"},
      {"Day2", "am_wType", "SnowHeavy"},
      {"Day0", "pm_wType", "CloudyLightPartly"},
      {"Day1", "pm_wType", "Lightening"},
      {"Day2", "pm_desc", "阴 (overcast)"},
      {"Day0", "night_wType", "Night_Clear"},
      {"Day1", "night_wType", "RainLight"},
      // Lower case leaves the double-byte characters (轉 ends in "D") alone.
      {"Day1", "night_desc", "多云轉小雨 (light rain)"},
      {"Day2", "night_desc", "未知"},
  };
  for (const Case& c : cases) EXPECT_EQ(out.Value(c.section, c.key), c.value) << c.section << " " << c.key;
  EXPECT_FALSE(out.Has("Day2", "night_wType")) << "an unknown sky is no condition";
}

TEST(WeatherOnlinePageTest, PagesWithoutForecastGiveNothing) {
  const std::vector<std::string> pages = {
      "",
      "  \r\n",
      "<html><body>Wartung</body></html>",
      // Lines of the right kind whose values are cut away.
      "<font color=red>warm&deg;\r\n<font color=red>3\r\n",
      "<font color=a>\r\n<font color=a>\r\n<font color=a>\r\n<font color=a>\r\n<font color=a>\r\n<font color=a>\r\n"
      "<img title=x src=so.gif>\r\n<img title=\"x>so.gif\r\n",
  };
  for (const std::string& page : pages) {
    // A fresh writer for each page, so an entry left by one page cannot be mistaken for the work
    // of the next.
    TWeatherCacheWriter out;
    EXPECT_FALSE(ParseWeatherOnlinePage(page, out)) << page;
    // A refused page must leave no half-read values behind, since a later page may be parsed into
    // the same writer.
    EXPECT_TRUE(out.Entries().empty());
  }
}

TEST(WeatherOnlinePageTest, TheWindPageGivesNineParts) {
  TWeatherCacheWriter out;
  ASSERT_TRUE(ParseWeatherOnlineWind(WeatherPage("wind.html"), out));
  EXPECT_FALSE(out.Has("system", "LastUpdate"));
  struct Case {
    std::string section, part, direction, level;
  };
  const std::vector<Case> cases = {
      {"Day0", "am", "西北", "3级"}, {"Day1", "am", "北", "2级"},   {"Day2", "am", "东", "4级"},
      {"Day0", "pm", "西", "3级"},   {"Day1", "pm", "南", "1级"},   {"Day2", "pm", "东南", "2级"},
      {"Day0", "night", "西北", "2级"}, {"Day1", "night", "无风", "0级"}, {"Day2", "night", "东北", "3级"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(out.Value(c.section, c.part + "_Wind_Direction"), c.direction) << c.section << c.part;
    EXPECT_EQ(out.Value(c.section, c.part + "_Wind_Level"), c.level) << c.section << c.part;
  }
  // Three days times three parts of the day times two keys, direction and level, make 18.
  EXPECT_EQ(out.Entries().size(), 18u) << "the tenth line is not read";
  TWeatherCacheWriter none;
  EXPECT_FALSE(ParseWeatherOnlineWind("<td><font face=x>calm</font></td>", none));
  EXPECT_TRUE(none.Entries().empty());
}

TEST(WeatherOnlinePageTest, TheCityLinkComesFromTheRegionPage) {
  const std::string server = "http://site.example";
  EXPECT_EQ(ExtractCityPageLink(WeatherPage("region.html"), server), server + kCityLink);
  // A link is taken only when it leads to citybild and is free of line breaks, blanks and
  // semicolons. The semicolon matters because it is also what separates the settings in the
  // parameter text of a run.
  const std::vector<std::string> pages = {
      "", "<a href=\"/cgi-bin/region?x\">", "<a href=\"/cgi-bin/citybild?SID=1\r\n\">",
      "<a href=\"/cgi-bin/citybild?SID=1 2\">", "<a href=\"/cgi-bin/citybild?SID=1;UseProxySet=1\">"};
  for (const std::string& page : pages) EXPECT_EQ(ExtractCityPageLink(page, server), "") << page;
}

TEST_F(WeatherOnlineTest, TheThreePagesAreFetchedWithTheirHeadersAndWrittenOnce) {
  Serve(WeatherPage("region.html"), WeatherPage("city.html"), WeatherPage("wind.html"));
  // Leftovers of an earlier run: Day1 is among the three days the new page brings, Day5 is not.
  // The first must lose its old key, the second must survive.
  WriteBytes(Cache(), "[Day1]\r\nam_ppcp=40\r\n[Day5]\r\nhi=1\r\n");
  ASSERT_TRUE(GetWeatherOnlinePlugins(Params()));
  const std::vector<THttpPeer::TRequest> requests = peer_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const std::string region = "//cgi-bin/region?PRG=citybild&CONT=cncn&CREG=hkch&LAND=CI&LANG=cn&WMO=54511";
  EXPECT_EQ(requests[0].Target, region);
  // The second request is the link found on the region page with one parameter added, so it proves
  // that the link was read and not built from the city code.
  EXPECT_EQ(requests[1].Target, kCityLink + "&PROVIDER=anwendung");
  EXPECT_EQ(requests[1].Header("Referer"), peer_.Url(region));
  EXPECT_EQ(requests[2].Target, "//cgi-bin/citywind?WMO=54511&LANG=cn&PROVIDER=anwendung&SID=a7Q2x9w");
  // The cookie carries the address of the city page as the region page gave it, without the added
  // PROVIDER parameter.
  EXPECT_EQ(requests[2].Header("Cookie"), peer_.Url(kCityLink));

  const win::TIniFile ini(Cache());
  EXPECT_EQ(ini.ReadInteger("system", "DayNums", 0), 3);
  // The city page has the last word; the wind page adds its keys.
  EXPECT_EQ(ini.ReadString("Day0", "low", ""), "-4");
  EXPECT_EQ(ini.ReadString("Day0", "hi", ""), "6");
  EXPECT_EQ(ini.ReadString("Day0", "am_wType", ""), "CloudyPartly");
  EXPECT_EQ(ini.ReadString("Day0", "am_Wind_Direction", ""), "西北");
  EXPECT_FALSE(ini.ValueExists("Day1", "am_ppcp")) << "the days are the new page's";
  EXPECT_EQ(ini.ReadString("Day5", "hi", ""), "1");
  EXPECT_EQ(WeatherOnlineServer(), peer_.Url(""));
}

TEST_F(WeatherOnlineTest, OneForecastPageIsEnoughAndNoneWritesNothing) {
  const std::string region = WeatherPage("region.html"), city = WeatherPage("city.html");
  const std::string linkOnly = "<a href=\"" + kCityLink + "\">";
  struct Case {
    std::string name, region, city, wind;
    bool delivered;
    std::string low;
    size_t requests;
  };
  // The request count shows where a run ends. Without a usable link it stops after the region
  // page, hence 1. With a link it goes on to the wind page even when the city page answers 404,
  // hence 3. The low value tells which page supplied the forecast: "-3" is the region page, "-4"
  // the city page. Wind alone does not count as a forecast, so nothing is written for it.
  const std::vector<Case> cases = {
      {"no city page", region, "", "", true, "-3", 3},
      {"only the city page", linkOnly, city, WeatherPage("wind.html"), true, "-4", 3},
      {"no forecast on either", linkOnly, "<html></html>", WeatherPage("wind.html"), false, "", 3},
      {"no region page", "", city, "", false, "", 1},
      {"no city link", "<html>" + city, city, "", false, "", 1},
      {"a link without a session", "<a href=\"/cgi-bin/citybild?WMO=1\">" + city, city, "", false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own peer, so its request count starts at zero and no page of the previous
    // case is still served.
    THttpPeer peer;
    for (const auto& [path, page] :
         {std::pair{kRegionPath, c.region}, {"/cgi-bin/citybild", c.city}, {"//cgi-bin/citywind", c.wind}})
      peer.Page(path, page, page.empty() ? 404 : 200);
    peer.Start();
    // The file of the previous case would otherwise make a run that writes nothing look as if it
    // had delivered.
    DeleteFile(Cache());
    EXPECT_EQ(GetWeatherOnlinePlugins("WeatherInfoFile=" + Cache() + ";CityCode=54511;WeatherServer=" + peer.Url("")),
              c.delivered);
    EXPECT_EQ(peer.Requests().size(), c.requests);
    EXPECT_EQ(FileExists(Cache()), c.delivered);
    EXPECT_EQ(win::TIniFile(Cache()).ReadString("Day0", "low", ""), c.low);
  }
}

TEST_F(WeatherOnlineTest, OnlyHttpAddressesBecomeTheWeatherServer) {
  Serve(WeatherPage("region.html"), "", "");
  ASSERT_TRUE(SetWeatherOnlineServer(peer_.Url("")));
  for (const char* bad : {"file:///etc", "ftp://host.example", "http://", "127.0.0.1:80", "http://a b.example",
                                 "javascript:alert(1)"}) {
    EXPECT_FALSE(SetWeatherOnlineServer(bad)) << bad;
    // A refused address has to fail the run as a whole; falling back to the server set before
    // would hide the bad setting. The empty request list after the loop confirms that no such
    // fallback took place.
    EXPECT_FALSE(GetWeatherOnlinePlugins("WeatherInfoFile=" + Cache() + ";CityCode=1;WeatherServer=" + bad)) << bad;
    EXPECT_EQ(WeatherOnlineServer(), peer_.Url(""));
  }
  EXPECT_TRUE(peer_.Requests().empty());
  EXPECT_TRUE(SetWeatherOnlineServer("HTTPS://weather.example"));
  ASSERT_TRUE(SetWeatherOnlineServer(peer_.Url("")));
  // A run without its own server uses the one set last.
  EXPECT_TRUE(GetWeatherOnlinePlugins("WeatherInfoFile=" + Cache() + ";CityCode=54511"));
  // Three requests although only the region page is served: the city page answers 404 and the wind
  // page is still asked for.
  EXPECT_EQ(peer_.Requests().size(), 3u);
}

TEST(WeatherOnlineServerTest, RunsSetAndReadTheServerAtTheSameTime) {
  const std::string saved = WeatherOnlineServer();
  // The two addresses differ in length and content, so a copy mixed from both, or cut short during
  // a change, would equal neither.
  const std::vector<std::string> servers = {"http://a.example", "https://bb.example/with/a/longer/path/to/copy"};
  std::atomic<bool> foreign{false};
  std::vector<std::thread> runs;
  for (int t = 0; t < 4; ++t)
    runs.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Threads 1 and 3 set the address and read it, threads 0 and 2 only read. The saved
        // address is accepted too, because a reader may run before the first change.
        if (t % 2) SetWeatherOnlineServer(servers[static_cast<size_t>(i % 2)]);
        const std::string now = WeatherOnlineServer();
        if (now != servers[0] && now != servers[1] && now != saved) foreign = true;
      }
    });
  for (std::thread& run : runs) run.join();
  EXPECT_FALSE(foreign);
  SetWeatherOnlineServer(saved);
}

TEST(WeatherOnlinePrefixTest, EveryPrefixOfEachPageWritesNothingOrWhatItHolds) {
  const auto page = [](const std::string& Page, TWeatherCacheWriter& Out) { return ParseWeatherOnlinePage(Page, Out); };
  const auto wind = [](const std::string& Page, TWeatherCacheWriter& Out) { return ParseWeatherOnlineWind(Page, Out); };
  for (const char* name : {"region.html", "city.html"}) {
    SCOPED_TRACE(name);
    EXPECT_GT(ExpectPrefixesParseWhatTheyHold(WeatherPage(name), page), 0u);
  }
  EXPECT_GT(ExpectPrefixesParseWhatTheyHold(WeatherPage("wind.html"), wind), 0u);
  const std::string region = WeatherPage("region.html");
  // A link cut off in the middle must give nothing, not a shorter link: a prefix ending in
  // "SID=a7Q" would otherwise yield a well-formed address with the wrong session.
  for (size_t n = 0; n < region.size(); ++n) {
    const std::string link = ExtractCityPageLink(region.substr(0, n), "http://s.example");
    if (!link.empty()) {
      EXPECT_EQ(link, "http://s.example" + kCityLink) << n;
    }
  }
}

}  // namespace
