// The shipped weather plug-ins: OpenMeteo run by the program's main run
// against a local peer serving a recorded forecast delivers it into the
// program's weather; compiled on its own (with the host functions it calls
// registered here, for a program folder of each test's own) it writes the
// cache file of the reply and refuses what it cannot use, and maps WMO codes,
// wind directions and wind forces; WeatherTekoni run by the main run asks
// a local service peer for the city's weather.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/RecordingBalloons.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"

namespace {

// A shipped plug-in compiled with the two host values it uses: the HTTP
// fetch, and the program folder as the test's own (the plug-in API keeps the
// first folder of the process).
class TPlugin {
 public:
  // The script uses both host names, so the host library joins the engine before Compile. A
  // constructor has no result to return, so a script that does not compile is reported as a test
  // failure and Execute is skipped; the object exists all the same.
  TPlugin(const std::string& name, const std::string& appPath) {
    script::RegisterStandardLibrary();
    auto host = std::make_shared<script::Library>();
    host->AddConst("g_AppPath", "String", appPath);
    // Args[1] is read without looking at the number of arguments, which relies on the engine
    // filling in the declared default '' when a script calls this with the URL alone.
    host->AddFunction("function GetIDHTTPStr(aUrl:string; aParams:string=''):string", [](script::Call& call) {
      call.Result = GetIDHTTPStr(call.Args[0].AsString(), call.Args[1].AsString());
    });
    engine_.AddLibrary(host);
    const bool compiled = engine_.Compile(ReadBytes(ResourceFile("Plugins/Weather/" + name + ".tnp")));
    EXPECT_TRUE(compiled) << engine_.LastError().Message << " at " << engine_.LastError().Position();
    if (compiled) {
      EXPECT_TRUE(engine_.Execute()) << engine_.LastError().Message;
    }
  }

  // For calls whose boolean is all that matters: the argument vector is local, so whatever the
  // script might write back into it is lost. A function with var parameters goes through Call
  // instead.
  bool Get(const std::string& params) {
    std::vector<script::Value> args = {params};
    return engine_.CallFunction("Get", args).AsBoolean();
  }
  // The vector is taken by reference because var parameters of the script come back in it; the WMO
  // test reads its two results from args[2] and args[3].
  script::Value Call(const std::string& name, std::vector<script::Value>& args) {
    return engine_.CallFunction(name, args);
  }

 private:
  script::Engine engine_;
};

// Program folder, data folder and peer are new for each test, so a cache file or a request found
// at the end stems from that test. Tests that need another server overwrite the setting before
// they build their TPlugin.
class OpenMeteoPluginTest : public ::testing::Test {
 protected:
  // The setting comes last because it carries the address of the started peer.
  void SetUp() override {
    peer_.Page("/v1/forecast", ReadBytes(TestDataFile("weather/OpenMeteoBeijing.csv")));
    peer_.Start();
    WriteServerSetting(peer_.Url(""));
  }
  // This adds a slash after the server, while the main run further down writes the address without
  // one. Both have to lead to "/v1/forecast" with no doubled slash, since that is the path the
  // peer serves.
  void WriteServerSetting(const std::string& server) {
    ForceDirectories(app_ / "Plugins/Weather");
    WriteBytes(app_ / "Plugins/Weather/OpenMeteo.ini", "[system]\r\nServer=" + server + "/\r\n");
  }
  // The code goes in unescaped as the last pair. Its comma is part of the value, since the pairs
  // are separated by semicolons.
  std::string Params(const std::string& code) const {
    return "WeatherInfoFile=" + Cache() + ";City=北京;CityCode=" + code;
  }
  std::string Cache() const { return data_ / "WeatherInfo.ini"; }

