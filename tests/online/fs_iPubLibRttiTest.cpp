/*
 * Runs short Pascal scripts through RunWeatherScript and compares what they print with the results
 * expected of the C++ functions they reach, from string helpers to HTTP fetches and weather
 * parsers. The fetch tests talk to local THttpPeer servers, so the requests made can be checked as
 * well as the answers. The last two tests write a plug-in file, start it as a weather run, wait
 * until the runs are idle, and then read the cache file and g_WeatherRunState. Paths, server and
 * time limit are process globals, which have to be put back after a test that changes them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "online/fs_iPubLibRtti.h"
#include "online/uPlugins_WeatherCom.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/RecordingBalloons.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherPagesSupport.h"
#include "tests/online/WeatherScript.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"

namespace {

using namespace std::chrono_literals;

// Sets g_HTTPTimeLimit to five seconds for the length of a test. The environment scopes are
// members, so they are in force before SetUp runs and end after TearDown.
class PubLibRttiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLimit_ = g_HTTPTimeLimit;
    g_HTTPTimeLimit = 5s;
  }
  void TearDown() override { g_HTTPTimeLimit = savedLimit_; }

  TempDir dir_;
  // The proxies a machine's environment may name, kept away.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  // Filled in SetUp. A derived fixture that overrides SetUp has to call this class's version, or
  // TearDown would write a limit of zero back.
  std::chrono::milliseconds savedLimit_{};
};

TEST_F(PubLibRttiTest, StringAndFileFunctionsCallTheProgramsOwn) {
  WriteBytes(dir_ / "here.txt", "x");
  struct Case {
    std::string statements, expected;
  };
  // In 'ABCabc' the search ignores case and finds B at 2; with a third argument of 2 it gives the
  // second match, at 5. With True as the fourth argument case counts, so B no longer matches and
  // the first hit is 5. Lists are split and joined with ';' unless another separator is given. The
  // wind levels are compared with the C++ function itself, so a change of its table needs no
  // change here. The parsers run here outside a plug-in run: they answer FALSE and leave no w.ini.
  const std::vector<Case> cases = {
      {"WriteLn(wkPos('b', 'ABCabc'))", "2"},
      {"WriteLn(wkPos('b', 'ABCabc', 2))", "5"},
      {"WriteLn(wkPos('b', 'ABCabc', 1, True))", "5"},
      {"WriteLn(wkReplace('aXbx', 'x', '-'))", "a-b-"},
      {"WriteLn(wkReplace('aXbx', 'x', '-', True))", "aXb-"},
      {"WriteLn(StrBetween('<b>hi</b>', '<b>', '</b>'))", "hi"},
      {"StrToStrings('a;b;c', L); WriteLn(L.Count, ' ', L[2])", "3 c"},
      {"StrToStrings('x,y', L, ','); WriteLn(StringsToStr(L), ' ', "
       "StringsToStr(L, '|'))",
       "x;y x|y"},
      {"WriteLn(MilePerHourToWindLevel(30))", std::to_string(MilePerHourToWindLevel(30))},
      {"WriteLn(MilePerHourToWindLevel(0))", std::to_string(MilePerHourToWindLevel(0))},
      {"WriteLn(FileExists('" + dir_ / "here.txt" + "'), ' ', FileExists('" + dir_ / "gone.txt" + "'))", "TRUE FALSE"},
      {"WriteLn(GetWeatherComPlugins('City=a'), ' ', "
       "GetWeatherOnlinePlugins('City=a'))",
       "FALSE FALSE"},
      {"ParseWeathercomcnString('<x/>', '" + dir_ / "w.ini" + "'); WriteLn(FileExists('" + dir_ / "w.ini" + "'))",
       "FALSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    // The list L is made and freed around the statements of a case even where they do not use it.
    // WriteLn ends its line with a line feed, hence the one added to the expected text.
    EXPECT_EQ(RunWeatherScript("var L: TStringList; begin L := TStringList.Create; " + c.statements + "; L.Free; end."),
              c.expected + "\n");
  }
}

TEST_F(PubLibRttiTest, FileExistsKeepsToTheFilePolicy) {
  WriteBytes(dir_ / "here.txt", "x");
  const std::string text = "begin WriteLn(FileExists('" + dir_ / "here.txt" + "')); end.";
  // A refused path is reported as not existing, though the file is there; the script gets no
  // exception.
  EXPECT_EQ(RunWeatherScript(text, [](const std::string&, bool) { return false; }), "FALSE\n");
  // The policy's second argument is true for writing, so this one allows reads. FileExists has to
  // ask as a reader to get TRUE.
  EXPECT_EQ(RunWeatherScript(text, [](const std::string&, bool Write) { return !Write; }), "TRUE\n");
}

TEST_F(PubLibRttiTest, DescToWeatherTypeStrFillsBothVariables) {
  struct Case {
    std::string desc, expected;
  };
  // A description with two parts gives the day the first and the night the second; one with a
  // single part gives both the same. The variables start with old text, so the last case shows
  // that unknown words empty them rather than leaving them as they were.
  const std::vector<Case> cases = {
      {"多云转晴", "CloudyMostly/Night_Clear"},
      {"小雨", "RainLight/RainLight"},
      {"no such words", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    EXPECT_EQ(RunWeatherScript("var d, n: string; begin d := 'old day'; n := "
                               "'old night'; DescToWeatherTypeStr('" +
                               c.desc + "', d, n); WriteLn(d, '/', n); end."),
              c.expected + "\n");
  }
}

TEST_F(PubLibRttiTest, DefNullValueMatchesTheNoDataOfACacheFile) {
  // A no-data record's values as a cache file holds them.
  const TWeatherInfo none;
  // The number written is the one a default TWeatherInfo holds, -9999. The script reads it back as
  // equal to DEF_NULLVALUE, and gets the same constant for 'low', which the file lacks, through
  // the default argument. If the record's no-data value and the script's constant drifted apart,
  // plug-ins would take empty days for real temperatures.
  WriteBytes(dir_ / "cache.ini", "[Day0]\r\nhi=" + std::to_string(none.Days[0].hi) + "\r\n");
  EXPECT_EQ(RunWeatherScript("var Ini: TIniFile; begin Ini := TIniFile.Create('" + dir_ / "cache.ini" +
                             "'); WriteLn(DEF_NULLVALUE, ' ', "
                             "Ini.ReadInteger('Day0', 'hi', 0) = DEF_NULLVALUE, ' ', "
                             "Ini.ReadInteger('Day0', 'low', DEF_NULLVALUE) = "
                             "DEF_NULLVALUE); Ini.Free; end."),
            "-9999 TRUE TRUE\n");
}

TEST_F(PubLibRttiTest, PathConstantsAreTheFoldersWhenTheApiIsRegistered) {
  // The threadsafe style starts the test program anew for the child, so registrations made by
  // earlier tests do not carry over as they would after a plain fork. The first registration fixes
  // the path constants: g_AppPath is changed afterwards, and RunWeatherScript registers once more,
  // yet the script still prints the first folder. The child reports the comparison through its
  // exit code.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a process of its own, where the API is not registered yet.
  EXPECT_EXIT(
      {
        g_AppPath = "/opt/tandrel/";
        g_ResPath = "/opt/tandrel/Res/";
        g_IniFile = "/opt/tandrel/Tandrel.ini";
        g_SkinIniFile = "/opt/tandrel/Data/SkinList.ini";
        RegisterWeatherScriptApi();
        g_AppPath = "/changed/";
        const std::string out = RunWeatherScript(
            "begin WriteLn(g_AppPath, '|', g_ResPath, '|', g_IniFile, '|', "
            "g_SkinIniFile); end.");
        fprintf(stderr, "%s", out.c_str());
        exit(out == "/opt/tandrel/|/opt/tandrel/Res/|/opt/tandrel/Tandrel.ini|/"
                    "opt/tandrel/Data/SkinList.ini\n"
                 ? 0
                 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PubLibRttiTest, RegisteringAgainAddsNothing) {
  // With the call inside RunWeatherScript this makes at least three registrations, and the script
  // must still compile and find its functions and constants.
  RegisterWeatherScriptApi();
  RegisterWeatherScriptApi();
  EXPECT_EQ(RunWeatherScript("begin WriteLn(wkPos('a', 'ba'), ' ', DEF_NULLVALUE); end."), "2 -9999\n");
}

// The header names of a request, without the ones every connection sends.
std::set<std::string> HeaderNames(const THttpPeer::TRequest& Request) {
  // Values are dropped and the names put in a set, so two requests compare equal whatever the
  // order or content of their headers.
  std::set<std::string> names;
  for (const auto& [name, value] : Request.Headers)
    if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
      names.insert(name);
  return names;
}

TEST_F(PubLibRttiTest, GetHTTPStrFetchesWithNoProxyAndNoExtraHeaders) {
  THttpPeer server, proxy;
  server.Page("/page", "direct");
  proxy.ActAsProxy();
  server.Start();
  proxy.Start();
  // The environment names a working proxy, so a fetch that obeyed it would still succeed and would
  // appear in the proxy's list. The no_proxy variables are cleared because an exemption for the
  // local host would hide such a fetch.
  const ScopedEnv proxyEnv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str());
  const ScopedEnv noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
  EXPECT_EQ(RunWeatherScript("begin WriteLn(GetHTTPStr('" + server.Url("/page") + "')); end."), "direct\n");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(proxy.Requests().empty());
  // The same headers as a fetch with an empty parameter string.
  ASSERT_EQ(GetIDHTTPStr(server.Url("/page")), "direct");
  ASSERT_EQ(server.Requests().size(), 2u);
  // Request 0 is the script's GetHTTPStr and request 1 the direct GetIDHTTPStr call; the size
  // checks above make both indexes valid.
  EXPECT_EQ(HeaderNames(server.Requests()[0]), HeaderNames(server.Requests()[1]));
  EXPECT_EQ(server.Requests()[0].Header("Proxy-Authorization"), "");
}

TEST_F(PubLibRttiTest, FetchFunctionsPassTheirParameters) {
  THttpPeer server, proxy;
  server.Page("/page", "direct");
  proxy.ActAsProxy();
  server.Start();
  proxy.Start();
  const std::string url = server.Url("/page");
  const std::string viaProxy = "UseProxySet=1;ProxyServer=127.0.0.1;ProxyPort=" + std::to_string(proxy.Port());
  struct Case {
    std::string call, expected;
  };
  // The proxy answers with "proxied " and the address asked for, so the text alone tells which way
  // a fetch went. A page the server does not have gives an empty string, not an error in the
  // script.
  const std::vector<Case> cases = {
      {"GetIDHTTPStr('" + url + "')", "direct"},
      {"GetIDHTTPStr('" + url + "', '" + viaProxy + "')", "proxied " + url},
      {"GetIDHTTPStrNoThread('" + url + "')", "direct"},
      {"GetIDHTTPStrNoThread('" + url + "', '" + viaProxy + "')", "proxied " + url},
      {"GetHTTPStrNoThread('" + url + "')", "direct"},
      {"GetIDHTTPStr('" + server.Url("/missing") + "')", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(RunWeatherScript("begin WriteLn(" + c.call + "); end."), c.expected + "\n");
  }
  EXPECT_EQ(RunWeatherScript("begin WriteLn(GetIDHTTPStr('" + url + "', 'CustomHeaders=X-Plugin: 7')); end."),
            "direct\n");
  // The answer is the same with or without the header, so the server's latest request is inspected
  // for it.
  EXPECT_EQ(server.Requests().back().Header("X-Plugin"), "7");
}

TEST_F(PubLibRttiTest, GetIDHTTPFileSavesOnlyWhereTheFilePolicyAllows) {
  THttpPeer server;
  server.Page("/file", "body");
  server.Start();
  const std::string savedAppPath = g_AppPath;
  g_AppPath = dir_.Path();
  ForceDirectories(dir_ / "Data");
  const std::string dataFolder = dir_ / "Data/";
  // As a plug-in's run: files may be written in the data folder only.
  auto policy = [dataFolder](const std::string& Path, bool Write) {
    return !Write || Path.compare(0, dataFolder.size(), dataFolder) == 0;
  };
  struct Case {
    std::string saveAs;
    bool saved;
    std::string file;
  };
  // Relative names are taken from g_AppPath. "Data/../c.txt" joined to it still begins with the
  // data folder as plain text, so the ".." has to be resolved before the policy is asked for the
  // refusal to come out.
  const std::vector<Case> cases = {
      {"Data/a.txt", true, "Data/a.txt"},
      {dir_ / "Data/b.txt", true, "Data/b.txt"},
      {"Data/../c.txt", false, "c.txt"},
      {"Plugins.txt", false, "Plugins.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saveAs);
    // The server's list grows over the cases, so the requests are counted from here: one more for
    // a saved file, none for a refused one.
    const size_t before = server.Requests().size();
    EXPECT_EQ(RunWeatherScript(
                  "begin WriteLn(GetIDHTTPFile('" + server.Url("/file") + "', 'SaveFileName=" + c.saveAs + "')); end.",
                  policy),
              c.saved ? "TRUE\n" : "FALSE\n");
    EXPECT_EQ(FileExists(dir_ / c.file), c.saved);
    if (c.saved) {
      EXPECT_EQ(ReadBytes(dir_ / c.file), "body");
    }
    // A refused file is not even fetched.
    EXPECT_EQ(server.Requests().size(), before + (c.saved ? 1 : 0));
  }
  // The checks in the loop are EXPECTs, which do not leave the function, so a failed one still
  // gets here.
  g_AppPath = savedAppPath;
}

// A program folder whose plug-in calls the built-in parsers in a run.
class ParserPluginRunTest : public PubLibRttiTest {
 protected:
  // The base SetUp comes first because it saves the time limit that the base TearDown restores.
  void SetUp() override {
    PubLibRttiTest::SetUp();
    ForceDirectories(dir_ / "Plugins/Weather");
    ForceDirectories(dir_ / "Data");
    g_AppPath = dir_.Path();
    g_DataPath = dir_ / "Data/";
  }
  // Also resets the weather record and the run state, which the runs change, so that the next test
  // does not see this one's forecast.
  void TearDown() override {
    g_AppPath = saved_.app;
    g_DataPath = saved_.data;
    g_WeatherComServer = saved_.feed;
    g_WeatherInfo = TWeatherInfo();
    g_WeatherRunState = -2;
    PubLibRttiTest::TearDown();
  }
  std::string Cache() const { return dir_ / "Data/WeatherInfo.ini"; }
  // Runs a plug-in whose Get is Body to its end.
  void Run(const std::string& Body, const std::string& Params) {
    // Own is the cache path cut out of the parameters. The ';' added before the search closes the
    // entry when it is the last one, as it is with empty Params.
    WriteBytes(dir_ / "Plugins/Weather/Test.tnp",
               "{ test }\nfunction Get(aParams: string): Boolean;\nvar Own: string;\nbegin\n"
               "  Own := StrBetween(aParams + ';', 'WeatherInfoFile=', ';');\n" +
                   Body + "\nend;\nbegin\nend.\n");
    // Params is appended as it stands, so a non-empty one has to begin with ';'. An ASSERT here
    // leaves Run alone; the calling test goes on to its own checks.
    ASSERT_TRUE(StartWeatherPluginThread(dir_ / "Plugins/Weather/Test.tnp", "WeatherInfoFile=" + Cache() + Params,
                                         true, false));
    // The plug-in works on a thread of its own. Without this wait the caller would read the cache
    // file and the state in the middle of a run.
    ASSERT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 10s));
  }

  TRecordingBalloons balloons_;

 private:
  // The initializers copy the globals when the fixture is constructed, which is before SetUp
  // changes them.
  struct {
    std::string app = g_AppPath, data = g_DataPath, feed = g_WeatherComServer;
  } saved_;
};

TEST_F(ParserPluginRunTest, APluginsCallOfAParserFillsItsCacheFile) {
  THttpPeer peer;
  peer.Page("/weather/local/CHXX0008", WeatherPage("feed.xml"));
  peer.Page("//cgi-bin/region", WeatherPage("region.html"));
  peer.Page("/cgi-bin/citybild", WeatherPage("city.html"));
  peer.Page("//cgi-bin/citywind", WeatherPage("wind.html"));
  peer.Page("/forecast", WeatherPage("forecast.html"));
  peer.Start();
  g_WeatherComServer = peer.Url("");
  struct Case {
    std::string name, body, params, day, key, value;
  };
  const std::vector<Case> cases = {
      {"the feed", "  Result := GetWeatherComPlugins(aParams);", ";CityCode=CHXX0008", "Day1", "hi", "24"},
      {"the site", "  Result := GetWeatherOnlinePlugins(aParams);",
       ";CityCode=54511;WeatherServer=" + peer.Url(""), "Day0", "low", "-4"},
      {"the forecast page", "  ParseWeathercomcnString('" + peer.Url("/forecast") + "', Own);\n  Result := True;", "",
       "Day2", "hi", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first makes sure that the value read below was written by this case's run
    // and not by the one before.
    DeleteFile(Cache());
    Run(c.body, c.params);
    EXPECT_EQ(g_WeatherRunState, 100);
    EXPECT_EQ(win::TIniFile(Cache()).ReadString(c.day, c.key, ""), c.value);
    // Times are counted in days, so 1.0 / 1440 allows one minute between the write and this check.
    EXPECT_NEAR(win::TIniFile(Cache()).ReadFloat("system", "LastUpdate", 0), Now(), 1.0 / 1440);
  }
  EXPECT_TRUE(balloons_.Shown.empty());
}

TEST_F(ParserPluginRunTest, AParserWritesNoFileThatThePluginNames) {
  THttpPeer peer;
  peer.Page("/weather/local/1", WeatherPage("feed.xml"));
  peer.Page("/forecast", WeatherPage("forecast.html"));
  peer.Start();
  g_WeatherComServer = peer.Url("");
  const std::string evil = dir_ / "Data/Evil.ini", old = "[Day0]\r\nhi=1\r\n";
  // The bodies name another file in the parameters, leave the file out, and pass another path as
  // an absolute and as a relative name. Evil.ini lies in the data folder, so its folder is no
  // ground for refusing it; what counts is that it is not the run's own cache file.
  const std::vector<std::string> bodies = {
      "  Result := GetWeatherComPlugins('WeatherInfoFile=" + evil + ";CityCode=1');",
      "  Result := GetWeatherOnlinePlugins('CityCode=1;WeatherServer=" + peer.Url("") + "');",
      "  ParseWeathercomcnString('" + peer.Url("/forecast") + "', '" + evil + "');\n  Result := False;",
      "  ParseWeathercomcnString('" + peer.Url("/forecast") + "', 'Data/Evil.ini');\n  Result := False;",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    // An older cache is put in place for each body. It has to come through byte for byte, so a
    // parser may not empty or rewrite it before refusing.
    WriteBytes(Cache(), old);
    Run(body, ";CityCode=1");
    EXPECT_EQ(g_WeatherRunState, -2);
    EXPECT_FALSE(FileExists(evil));
    EXPECT_EQ(ReadBytes(Cache()), old);
  }
  // The refusal comes before the fetch: the peer has received nothing from any of the runs.
  EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
