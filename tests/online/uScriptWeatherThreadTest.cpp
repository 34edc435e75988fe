/*
 * Runs weather plug-in scripts through the main, panel, item and city entry points inside a
 * temporary program folder and checks what they leave behind. A test writes a Pascal script,
 * starts a run and waits on the GUI thread, which has to keep handling events because a run hands
 * over its result there. The script writes to a .new file, which takes the place of the cache once
 * Get returns True; g_WeatherRunState then reads 100, and -2 after a failure. Paths, limits,
 * weather and run state are globals shared by the tests, so they may be changed back only when no
 * run is left.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "online/uScriptWeatherThread.h"
#include "online/uScriptWeatherThreadCitys.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "online/wkNetWeatherBase.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/RecordingBalloons.h"
#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using namespace std::chrono_literals;

// A plug-in's helper: the value of Name in the parameter string.
const char* const kParamFunction =
    "function Param(aParams, Name: string): string;\n"
    "var s: string; i: Integer;\n"
    "begin\n"
    "  Result := '';\n"
    "  s := ';' + aParams + ';';\n"
    "  i := Pos(';' + Name + '=', s);\n"
    "  if i > 0 then begin\n"
    "    s := Copy(s, i + Length(Name) + 2, Length(s));\n"
    "    Result := Copy(s, 1, Pos(';', s) - 1);\n"
    "  end;\n"
    "end;\n";

// A plain plug-in whose Get runs Body with Ini open on its cache file.
std::string Plugin(const std::string& Body) {
  // The text has to begin with "{", as a file that begins otherwise is deciphered first. Result
  // starts as False, so a Body that sets nothing fails. Param puts ";" around the string so that
  // the first and last entries match like the rest: from "City=a;CityCode=1" it finds ";City=" at
  // 1, copies from 7 and cuts at the next ";", which gives "a". CityCode cannot be mistaken for
  // City because the "=" is part of the search.
  return std::string("{ test plug-in }\n") + kParamFunction +
         "function Get(aParams: string): Boolean;\n"
         "var Ini, Other: TIniFile; s: string;\n"
         "begin\n"
         "  Result := False;\n"
         "  Ini := TIniFile.Create(Param(aParams, 'WeatherInfoFile'));\n"
         "  try\n" +
         Body +
         "\n  finally\n"
         "    Ini.Free;\n"
         "  end;\n"
         "end;\n"
         "begin\n"
         "end.\n";
}

// Writes today's weather: 21 degrees now, days 0..2 and 4 (not 3), and the
// parameters the plug-in got.
const char* const kWritesWeather =
    "    Ini.WriteString('system', 'LastUpdate', FloatToStr(Now));\n"
    "    Ini.WriteInteger('system', 'DayNums', 5);\n"
    "    Ini.WriteString('system', 'Params', aParams);\n"
    "    Ini.WriteInteger('Today', 'Tmp', 21);\n"
    "    Ini.WriteInteger('Today', 'flik', 19);\n"
    "    Ini.WriteInteger('Day0', 'hi', 25);\n"
    "    Ini.WriteInteger('Day0', 'low', 12);\n"
    "    Ini.WriteString('Day0', 'am_Desc', 'Sunny');\n"
    "    Ini.WriteInteger('Day1', 'hi', 26);\n"
    "    Ini.WriteInteger('Day1', 'low', 13);\n"
    "    Ini.WriteInteger('Day2', 'hi', 27);\n"
    "    Ini.WriteInteger('Day2', 'low', 14);\n"
    "    Ini.WriteInteger('Day4', 'hi', 29);\n"
    "    Ini.WriteInteger('Day4', 'low', 16);\n"
    "    Result := True;";

// A program folder with its plug-ins folder, data folder and settings file.
class ScriptWeatherThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForceDirectories(app / "Plugins/Weather");
    ForceDirectories(app / "Data");
    g_AppPath = app.Path();
    g_DataPath = app / "Data/";
    g_IniFile = app / "Tandrel.ini";
    g_LogFile = app / "Tandrel.log";
    g_AutoLog = true;
    g_NickName.clear();
    g_WeatherInfo = TWeatherInfo();
    // The last field names the plug-in, so the main run looks for Test.tnp, the file that
    // WritePlugin replaces from test to test. The city and its code end up in the script's
    // parameters.
    g_WeatherInfo.City = {"北京", "54511", "", "Test"};
    g_WeatherRunState = -2;
    TStringList lines;
    lines.Add("rsWarning=Warning");
    lines.Add("rsGetNetWeatherFailed=No weather came");
    lines.Add("rsSearchWeather=Searching");
    // The failure balloons and the "Searching" text are looked up in this table, so the tests can
    // compare them with the words given here.
    messages = std::make_unique<TwkMsgLangRes>(&owner, false, lines);
    InstallMessageTable(messages.get());
  }
  void TearDown() override {
    // A run still going would use the message table and the paths that are taken away below.
    EXPECT_TRUE(WaitIdle());
    // The table is uninstalled while it still exists; the member is destroyed only after TearDown.
    InstallMessageTable(nullptr);
    g_WeatherPluginLimits = TWeatherPluginLimits();
    g_WeatherInfo = TWeatherInfo();
    g_WeatherRunState = -2;
    g_AutoLog = false;
    g_AppPath.clear();
    g_DataPath.clear();
    g_IniFile.clear();
  }
  void WritePlugin(const std::string& Name, const std::string& Text) {
    WriteBytes(app / "Plugins/Weather/" + Name, Text);
  }
  static bool WaitIdle(std::chrono::milliseconds Limit = 10s) { return vcl::WaitUntil(WeatherRunsIdle, Limit); }
  std::string Cache() const { return app / "Data/WeatherInfo.ini"; }
  bool Logged(const std::string& Text) const {
    // The log is polled for up to five seconds, so a line that reaches the file late still counts.
    return vcl::WaitUntil([&] { return FileExists(g_LogFile) && ReadBytes(g_LogFile).find(Text) != std::string::npos; },
                          5s);
  }
  // Runs the main plug-in to its end.
  void RunMain() {
    RunMainWeatherPlugin();
    // A run refused at its start would be idle already, and the checks after it would look at what
    // an earlier run left. A failed ASSERT here leaves this helper only; the calling test goes on.
    ASSERT_FALSE(WeatherRunsIdle());
    ASSERT_TRUE(WaitIdle());
  }

  TempDir app;
  TRecordingBalloons balloons;
  QWidget owner;
  // Declared after its owner, so it is destroyed before it.
  std::unique_ptr<TwkMsgLangRes> messages;
  // The session's proxy is the test's to set.
  ScopedEnv httpProxy{"http_proxy", nullptr}, httpProxyUpper{"HTTP_PROXY", nullptr};
};

TEST_F(ScriptWeatherThreadTest, TheMainRunPassesTheProxyEntriesFirstAndDeliversIntoTheProgramsWeather) {
  const std::string file = "WeatherInfoFile=" + Cache() + ".new;City=北京;CityCode=54511";
  struct Case {
    std::string settings;
    const char* sessionProxy;
    std::string params;
  } cases[] = {
      {"", nullptr, "UseProxySet=1;" + file},
      {"UseProxySet=1\n", nullptr, "UseProxySet=1;" + file},
      {"UseProxySet=0\nProxyServer=10.0.0.1\n", "http://10.0.0.9:3128", file},
      {"UseProxySet=1\n", "http://10.0.0.9:3128", "UseProxySet=1;ProxyServer=10.0.0.9;ProxyPort=3128;" + file},
      {"UseProxySet=2\n", "http://10.0.0.9:3128", "UseProxySet=1;ProxyPort=8080;" + file},
      // The account stays with the settings: the fetch adds it itself.
      {"UseProxySet=2\nProxyServer=10.0.0.1\nProxyPort=81\nProxyUserName="
       "me\nProxyPwd=secret\n",
       nullptr, "UseProxySet=1;ProxyServer=10.0.0.1;ProxyPort=81;" + file},
  };
  WritePlugin("Test.tnp", Plugin(kWritesWeather));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteBytes(g_IniFile, "[system]\n" + c.settings);
    const ScopedEnv proxy("http_proxy", c.sessionProxy);
    // With the old cache gone and the temperature reset, the parameters and the 21 degrees read
    // below must come from this run.
    DeleteFile(Cache());
    g_WeatherInfo.Today.Tmp = DEF_NULLVALUE;
    RunMain();
    EXPECT_EQ(g_WeatherRunState, 100);
    EXPECT_EQ(win::TIniFile(Cache()).ReadString("system", "Params", ""), c.params);
    EXPECT_EQ(g_WeatherInfo.Today.Tmp, 21);
    EXPECT_EQ(g_WeatherInfo.Days[1].hi, 26);
    // The working file has become the cache, so none is left beside it.
    EXPECT_FALSE(FileExists(Cache() + ".new"));
  }
  EXPECT_TRUE(balloons.Shown.empty());
}

TEST_F(ScriptWeatherThreadTest, PluginNamesResolveOnlyInsideThePluginsFolder) {
  const std::string folder = app / "Plugins/Weather/";
  WritePlugin("A.tnp", "{}");
  WritePlugin("B", "{}");
  ForceDirectories(folder + "sub");
  WritePlugin("sub/C.tnp", "{}");
  // This file exists, so the refusals below are due to where it lies and not to a missing file.
  WriteBytes(app / "Outside.tnp", "{}");
  // The link lies inside the folder but leads out of it, so the name has to be judged by the file
  // it ends at.
  ASSERT_EQ(::symlink((app / "Outside.tnp").c_str(), (folder + "Link.tnp").c_str()), 0);
  // A name works with or without .tnp, with a backslash as separator, or as a full path, as long
  // as the file lies in the folder. From Plugins/Weather, "../../Outside" climbs to the program
  // folder and is refused. An empty result means there is no such plug-in.
  struct Case {
    std::string name, file;
  } cases[] = {
      {"A", folder + "A.tnp"},
      {"A.tnp", folder + "A.tnp"},
      {"B", folder + "B"},
      {"sub\\C", folder + "sub/C.tnp"},
      {folder + "A.tnp", folder + "A.tnp"},
      {folder + "A", folder + "A.tnp"},
      {"", ""},
      {"Missing", ""},
      {"../../Outside", ""},
      {app / "Outside.tnp", ""},
      {"Link", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WeatherPluginFile(c.name), c.file) << c.name;
}

TEST_F(ScriptWeatherThreadTest, PanelParametersThatCouldAddEntriesAreRefusedAndLogged) {
  WritePlugin("Test.tnp", Plugin(kWritesWeather));
  const std::string file = "WeatherInfoFile=" + g_DataPath + "panel.nwi";
  // Entries are parted by ";" with no quoting, so a value that holds one would read as further
  // entries: the first City would bring in a proxy of its own, and "City=a;b" leaves a stray part.
  // Control characters are refused as well. The last two cases have plain values but name a cache
  // file outside the permitted folders.
  struct Case {
    std::string params;
    const char* logged;
  } cases[] = {
      {file + ";City=;UseProxySet=1;ProxyServer=10.6.6.6;ProxyPort=80;CityCode="
              "1;WeatherPlugins=Test;SkinName=s",
       "hold other entries"},
      {file + ";City=a;CityCode=1;CityCode=2;WeatherPlugins=Test;SkinName=s", "hold other entries"},
      {file + ";City=a;b;CityCode=1;WeatherPlugins=Test;SkinName=s", "hold other entries"},
      {file + ";City=a\rb;CityCode=1;WeatherPlugins=Test;SkinName=s", "a control character: City=a\rb"},
      {file + ";City=a;CityCode=1\t;WeatherPlugins=Test;SkinName=s", "a control character: CityCode=1\t"},
      {"WeatherInfoFile=" + app.Path() + "panel.nwi;City=a;CityCode=1;WeatherPlugins=Test;SkinName=s",
       "outside the data folder and the skin's folder"},
      {"WeatherInfoFile=../"
       "panel.nwi;City=a;CityCode=1;WeatherPlugins=Test;SkinName=s",
       "outside the data folder and the skin's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    RunPanelWeatherPlugin(c.params);
    // The refusal comes before a run is started, so there is nothing to wait for.
    EXPECT_TRUE(WeatherRunsIdle());
    EXPECT_TRUE(Logged(c.logged));
  }
  // The same strings have to be refused on the way in for items too.
  for (const Case& c : cases) {
    RunWeatherPluginForCities(c.params);
    EXPECT_TRUE(WeatherRunsIdle()) << c.params;
  }
  EXPECT_FALSE(FileExists(g_DataPath + "panel.nwi"));
  EXPECT_FALSE(FileExists(app / "panel.nwi"));
  // A refused call leaves the run state as SetUp set it.
  EXPECT_EQ(g_WeatherRunState, -2);

  // Plain values run, the proxy entries after the panel's.
  RunPanelWeatherPlugin(file + ";City=a;CityCode=1;WeatherPlugins=Test;SkinName=s");
  EXPECT_FALSE(WeatherRunsIdle());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(g_WeatherRunState, 100);
  // The script is given the .new name in place of the panel's file. The panel's entries keep their
  // order and the proxy flag follows them, whereas a main run puts it first.
  EXPECT_EQ(win::TIniFile(g_DataPath + "panel.nwi").ReadString("system", "Params", ""),
            file +
                ".new;City=a;CityCode=1;WeatherPlugins=Test;SkinName=s;"
                "UseProxySet=1");
  // A panel run leaves the program's weather alone.
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, DEF_NULLVALUE);
}

TEST_F(ScriptWeatherThreadTest, APanelsCacheFileMayLieInItsOwnSkinsFolder) {
  ForceDirectories(app / "skins/s");
  ForceDirectories(app / "skins/t");
  TSkinsList panels;
  // The global points at a local list, so it has to be set back before this test returns and after
  // the last run that may look at it.
  g_SkinsList = &panels;
  panels.GetItem(panels.Add("s\\s.ini"))->SkinPath = app / "skins/s/";
  panels.GetItem(panels.Add("t\\t.ini"))->SkinPath = app / "skins/t/";
  WritePlugin("Test.tnp", Plugin(kWritesWeather));
  // The "/" binds tighter than the "+", so the path is joined first and the text added around it.
  const std::string params = "WeatherInfoFile=" + app / "skins/s/s.nwi" + ";City=a;CityCode=1;WeatherPlugins=Test";
  // Another panel's skin, an unknown one and an empty name all fail to open up the folder of s:
  // the file must lie in the folder of the very skin that asks.
  for (const char* other : {"t\\t.ini", "none", ""}) {
    RunPanelWeatherPlugin(params + ";SkinName=" + other);
    EXPECT_TRUE(WeatherRunsIdle()) << other;
  }
  EXPECT_TRUE(Logged("outside the data folder and the skin's folder: " + app / "skins/s/s.nwi"));
  RunPanelWeatherPlugin(params + ";SkinName=s\\s.ini");
  EXPECT_FALSE(WeatherRunsIdle());
  EXPECT_TRUE(WaitIdle());
  g_SkinsList = nullptr;
  EXPECT_EQ(g_WeatherRunState, 100);
  EXPECT_EQ(win::TIniFile(app / "skins/s/s.nwi").ReadInteger("Today", "Tmp", 0), 21);
  EXPECT_FALSE(FileExists(app / "skins/s/s.nwi.new"));
}

TEST_F(ScriptWeatherThreadTest, APluginMayWriteOnlyItsOwnCacheFile) {
  // The account is stored here so that the second case below would have something to find.
  WriteBytes(g_IniFile, "[system]\nUseProxySet=2\nProxyUserName=me\nProxyPwd=secret\n");
  WritePlugin("Other.tnp", "{ another }");
  const std::string before = ReadBytes(g_IniFile);
  // The second case only reads, and is refused as well: opening the settings file is already
  // denied. The data folder gives no general right either, as SkinList.ini shows. The last path
  // starts in Data but leads to the plug-ins folder once ".." is resolved.
  struct Case {
    std::string body;
  } cases[] = {
      {"    Other := TIniFile.Create('" + g_IniFile + "'); Other.WriteString('system', 'x', 'y');"},
      {"    Other := TIniFile.Create('" + g_IniFile +
       "'); Result := Other.ReadString('system', 'ProxyPwd', '') <> '';"},
      {"    Other := TIniFile.Create('" + app / "Plugins/Weather/Other.tnp" + "'); Other.WriteString('a', 'b', 'c');"},
      {"    Other := TIniFile.Create('" + g_DataPath + "SkinList.ini" + "'); Other.WriteString('a', 'b', 'c');"},
      {"    Other := TIniFile.Create('" + app / "Data/../Plugins/Weather/New.tnp" +
       "'); Other.WriteString('a', 'b', 'c');"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    WritePlugin("Test.tnp", Plugin(c.body));
    balloons.Shown.clear();
    RunMain();
    EXPECT_EQ(g_WeatherRunState, -2);
    ASSERT_EQ(balloons.Shown.size(), 1u);
    EXPECT_EQ(balloons.Shown[0].Title, "Weather Script Except");
    // The refusal reaches the script as an exception, so the run fails and the user gets the
    // reason in a balloon.
    EXPECT_NE(balloons.Shown[0].Text.find("Access denied"), std::string::npos) << balloons.Shown[0].Text;
  }
  EXPECT_EQ(ReadBytes(g_IniFile), before);
  EXPECT_EQ(ReadBytes(app / "Plugins/Weather/Other.tnp"), "{ another }");
  EXPECT_FALSE(FileExists(g_DataPath + "SkinList.ini"));
  EXPECT_FALSE(FileExists(app / "Plugins/Weather/New.tnp"));
  // Each run failed, so no cache file was ever put in place.
  EXPECT_FALSE(FileExists(Cache()));
}

TEST_F(ScriptWeatherThreadTest, PluginsHaveNoDialogsOrTimers) {
  // Both calls end the run with the same text, so a script neither waits for a click nor leaves a
  // timer behind.
  for (const std::string body : {"    ShowMessage('hello');", "    TTimer.Create(nil);"}) {
    SCOPED_TRACE(body);
    WritePlugin("Test.tnp", Plugin(body));
    balloons.Shown.clear();
    RunMain();
    EXPECT_EQ(g_WeatherRunState, -2);
    ASSERT_EQ(balloons.Shown.size(), 1u);
    EXPECT_EQ(balloons.Shown[0].Text, "Dialogs and timers are not available to weather plug-ins");
  }
}

TEST_F(ScriptWeatherThreadTest, ARunawayPluginIsStoppedWithinItsLimit) {
  // Each case leaves one limit tight: 20,000 steps, 300 ms, or 1 MiB of memory. Zero steps means
  // no step limit. The third script doubles its string, so 'x' passes a million characters after
  // 20 rounds, since 2 to the 20th is 1,048,576. An empty message means that the wording is not
  // checked.
  struct Case {
    std::string body;
    TWeatherPluginLimits limits;
    std::string message;
  } cases[] = {
      {"    while True do ;", {20'000, 60s, size_t{32} << 20}, ""},
      {"    while True do ;", {0, 300ms, size_t{32} << 20}, "The weather plug-in ran longer than its time limit"},
      {"    s := 'x'; while True do s := s + s;", {0, 60s, size_t{1} << 20}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    g_WeatherPluginLimits = c.limits;
    WritePlugin("Test.tnp", Plugin(c.body));
    balloons.Shown.clear();
    const auto start = std::chrono::steady_clock::now();
    RunMainWeatherPlugin();
    ASSERT_TRUE(WaitIdle(20s));
    // This lies far below the 60 seconds allowed in the first and third cases, so there the steps
    // or the memory ended the script and not the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(g_WeatherRunState, -2);
    ASSERT_EQ(balloons.Shown.size(), 1u);
    EXPECT_EQ(balloons.Shown[0].Title, "Weather Script Except");
    if (!c.message.empty()) {
      EXPECT_EQ(balloons.Shown[0].Text, c.message);
    }
  }
}

TEST_F(ScriptWeatherThreadTest, StoppingTheRunsEndsARunningPluginAndLaterRunsGoOn) {
  // With the step limit on, the endless loop could end by itself before the stop is tried.
  g_WeatherPluginLimits.Steps = 0;
  WritePlugin("Test.tnp", Plugin("    while True do ;"));
  RunMainWeatherPlugin();
  // State 1 means that a run is going. Waiting for it makes the stop meet a started script.
  ASSERT_TRUE(vcl::WaitUntil([] { return g_WeatherRunState == 1; }, 5s));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(StopWeatherRuns(10s));
  // Half the time the stop was given: it has to break into the loop and not sit out its own limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(g_WeatherRunState, -2);

  // A stop request that stayed set would end this run as well.
  WritePlugin("Test.tnp", Plugin(kWritesWeather));
  RunMain();
  EXPECT_EQ(g_WeatherRunState, 100) << "the stop is over once the runs have ended";
  EXPECT_TRUE(StopWeatherRuns(1s)) << "nothing to stop";
}

TEST_F(ScriptWeatherThreadTest, ACompileErrorOrAMissingGetEndsTheRunFailed) {
  // The compile message ends with line and column: x stands third on the third line, hence 3:3. A
  // script without Get, one that raises and one whose Get gives no Boolean do compile, and they
  // fail under the other title. The last case leaves its wording open.
  struct Case {
    std::string text, title, message;
  } cases[] = {
      {"{ broken }\nbegin\n  x := ;\nend.", "Complie Error!", "Undeclared identifier: 'x':3:3"},
      {"{ no Get }\nbegin\nend.", "Weather Script Except", "The weather plug-in has no function Get"},
      {"{ raises }\nfunction Get(aParams: string): Boolean;\nbegin\n  raise "
       "Exception.Create('boom');\nend;\nbegin\nend.",
       "Weather Script Except", "boom"},
      {"{ no Boolean }\nfunction Get(aParams: string): string;\nbegin\n  "
       "Result := 'maybe';\nend;\nbegin\nend.",
       "Weather Script Except", ""},
  };
  // An existing cache shows that none of these endings touches it.
  WriteBytes(Cache(), "[system]\nLastUpdate=1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WritePlugin("Test.tnp", c.text);
    balloons.Shown.clear();
    // Set to success first, so the -2 has to come from this run.
    g_WeatherRunState = 100;
    RunMain();
    EXPECT_EQ(g_WeatherRunState, -2);
    ASSERT_EQ(balloons.Shown.size(), 1u);
    EXPECT_EQ(balloons.Shown[0].Title, c.title);
    if (!c.message.empty()) {
      EXPECT_EQ(balloons.Shown[0].Text, c.message);
    }
    EXPECT_EQ(ReadBytes(Cache()), "[system]\nLastUpdate=1\n");
  }
}

TEST_F(ScriptWeatherThreadTest, TheCacheIsReplacedOnlyWhenGetSaysTrue) {
  const std::string old = "[system]\nLastUpdate=1\nKept=yes\n";
  // False after writing: the cache stays as it was, and so does the program's
  // weather.
  WriteBytes(Cache(), old);
  // Neither the start value nor the script's 21, so a delivery would show.
  g_WeatherInfo.Today.Tmp = 5;
  // The added line comes after the script's own Result := True, and the last assignment counts.
  // The values are written by then, but to the working file, which is dropped.
  WritePlugin("Test.tnp", Plugin(std::string(kWritesWeather) + "\n    Result := False;"));
  RunMain();
  EXPECT_EQ(g_WeatherRunState, -2);
  EXPECT_EQ(ReadBytes(Cache()), old);
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, 5);
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Title, "Warning");
  EXPECT_EQ(balloons.Shown[0].Text, "No weather came");
  EXPECT_EQ(balloons.Shown[0].Seconds, 15);

  // True: the plug-in wrote over the old file, whose other keys stay.
  WritePlugin("Test.tnp", Plugin(kWritesWeather));
  RunMain();
  EXPECT_EQ(g_WeatherRunState, 100);
  const win::TIniFile cache(Cache());
  EXPECT_EQ(cache.ReadString("system", "Kept", ""), "yes");
  EXPECT_EQ(cache.ReadInteger("Today", "Tmp", 0), 21);
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, 21);
  // Still the one balloon of the failed run: success shows none.
  EXPECT_EQ(balloons.Shown.size(), 1u);
}

TEST_F(ScriptWeatherThreadTest, AFailedFetchKeepsTheOldWeatherAndShowsTheFailureBalloon) {
  THttpPeer peer;
  peer.Page("/now", "23");
  peer.Page("/broken", "", 500);
  peer.Start();
  // Without a proxy the fetch goes straight to the local peer.
  WriteBytes(g_IniFile, "[system]\nUseProxySet=0\n");
  // The plug-in takes today's temperature from the page; no page, no weather.
  const auto plugin = [&](const std::string& Path) {
    return Plugin("    s := GetIDHTTPStr('" + peer.Url(Path) + "', aParams);\n" +
                  "    if s <> '' then begin\n"
                  "      Ini.WriteString('system', 'LastUpdate', FloatToStr(Now));\n"
                  "      Ini.WriteInteger('Today', 'Tmp', StrToInt(s));\n"
                  "      Ini.WriteInteger('Today', 'flik', StrToInt(s));\n"
                  "      Result := True;\n"
                  "    end;");
  };
  WritePlugin("Test.tnp", plugin("/now"));
  RunMain();
  EXPECT_EQ(g_WeatherRunState, 100);
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, 23);
  EXPECT_TRUE(balloons.Shown.empty());
  const std::string cache = ReadBytes(Cache());

  WritePlugin("Test.tnp", plugin("/broken"));
  RunMain();
  EXPECT_EQ(g_WeatherRunState, -2);
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, 23);
  EXPECT_EQ(ReadBytes(Cache()), cache);
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Title, "Warning");
  EXPECT_EQ(balloons.Shown[0].Text, "No weather came");
  EXPECT_EQ(balloons.Shown[0].Seconds, 15);
  // One request for each run: the page that answered 500 is not tried again.
  EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST_F(ScriptWeatherThreadTest, ThePluginFetchesThroughTheSettingsProxyWithoutSeeingItsAccount) {
  THttpPeer proxy;
  proxy.ActAsProxy("me", "secret");
  proxy.Start();
  const std::string port = std::to_string(proxy.Port());
  // Mode 2 makes the fetch go to the local peer, which acts as the proxy and wants the account.
  WriteBytes(g_IniFile, "[system]\nUseProxySet=2\nProxyServer=127.0.0.1\nProxyPort=" + port +
                            "\nProxyUserName=me\nProxyPwd=secret\n");
  // The host hands the settings' account to the fetches, as the main window does.
  SetHTTPProxyAccount([&] { return THTTPProxyAccount{"127.0.0.1", proxy.Port(), "me", "secret"}; });
  // Names under .invalid never resolve, so the text can have come only through the proxy.
  WritePlugin("Test.tnp",
              Plugin("    Ini.WriteString('system', 'Got', GetIDHTTPStr('http://weather.invalid/now', aParams));\n"
                     "    Ini.WriteString('system', 'Params', aParams);\n"
                     "    Result := True;"));
  RunMain();
  // The callback refers to the local proxy, so it must be removed before the test returns.
  SetHTTPProxyAccount(nullptr);
  EXPECT_EQ(g_WeatherRunState, 100);
  const win::TIniFile cache(Cache());
  EXPECT_EQ(cache.ReadString("system", "Got", ""), "proxied http://weather.invalid/now");
  EXPECT_EQ(cache.ReadString("system", "Params", ""), "UseProxySet=1;ProxyServer=127.0.0.1;ProxyPort=" + port +
                                                          ";WeatherInfoFile=" + Cache() +
                                                          ".new;City=北京;CityCode=54511");
  // A single request means that the account went along at once, without a first try that the proxy
  // turned down. The parameters above show that the script did not get to see it.
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "Basic " + Base64("me:secret"));
}

TEST_F(ScriptWeatherThreadTest, APluginSavesDownloadsOnlyIntoTheDataFolder) {
  THttpPeer peer;
  peer.Page("/file", "fetched");
  peer.Start();
  WriteBytes(g_IniFile, "[system]\nUseProxySet=0\n");
  const std::string before = ReadBytes(g_IniFile);
  // A relative name starts from the program folder: "got.txt" would land beside the settings file
  // and is refused, while "Data/got.txt" is kept. The ".." in the second name stays inside Data;
  // the one in "Data/../Tandrel.ini" leaves it. An empty name fails too, but its log text is not
  // checked.
  struct Case {
    std::string name, file;
    bool saved;
  } cases[] = {
      {"Data/got.txt", app / "Data/got.txt", true},
      {app / "Data/sub/../got2.txt", app / "Data/got2.txt", true},
      {"got.txt", app / "got.txt", false},
      {"Plugins/Weather/Evil.tnp", app / "Plugins/Weather/Evil.tnp", false},
      {"Data/../Tandrel.ini", g_IniFile, false},
      {"", "", false},
  };
  // The folder has to exist for the path through "sub/.." to lead anywhere.
  ForceDirectories(app / "Data/sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePlugin("Test.tnp",
                Plugin("    Result := GetIDHTTPFile('" + peer.Url("/file") + "', 'SaveFileName=" + c.name + "');"));
    RunMain();
    EXPECT_EQ(g_WeatherRunState, c.saved ? 100 : -2);
    if (c.saved) {
      EXPECT_EQ(ReadBytes(c.file), "fetched");
    } else if (!c.name.empty()) {
      // The script gets False from the call and the reason goes to the log.
      EXPECT_TRUE(Logged("A weather plug-in may save a download only into the data folder: " + c.name));
    }
  }
  EXPECT_FALSE(FileExists(app / "got.txt"));
  EXPECT_FALSE(FileExists(app / "Plugins/Weather/Evil.tnp"));
  EXPECT_EQ(ReadBytes(g_IniFile), before);
}

TEST_F(ScriptWeatherThreadTest, PlainEncipheredAndBomPluginsRun) {
  const std::string text = Plugin(kWritesWeather);
  // The first byte decides how a file is read: "{" means plain text, and a UTF-8 byte order mark
  // in front of it is skipped. One leading space is enough to have the text deciphered, and an
  // empty file fails as well.
  struct Case {
    std::string bytes;
    int state;
  } cases[] = {
      {text, 100},
      {"\xEF\xBB\xBF" + text, 100},
      {"", -2},
      {" " + text, -2},  // not "{" first: deciphered, which gives no script
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 4));
    WritePlugin("Test.tnp", c.bytes);
    RunMain();
    EXPECT_EQ(g_WeatherRunState, c.state);
  }
  ASSERT_TRUE(EncryptTextToFile(app / "Plugins/Weather/Test.tnp", text, g_DataPassPhrase));
  // The plain runs above left the same 21 in the cache, so it has to go before the enciphered
  // script is tried.
  DeleteFile(Cache());
  RunMain();
  EXPECT_EQ(g_WeatherRunState, 100);
  EXPECT_EQ(win::TIniFile(Cache()).ReadInteger("Today", "Tmp", 0), 21);
}

TEST_F(ScriptWeatherThreadTest, OneCacheFileHasOneRunAtATimeAndRunsOffTheGuiThread) {
  // The plug-in waits for a file the test writes.
  const std::string go = app / "Data/go";
  // The script spins until the file appears, so the test decides how long the run lasts.
  WritePlugin("Test.tnp", Plugin("    while not FileExists('" + go + "') do ;\n" + kWritesWeather));
  // The spinning would use up a step limit.
  g_WeatherPluginLimits.Steps = 0;
  const std::string params = "WeatherInfoFile=" + Cache() + ";City=a;CityCode=1;WeatherPlugins=Test;SkinName=s";
  // The three entry points have to take the same hold on the cache file, so each is tried in turn.
  for (const std::function<void()>& run : std::vector<std::function<void()>>{
           RunMainWeatherPlugin, [&] { RunPanelWeatherPlugin(params); }, [&] { RunWeatherPluginForCities(params); }}) {
    // Left from the round before, the file would let the script through at once.
    DeleteFile(go);
    DeleteFile(Cache());
    g_WeatherRunState = -2;
    run();
    ASSERT_TRUE(vcl::WaitUntil([] { return g_WeatherRunState == 1; }, 5s));
    // While a run is going, the city macro shows the searching text; once it ends, the name is
    // back.
    EXPECT_EQ(ReplaceWeatherMacros("<#City>", g_WeatherInfo), "Searching");
    const std::string plugin = app / "Plugins/Weather/Test.tnp";
    // The run in progress writes to this cache file, so both starters turn down a second one for
    // it, whichever of them began the first.
    EXPECT_FALSE(StartWeatherPluginThread(plugin, "WeatherInfoFile=" + Cache(), false, false));
    EXPECT_FALSE(StartWeatherCitiesThread(plugin, "WeatherInfoFile=" + Cache(), true));
    // Another cache file runs beside it.
    EXPECT_TRUE(StartWeatherCitiesThread(plugin, "WeatherInfoFile=" + g_DataPath + "other.nwi", true));
    // Lets both waiting scripts finish.
    WriteBytes(go, "");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(g_WeatherRunState, 100);
    EXPECT_EQ(ReplaceWeatherMacros("<#City>", g_WeatherInfo), "北京");
    EXPECT_EQ(win::TIniFile(Cache()).ReadInteger("Today", "Tmp", 0), 21);
    EXPECT_EQ(win::TIniFile(g_DataPath + "other.nwi").ReadInteger("Today", "Tmp", 0), 21);
  }
  // A plug-in file that does not exist is refused at the start, so no run is left behind.
  EXPECT_FALSE(
      StartWeatherPluginThread(app / "Plugins/Weather/Missing.tnp", "WeatherInfoFile=" + Cache(), false, false));
  EXPECT_TRUE(WeatherRunsIdle());
}

TEST_F(ScriptWeatherThreadTest, TheItemsRunFailsWithoutAnExceptionBalloon) {
  WritePlugin("Test.tnp",
              "{ raises }\nfunction Get(aParams: string): "
              "Boolean;\nbegin\n  raise Exception.Create('boom');\n"
              "end;\nbegin\nend.");
  RunWeatherPluginForCities("WeatherInfoFile=" + g_DataPath +
                            "item.nwi;City=a;CityCode=1;WeatherPlugins=Test;SkinName=s");
  EXPECT_FALSE(WeatherRunsIdle());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(g_WeatherRunState, -2);
  // The exception still ends the run as failed, but an item does not report it. The next script
  // shows the difference: a plain False from Get does bring the "no weather" balloon.
  EXPECT_TRUE(balloons.Shown.empty());
  WritePlugin("Test.tnp", Plugin("    Result := False;"));
  RunWeatherPluginForCities("WeatherInfoFile=" + g_DataPath +
                            "item.nwi;City=a;CityCode=1;WeatherPlugins=Test;SkinName=s");
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Text, "No weather came");
}

TEST_F(ScriptWeatherThreadTest, TheCityRunWritesTheStationFile) {
  g_NickName = "tester";
  // The city run takes this plug-in by its fixed name and not the Test one set for the program's
  // city.
  WritePlugin("WeatherTekoni.tnp", Plugin(kWritesWeather));
  // Without a city code no run is started.
  RunCityWeatherPlugin("上海", "");
  EXPECT_TRUE(WeatherRunsIdle());
  RunCityWeatherPlugin("上海", "58367");
  EXPECT_FALSE(WeatherRunsIdle());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(g_WeatherRunState, 100);
  const std::string folder = g_DataPath + "tester/";
  EXPECT_EQ(win::TIniFile(folder + "WeatherInfo.ini").ReadString("system", "Params", ""),
            "UseProxySet=1;WeatherInfoFile=" + folder + "WeatherInfo.ini.new;City=上海;CityCode=58367");
  // Loaded from the run's own cache, to give the macros the same weather that the station file was
  // made from.
  TWeatherInfo city;
  LoadWeatherCache(folder + "WeatherInfo.ini", city);
  const win::TIniFile station(folder + "tWeather.ini");
  // The script writes no Day3, so its high is the null value and the station file shows the unit
  // alone.
  const int highs[] = {25, 26, 27, DEF_NULLVALUE, 29};
  for (int day = 0; day < 5; ++day) {
    SCOPED_TRACE(day);
    const std::string section = "Day" + std::to_string(day), n = std::to_string(day);
    // The default "-" tells a missing key from one that was written empty.
    EXPECT_EQ(station.ReadString(section, "TmpHigh", "-"),
              highs[day] == DEF_NULLVALUE ? "°C" : std::to_string(highs[day]) + "°C");
    EXPECT_EQ(station.ReadString(section, "Am", "-"), ReplaceWeatherMacros("<#" + n + "Desc_Morning>", city));
    EXPECT_EQ(station.ReadString(section, "Wind", "-"), ReplaceWeatherMacros("<#" + n + "Desc_Wind>", city));
  }
  EXPECT_EQ(station.ReadString("Day3", "TmpLow", "-"), "°C");
  EXPECT_EQ(station.ReadString("Day3", "Am", "-"), "");
  // Without this, the comparison in the loop would also pass if both sides were empty.
  EXPECT_NE(station.ReadString("Day0", "Am", ""), "");
  // The program's own weather stays the main cache's.
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, DEF_NULLVALUE);

  // A user name that would leave the data folder runs in its safe folder there.
  g_NickName = "../x";
  // Here "../x" becomes "_._x": the leading dot and the slash turn into underscores, so the name
  // stays one folder inside the data folder.
  RunCityWeatherPlugin("上海", "58367");
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(FileExists(g_DataPath + "_._x/tWeather.ini"));
  EXPECT_FALSE(FileExists(g_DataPath + "../x/tWeather.ini"));
}

}  // namespace

namespace {

TEST_F(ScriptWeatherThreadTest, APanelRunTellsItsEndOnceWithItsParametersAndOnlyAPanelRun) {
  // A panel waits for word of its run however it ends, so a script that never compiles has to
  // report as well.
  struct Case {
    const char* name;
    std::string plugin;
    bool succeeded;
  } cases[] = {
      {"delivered", Plugin(kWritesWeather), true},
      {"Get says False", Plugin("    Result := False;"), false},
      {"the script raises", "{ raises }\nfunction Get(aParams: string): Boolean;\nbegin\n  raise "
                            "Exception.Create('boom');\nend;\nbegin\nend.", false},
      {"no compile", "{ broken }\nbegin\n  x := ;\nend.", false},
  };
  std::vector<std::pair<std::string, bool>> told;
  // The run works off the GUI thread, but its end must be told on it. The callback refers to a
  // local list and is removed before the test returns.
  g_PanelWeatherRunDone = [&](const std::string& Params, bool Succeeded) {
    EXPECT_TRUE(vcl::IsMainThread());
    told.emplace_back(Params, Succeeded);
  };
  const std::string params = "WeatherInfoFile=" + g_DataPath + "北京.ini;City=北京;CityCode=54511;WeatherPlugins=Test";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePlugin("Test.tnp", c.plugin);
    told.clear();
    RunPanelWeatherPlugin(params);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(told.size(), 1u);
    // The told parameters begin with the panel's own text; entries added for the run may follow.
    EXPECT_EQ(told[0].first.rfind(params, 0), 0u) << told[0].first;
    EXPECT_EQ(told[0].second, c.succeeded);
    told.clear();
    // The last script is still in place, so main runs are tried over the same four endings.
    RunMain();
    EXPECT_TRUE(told.empty()) << "a main run is no panel's";
  }
  g_PanelWeatherRunDone = nullptr;
}

}  // namespace

// A plug-in still waiting in a fetch when the program stops its runs (as the
// main window does at exit, before it frees the panels): the stop gives up
// waiting, and what the run hands to the GUI thread afterwards is dropped.
TEST(ScriptWeatherThreadAtExitTest, ARunOutlivingTheStopTouchesNothingAfterIt) {
  // A server that takes connections and never answers.
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  // The zeroed port lets the system choose a free one, which getsockname reads back for the
  // address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Nothing ever accepts: the system completes the connections in the backlog, so the fetch
  // connects, sends and then waits for an answer.
  ASSERT_EQ(::listen(server, 8), 0);
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  TempDir app;
  ForceDirectories(app / "Plugins/Weather");
  ForceDirectories(app / "Data");
  g_AppPath = app.Path();
  g_DataPath = app / "Data/";
  g_IniFile = app / "Tandrel.ini";
  g_WeatherInfo = TWeatherInfo();
  g_WeatherInfo.City = {"北京", "54511", "", "Test"};
  const std::chrono::milliseconds savedLimit = g_HTTPTimeLimit;
  // Longer than the 300 ms the stop is given and well under the ten seconds waited later, so the
  // fetch outlives the stop and still ends within the test.
  g_HTTPTimeLimit = 1500ms;
  int panelRunsDone = 0;
  g_PanelWeatherRunDone = [&](const std::string&, bool) { ++panelRunsDone; };
  TRecordingBalloons balloons;
  WriteBytes(app / "Plugins/Weather/Test.tnp",
             Plugin("    while True do s := GetIDHTTPStr('" + url + "', '');"));
  RunPanelWeatherPlugin("WeatherInfoFile=" + (app / "Data/Panel.ini") + ";WeatherPlugins=Test");
  // A listening socket turns readable when a connection is waiting. The poll itself does not
  // block, so the GUI thread goes on handling events in between.
  ASSERT_TRUE(vcl::WaitUntil(
      [server] {
        pollfd connection{server, POLLIN, 0};
        return ::poll(&connection, 1, 0) == 1;
      },
      10s))
      << "the plug-in fetches";
  // The script cannot be broken off inside a fetch, so the stop returns False when its time is up,
  // with the run still alive.
  EXPECT_FALSE(StopWeatherRuns(300ms)) << "the run waits in its fetch";

  // The fetch reaches its own time limit and the run comes to its end.
  ASSERT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 10s));
  // The condition is never met, so this just handles events for 200 ms.
  vcl::WaitUntil([] { return false; }, 200ms);  // room for a step posted at its end
  EXPECT_TRUE(balloons.Shown.empty());
  EXPECT_EQ(panelRunsDone, 0);
  EXPECT_EQ(g_WeatherRunState, -2);

  // Later runs go on.
  WriteBytes(app / "Plugins/Weather/Test.tnp", Plugin("    Result := True;"));
  RunPanelWeatherPlugin("WeatherInfoFile=" + (app / "Data/Panel.ini") + ";WeatherPlugins=Test");
  // The count reaches 1 with this run, so the stopped one never reported and the stop does not
  // hold back later ones.
  ASSERT_TRUE(vcl::WaitUntil([&] { return panelRunsDone == 1; }, 10s));
  ::close(server);
  // The callback refers to a local counter, so it must not outlive this test.
  g_PanelWeatherRunDone = nullptr;
  g_HTTPTimeLimit = savedLimit;
  g_AppPath.clear();
  g_DataPath.clear();
  g_IniFile.clear();
  g_WeatherInfo = TWeatherInfo();
  g_WeatherRunState = -2;
}