  TempDir app_, data_;
  THttpPeer peer_;
};

TEST_F(OpenMeteoPluginTest, WritesTheCacheFileOfTheReply) {
  // 19:20 lies five minutes after the reply's own time of 19:15 and after dark, which is why
  // today's condition is expected in its Night_ form.
  TFakeClock clock(EncodeDate(2026, 12, 16) + EncodeTime(19, 20, 0, 0));
  InstallClock(&clock);
  TPlugin plugin("OpenMeteo", app_.Path());
  const bool got = plugin.Get(Params("39.9075,116.3972"));
  // The record the program reads from it that evening.
  TWeatherInfo info;
  LoadWeatherCache(Cache(), info);
  // The installed clock is a local of this test. It is taken out before the first ASSERT, because
  // a failing ASSERT returns at once and would leave the program pointing at a destroyed object.
  InstallClock(nullptr);
  ASSERT_TRUE(got);
  // Times are counted in days, so 1e-6 allows about 0.09 seconds (86400 s * 1e-6), enough for the
  // rounding of a number that went through text.
  EXPECT_NEAR(info.LastUpdate, clock.Now(), 1e-6);
  EXPECT_EQ(info.DayNums, 10);
  EXPECT_EQ(info.Today.Tmp, -2);
  EXPECT_EQ(info.Today.flik, -7);
  EXPECT_EQ(info.Today.wType, ConditionCode("Night_CloudyPartly"));
  EXPECT_EQ(info.Days[0].hi, 3);
  EXPECT_EQ(info.Days[0].low, -8);
  EXPECT_EQ(info.Days[0].night.wType, ConditionCode("Night_CloudyMostly"));
  EXPECT_EQ(info.Days[1].am.wType, ConditionCode("SnowLight"));
  // The level and the speed belong together: 9 km/h lies between 5.5 and 11.9 and so is force 2,
  // as the table of the wind test below has it.
  EXPECT_EQ(info.Days[1].am.Wind, (TWind{"NNE", "2", 9}));
  EXPECT_EQ(info.Days[1].am.hmid, DEF_NULLVALUE);  // the reply has no humidity of a day
  EXPECT_EQ(info.Days[9].low, -9);

  const std::vector<THttpPeer::TRequest> requests = peer_.Requests();
  // This has to be an ASSERT, as the next line takes requests[0].
  ASSERT_EQ(requests.size(), 1u);
  const std::string& target = requests[0].Target;
  // rfind with position 0 can match at the start alone, so this is a prefix test. The code
  // "39.9075,116.3972" was split at its comma, and both halves arrive with their digits unchanged.
  EXPECT_EQ(target.rfind("/v1/forecast?latitude=39.9075&longitude=116.3972&", 0), 0u) << target;
  for (const char* part : {"&current=temperature_2m,", "is_day", "&daily=weather_code,", "wind_direction_10m_dominant",
                           "&timezone=auto", "&forecast_days=10", "&format=csv"})
    EXPECT_NE(target.find(part), std::string::npos) << part;

  // The same file is now read key by key as text, which also covers what the loaded record does
  // not show here, such as the spelling of the condition names and the unit in "1031 hPa".
  const win::TIniFile ini(Cache());
  // Written with "." whatever the locale; the moment of the download.
  const std::string lastUpdate = ini.ReadString("system", "LastUpdate", "");
  EXPECT_EQ(lastUpdate.find(','), std::string::npos);
  EXPECT_NEAR(std::stod(lastUpdate), clock.Now(), 1e-6);
  // The record holds ten of the reply's eleven days.
  EXPECT_EQ(ini.ReadString("system", "DayNums", ""), "10");

  struct TKey {
    const char *section, *key, *value;
  };
  // Several rows follow from the wind and WMO tables below: Day0's 15 km/h lies between 12 and
  // 19.4 and gives level 3, and one overcast day is "Cloudy" in the morning and
  // "Night_CloudyMostly" at night.
  for (const TKey& k : std::vector<TKey>{
           {"Today", "Lsup", "2026-12-16 19:15"},
           {"Today", "Tmp", "-2"},
           {"Today", "flik", "-7"},
           {"Today", "hmid", "38"},
           {"Today", "wType", "Night_CloudyPartly"},  // code 2 after dark
           {"Today", "desc", "Partly Cloudy"},
           {"Today", "bar_Value", "1031 hPa"},
           {"Today", "uv_value", "2"},
           {"Day0", "hi", "3"},
           {"Day0", "low", "-8"},
           {"Day0", "am_wType", "Cloudy"},
           {"Day0", "pm_wType", "Cloudy"},
           {"Day0", "night_wType", "Night_CloudyMostly"},
           {"Day0", "am_Desc", "Overcast"},
           {"Day0", "am_Wind_Direction", "NW"},
           {"Day0", "am_Wind_Level", "3"},
           {"Day0", "am_Wind_Speed", "15"},
           {"Day0", "night_Wind_Direction", "NW"},
           {"Day0", "am_ppcp", "0"},
           {"Day1", "hi", "0"},
           {"Day1", "am_wType", "SnowLight"},
           {"Day1", "night_wType", "Night_Snow"},
           {"Day1", "pm_Desc", "Light Snow"},
           {"Day1", "am_Wind_Direction", "NNE"},
           {"Day1", "am_Wind_Level", "2"},
           {"Day1", "night_ppcp", "65"},
           {"Day5", "am_wType", "Thunderstorms"},
           {"Day5", "night_wType", "Night_Thunderstorms"},
           {"Day5", "am_Wind_Level", "7"},
           {"Day9", "low", "-9"},
           {"Day9", "am_Wind_Direction", "WSW"},
       }) {
    // The default "(none)" is a value no row expects, so a missing key fails and shows up
    // differently from a key that is there but empty.
    EXPECT_EQ(ini.ReadString(k.section, k.key, "(none)"), k.value) << k.section << " " << k.key;
  }
  // Days count from 0: Day9 is the tenth, and Day10 would be the eleventh day of the reply, which
  // must be left out.
  EXPECT_FALSE(ini.SectionExists("Day10"));
}

TEST_F(OpenMeteoPluginTest, AReplyWithoutForecastWritesNothing) {
  struct TCase {
    const char* body;
    int status;
  };
  // Two of the replies come with status 200, one empty and one with a header line but no data
  // below it, so the status alone cannot decide; the body has to be looked at as well.
  for (const TCase& c : std::vector<TCase>{{"", 200},
                                           {"{\"error\":true,\"reason\":\"Latitude must be in range\"}", 400},
                                           {"time,weather_code (wmo code)\n", 200},
                                           {"<html>busy</html>", 503}}) {
    SCOPED_TRACE(c.body);
    THttpPeer peer;
    peer.Page("/v1/forecast", c.body, c.status);
    peer.Start();
    // The peer lives for one round, so its address goes into the setting before a new plug-in is
    // built for that round.
    WriteServerSetting(peer.Url(""));
    TPlugin plugin("OpenMeteo", app_.Path());
    EXPECT_FALSE(plugin.Get(Params("39.9075,116.3972")));
    // One request means that a useless reply is not asked for again. The data folder is shared by
    // all rounds, so a file written in one of them would still be found in the next.
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_FALSE(FileExists(Cache()));
  }
}

TEST_F(OpenMeteoPluginTest, ACodeThatIsNoCoordinatePairIsRefusedUnasked) {
  TPlugin plugin("OpenMeteo", app_.Path());
  // The list covers a missing half on either side, text without a comma, a latitude above 90 and a
  // longitude above 180. In "39.9&x=1,116.4" the "&" would add a parameter of its own to the query
  // if the text were passed on.
  for (const char* code : {"", "39.9075", ",116.3972", "39.9075,", "54511", "北京", "39.9&x=1,116.4",
                           "91.0,116.4", "39.9,181", "39.9 116.4"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(plugin.Get(Params(code)));
  }
  EXPECT_FALSE(plugin.Get("City=北京;CityCode=39.9075,116.3972"));  // no cache file named
  // Checked once after the loop: the fixture's peer would have recorded a request from any of the
  // codes, so a single look covers them all.
  EXPECT_TRUE(peer_.Requests().empty());
  EXPECT_FALSE(FileExists(Cache()));
}

// The fixture's peer keeps running and could answer as well, so its empty request list shows that
// the setting decided. The city lies south of the equator, so the minus sign has to get through
// the coordinate check and into the query too.
TEST_F(OpenMeteoPluginTest, TheServerIsItsOwnSetting) {
  // The forecast is asked of the server the setting names, and only of it.
  THttpPeer other;
  other.Page("/v1/forecast", ReadBytes(TestDataFile("weather/OpenMeteoBeijing.csv")));
  other.Start();
  WriteServerSetting(other.Url(""));
  TPlugin plugin("OpenMeteo", app_.Path());
  EXPECT_TRUE(plugin.Get(Params("-33.8679,151.2073")));
  EXPECT_TRUE(peer_.Requests().empty());
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].Target.rfind("/v1/forecast?latitude=-33.8679&longitude=151.2073&", 0), 0u);
}

// Day and night differ in more than a prefix: 57, 63 and 82 share Night_Rain although the
// descriptions stay apart, 45 and 48 are Fog with no night form, and 96 by day is Hail while 99 at
// night is Night_Thunderstorms. Codes that the table does not know, 4, 100 and -9999 here, give
// "NA" with an empty description.
TEST_F(OpenMeteoPluginTest, MapsWmoCodesToConditionsByDayAndNight) {
  struct TCase {
    int code;
    bool night;
    const char *name, *desc;
  };
  TPlugin plugin("OpenMeteo", app_.Path());
  for (const TCase& c : std::vector<TCase>{
           {0, false, "Sunny", "Sunny"},
           {0, true, "Night_Clear", "Clear"},
           {1, false, "CloudyLightPartly", "Mostly Sunny"},
           {1, true, "Night_CloudyLightPartly", "Mostly Clear"},
           {2, false, "CloudyPartly", "Partly Cloudy"},
           {2, true, "Night_CloudyPartly", "Partly Cloudy"},
           {3, false, "Cloudy", "Overcast"},
           {3, true, "Night_CloudyMostly", "Overcast"},
           {45, true, "Fog", "Fog"},
           {48, false, "Fog", "Rime Fog"},
           {51, false, "RainLight", "Light Drizzle"},
           {53, false, "RainLight", "Drizzle"},
           {55, false, "Rain", "Heavy Drizzle"},
           {56, false, "RainIcyLight", "Light Freezing Drizzle"},
           {57, true, "Night_Rain", "Freezing Drizzle"},
           {61, false, "RainLight", "Light Rain"},
           {63, true, "Night_Rain", "Rain"},
           {65, false, "RainHeavy", "Heavy Rain"},
           {66, false, "RainIcyLight", "Light Freezing Rain"},
           {67, false, "RainIcyHeavy", "Heavy Freezing Rain"},
           {71, false, "SnowLight", "Light Snow"},
           {73, false, "Snow", "Snow"},
           {75, true, "Night_Snow", "Heavy Snow"},
           {77, false, "Snowflakes", "Snow Grains"},
           {80, false, "ShowerLight", "Light Showers"},
           {81, false, "Shower", "Showers"},
           {82, true, "Night_Rain", "Heavy Showers"},
           {85, false, "SnowLight", "Light Snow Showers"},
           {86, false, "SnowHeavy", "Heavy Snow Showers"},
           {95, false, "Thunderstorms", "Thunderstorms"},
           {95, true, "Night_Thunderstorms", "Thunderstorms"},
           {96, false, "Hail", "Thunderstorms with Hail"},
           {99, true, "Night_Thunderstorms", "Thunderstorms with Heavy Hail"},
           {4, false, "NA", ""},
           {100, true, "NA", ""},
           {-9999, false, "NA", ""},
       }) {
    SCOPED_TRACE(std::to_string(c.code) + (c.night ? " night" : " day"));
    // The last two arguments are var parameters: they go in empty, and WmoCondition leaves the
    // condition's name and its description there.
    std::vector<script::Value> args = {c.code, c.night, "", ""};
    plugin.Call("WmoCondition", args);
    EXPECT_EQ(args[2].AsString(), c.name);
    EXPECT_EQ(args[3].AsString(), c.desc);
  }
}

TEST_F(OpenMeteoPluginTest, WindAsSixteenPointsAndAForceFromKilometresPerHour) {
  TPlugin plugin("OpenMeteo", app_.Path());
  // Each point is 22.5 degrees wide and centred on its multiple, so the cases sit on both sides of
  // a border. 11 / 22.5 = 0.49 rounds to 0, N, and 12 / 22.5 = 0.53 to 1, NNE. 349 / 22.5 = 15.51
  // rounds to 16, which has to wrap round to N, while 348 is still NNW.
  const std::vector<std::pair<int, const char*>> directions = {
      {0, "N"},     {11, "N"},    {12, "NNE"},  {45, "NE"},   {68, "ENE"}, {90, "E"},    {112, "ESE"},
      {135, "SE"},  {157, "SSE"}, {180, "S"},   {203, "SSW"}, {225, "SW"}, {248, "WSW"}, {270, "W"},
      {292, "WNW"}, {315, "NW"},  {337, "NNW"}, {348, "NNW"}, {349, "N"},  {360, "N"},   {-9999, ""}};
  for (const auto& [degrees, point] : directions) {
    std::vector<script::Value> args = {degrees};
    EXPECT_EQ(plugin.Call("WindDirection", args).AsString(), point) << degrees;
  }
  // The bounds of the forces belong to the higher one.
  const std::vector<std::pair<double, int>> forces = {
      {0, 0},    {1.0, 0},  {1.1, 1},  {5.4, 1},    {5.5, 2},  {11.9, 2}, {12, 3},    {19.4, 3},
      {19.5, 4}, {28.5, 5}, {38.9, 5}, {39, 6},     {50.9, 6}, {51, 7},   {62, 8},    {75, 9},
      {87.9, 9}, {88, 10},  {103, 11}, {117.9, 11}, {118, 12}, {200, 12}, {-9999, -1}};
  // The pairs stand on either side of the borders, such as 5.4 with force 1 and 5.5 with force 2.
  // Force 12 has no upper end, so 200 km/h still gives 12. -9999 gives -1, which stays apart from
  // 0, a real force.
  for (const auto& [kmh, force] : forces) {
    std::vector<script::Value> args = {kmh};
    EXPECT_EQ(plugin.Call("WindLevel", args).AsInteger(), force) << kmh;
  }
}

// The program's main run of the shipped plug-in, installed in a program
// folder of its own with the peer as its server, for the program's city on
// the evening of the recorded reply. What differs from the reply's weather,
// one line each; '' when the run delivered it all.
std::string MainRunMismatches() {
  std::string mismatches;
  // Differences are collected as text and not as test failures, because this runs in a child
  // process that reports back through its exit code and its error output. Every check is made, so
  // one run lists all that is wrong.
  const auto expect = [&](bool holds, const std::string& what) {
    if (!holds) mismatches += what + "\n";
  };
  THttpPeer peer;
  peer.Page("/v1/forecast", ReadBytes(TestDataFile("weather/OpenMeteoBeijing.csv")));
  peer.Start();
  TempDir app;
  ForceDirectories(app / "Plugins/Weather");
  ForceDirectories(app / "Data");
  WriteBytes(app / "Plugins/Weather/OpenMeteo.tnp", ReadBytes(ResourceFile("Plugins/Weather/OpenMeteo.tnp")));
  WriteBytes(app / "Plugins/Weather/OpenMeteo.ini", "[system]\r\nServer=" + peer.Url("") + "\r\n");
  // With UseProxySet=0 the program's settings name no proxy that could stand between the plug-in
  // and the local peer.
  WriteBytes(app / "Tandrel.ini", "[system]\r\nUseProxySet=0\r\n");
  g_AppPath = app.Path();
  g_DataPath = app / "Data/";
  g_IniFile = app / "Tandrel.ini";
  // A blank record first, so that whatever is found in it after the run was put there by the run.
  g_WeatherInfo = TWeatherInfo();
  g_WeatherInfo.City = {"北京", "39.9075,116.3972", "OpenMeteo", "OpenMeteo"};
  TFakeClock clock(EncodeDate(2026, 12, 16) + EncodeTime(19, 20, 0, 0));
  InstallClock(&clock);
  TRecordingBalloons balloons;

  // The call starts the run and does not wait for it, hence the wait for idle. The checks below
  // read g_WeatherInfo, which is settled once the run has ended.
  RunMainWeatherPlugin();
  expect(vcl::WaitUntil(WeatherRunsIdle, std::chrono::seconds(20)), "the run did not end");
  expect(g_WeatherRunState == 100, "run state " + std::to_string(g_WeatherRunState));
  // The text argument is built even when the check holds, so Shown[0] has to be guarded a second
  // time; without that, a run with no balloon would index an empty list.
  expect(balloons.Shown.empty(),
         balloons.Shown.empty()
             ? ""
             : balloons.Shown[0].Title + ": " + balloons.Shown[0].Text);
  expect(peer.Requests().size() == 1, "requests " + std::to_string(peer.Requests().size()));
  const TWeatherInfo& w = g_WeatherInfo;
  expect(w.DayNums == 10, "DayNums " + std::to_string(w.DayNums));
  expect(w.Today.Tmp == -2 && w.Today.flik == -7, "today's temperatures");
  expect(w.Today.wType == ConditionCode("Night_CloudyPartly"), "today's condition");
  expect(w.Days[0].hi == 3 && w.Days[0].low == -8, "day 0's range");
  expect(w.Days[1].am.wType == ConditionCode("SnowLight"), "day 1's condition");
  expect(w.Days[9].low == -9, "day 9's low");
  expect(w.City.Name == "北京", "the city");
  expect(FileExists(g_DataPath + "WeatherInfo.ini"), "no cache file");
  // The clock and the peer are locals of this function, so the clock is uninstalled before they
  // go.
  InstallClock(nullptr);
  return mismatches;
}

}  // namespace

// The shipped plug-in run by the program through the plug-in API, in a
// process of its own: the API takes the program folder of the process's
// first registration.
TEST(OpenMeteoRunTest, TheMainRunDeliversTheRecordedForecastIntoTheProgramsWeather) {
  // In this style Google Test starts the test program anew for the child instead of merely
  // forking. The child therefore carries over no threads and no plug-in registration from tests
  // that ran before it in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string mismatches = MainRunMismatches();
        fprintf(stderr, "%s", mismatches.c_str());
        exit(mismatches.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The shipped service plug-in run by the program's main run, the service
// played by a local peer: its weather for the city, a reply without weather,
// and no city at all, which is not asked for.
TEST(WeatherTekoniRunTest, TheMainRunAsksTheServiceForTheCity) {
  TempDir app;
  ForceDirectories(app / "Plugins/Weather");
  ForceDirectories(app / "Data");
  WriteBytes(app / "Plugins/Weather/WeatherTekoni.tnp", ReadBytes(ResourceFile("Plugins/Weather/WeatherTekoni.tnp")));
  WriteBytes(app / "Tandrel.ini", "[system]\r\nUseProxySet=0\r\n");
  // This test runs in the shared test process, unlike the one above, so it has to put the
  // program's globals back at the end.
  const std::string savedWebURL = g_WebURL;
  g_AppPath = app.Path();
  g_DataPath = app / "Data/";
  g_IniFile = app / "Tandrel.ini";
  TFakeClock clock(EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0, 0));
  InstallClock(&clock);
  TRecordingBalloons balloons;
  struct TCase {
    const char *city, *reply;
    int state;
    size_t requests;
  };
  // The cases hold pointers into this string, so it has to outlive the loop.
  const std::string weather = ReadBytes(TestDataFile("online/TekoniWeather.xml"));
  // The third case would get a good reply if it asked. Its state of -2 and its 0 requests
  // therefore show that the empty city name itself stopped the run.
  for (const TCase& c : std::vector<TCase>{
           {"北京", weather.c_str(), 100, 1}, {"上海", "<html>busy</html>", -2, 1}, {"", weather.c_str(), -2, 0}}) {
    SCOPED_TRACE(GbkToUtf8(c.city));
    THttpPeer peer;
    peer.Page("/Weather.pr.prWeatherWrite.do", c.reply);
    peer.Start();
    // Each round has a peer with a port of its own, so the address is set anew. It is host and
    // port without a scheme.
    g_WebURL = "127.0.0.1:" + std::to_string(peer.Port());
    // Without this the three days of the first case would still be in the record, and the later
    // cases could not show that they delivered none.
    g_WeatherInfo = TWeatherInfo();
    g_WeatherInfo.City = {c.city, "54511", "weathertekoni", "WeatherTekoni"};
    RunMainWeatherPlugin();
    ASSERT_TRUE(vcl::WaitUntil(WeatherRunsIdle, std::chrono::seconds(20)));
    EXPECT_EQ(g_WeatherRunState, c.state);
    const std::vector<THttpPeer::TRequest> requests = peer.Requests();
    ASSERT_EQ(requests.size(), c.requests);
    if (c.state == 100) {
      // The city name is sent as percent-encoded UTF-8, three bytes for each character: E5 8C 97
      // for 北 and E4 BA AC for 京.
      EXPECT_EQ(requests[0].Target, "/Weather.pr.prWeatherWrite.do?cityName=%E5%8C%97%E4%BA%AC");
      EXPECT_EQ(g_WeatherInfo.DayNums, 3);
      EXPECT_EQ(g_WeatherInfo.Days[0].hi, 5);
      EXPECT_EQ(g_WeatherInfo.Days[0].low, -6);
    } else {
      EXPECT_EQ(g_WeatherInfo.DayNums, 0);
    }
  }
  // The recorder lives through all three rounds, so this is the sum 0 + 1 + 1.
  EXPECT_EQ(balloons.Shown.size(), 2u) << "a failure balloon for each run without weather";
  InstallClock(nullptr);
  g_WeatherInfo = TWeatherInfo();
  g_WeatherRunState = -2;
  g_WebURL = savedWebURL;
  g_AppPath.clear();
  g_DataPath.clear();
  g_IniFile.clear();
}
