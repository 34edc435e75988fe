// The weather of the program's own city from the first start on, in a
// program folder with the shipped language files, plug-ins and panels; the
// weather source is a local peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/uItemNetWeather.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "panels/FormSkin.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

using namespace std::chrono_literals;

// A main window that records the balloons it shows.
class WeatherFrmMain : public RecordingFrmMain {
 public:
  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override {
    balloons.push_back(Title + ": " + Text);
    RecordingFrmMain::ShowBalloon(Title, Text, Seconds);
  }
  std::vector<std::string> balloons;  // GBK
};

// Case in a process of its own, as the program runs: the plug-ins' script
// API keeps the program folder of its process's first run.
void InOwnProcess(const std::function<void()>& Case) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Case();
        exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

class MainWeatherTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* language = std::getenv("LC_ALL");
    savedLanguage = language ? std::optional<std::string>(language) : std::nullopt;
  }
  void TearDown() override {
    Stop();
    if (savedLanguage) setenv("LC_ALL", savedLanguage->c_str(), 1);
    else unsetenv("LC_ALL");
    InstallClock(nullptr);
    g_ShellHooks = {};
    ResetPubLibVariables();
    g_WeatherInfo = TWeatherInfo();
    g_WeatherRunState = -2;
  }

  // A program folder of its own, as it ships: no settings but that no proxy
  // stands between the program and the peer.
  void NewProgramFolder() {
    Stop();
    ResetPubLibVariables();
    program = std::make_unique<TempDir>();
    g_AppPath = program->Path();
    g_IniFile = *program / "Tandrel.ini";
    SetCommandLine(0, nullptr);
    namespace fs = std::filesystem;
    for (const char* folder : {"Lang", "Plugins", "skins", "Res/WeatherIcon"}) {
      const fs::path target = fs::path(program->Path()) / folder;
      fs::create_directories(target.parent_path());
      fs::copy(ResourceFile(folder), target, fs::copy_options::recursive);
    }
    WriteBytes(g_IniFile, "[system]\r\nUseProxySet=0\r\n");
  }
  // The open-meteo server the shipped plug-in asks.
  void WeatherServer(const std::string& Url) {
    win::TIniFile(*program / "Plugins/Weather/OpenMeteo.ini").WriteString("system", "Server", Url);
  }
  // A start of the program in the desktop language Locale, through the
  // deferred step.
  WeatherFrmMain& Start(const char* Locale) {
    setenv("LC_ALL", Locale, 1);
    form = std::make_unique<WeatherFrmMain>();
    FrmMain = form.get();
    form->FormCreate();
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->StartupSteps.back() == "deferred: holidays"; }));
    return *form;
  }
  void Stop() {
    form.reset();
    FrmMain = nullptr;
  }
  // The program's refresh command, as the tray menu gives it, to its end.
  void RefreshWeather() {
    form->actTools_RefreshWeather->trigger();
    ASSERT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 20s));
  }
  void Online(bool Connected) { RouteTable(dir / "proc/", Connected); }

  // The first start's weather panel and its weather item.
  TFrmSkin& WeatherPanel() { return *g_SkinsList->GetItem(0); }
  TItemWeather& WeatherItem() {
    for (auto& [section, item] : WeatherPanel().Items)
      if (auto* weather = dynamic_cast<TItemWeather*>(item.get())) return *weather;
    throw std::runtime_error("the weather panel has no weather item");
  }
  // A point of the panel's picture in the middle row of the weather item,
  // right of every text of the default panel.
  int MiddleBrightness() {
    const TItemWeather& item = WeatherItem();
    const gdiplus::TARGB pixel =
        WeatherPanel().BackBuffer()->GetPixel(item.Left + item.Width - 15, item.Top + item.Height / 2);
    return int(pixel >> 16 & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel & 0xFF);
  }

  TempDir dir;
  TOfflineMachine machine{dir / "proc/"};
  std::unique_ptr<TempDir> program;
  std::unique_ptr<WeatherFrmMain> form;
  std::optional<std::string> savedLanguage;
};

TEST_F(MainWeatherTest, TheFirstStartsCityHasACodeOfThePluginsKindInEveryLanguage) {
  for (const char* locale : {"C.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8"}) {
    SCOPED_TRACE(locale);
    InOwnProcess([&] {
      NewProgramFolder();
      THttpPeer peer;
      peer.Page("/v1/forecast", "time,temperature_2m\n");
      peer.Start();
      WeatherServer(peer.Url(""));
      Start(locale);
      EXPECT_EQ(g_WeatherInfo.City.Plugins, "OpenMeteo");
      EXPECT_EQ(g_WeatherInfo.City.Name, "北京");
      EXPECT_EQ(g_WeatherInfo.City.Code, "39.9075,116.3972");
      Online(true);
      RefreshWeather();
      const std::vector<THttpPeer::TRequest> requests = peer.Requests();
      EXPECT_EQ(requests.size(), 1u) << "the forecast is asked for";
      if (!requests.empty())
        EXPECT_NE(requests[0].Target.find("latitude=39.9075&longitude=116.3972"), std::string::npos);
      Stop();
    });
  }
}

// Weather delivered, then three and a half hours later a refresh that
// fails: the failure balloon, and the panel tells that its weather is old.
TEST_F(MainWeatherTest, AFailedRefreshShowsTheBalloonAndThePanelSaysItsWeatherIsOutOfDate) {
  for (const int status : {500, 0}) {  // the peer's answer; 0: no peer answers
    SCOPED_TRACE(status);
    InOwnProcess([&] {
      TFakeClock clock(EncodeDate(2026, 12, 16) + EncodeTime(19, 20, 0, 0));
      InstallClock(&clock);
      NewProgramFolder();
      auto peer = std::make_unique<THttpPeer>();
      peer->Page("/v1/forecast", ReadBytes(TestDataFile("weather/OpenMeteoBeijing.csv")));
      peer->Start();
      WeatherServer(peer->Url(""));
      WeatherFrmMain& main = Start("C.UTF-8");
      Online(true);
      RefreshWeather();
      EXPECT_EQ(g_WeatherRunState, 100);
      EXPECT_EQ(WeatherItem().Notice(), "");
      const int fresh = MiddleBrightness();

      clock.Set(clock.Now() + 3.5 / 24);
      const std::string port = std::to_string(peer->Port());
      peer.reset();
      if (status) {
        peer = std::make_unique<THttpPeer>();
        peer->Page("/v1/forecast", "busy", status);
        peer->Start();
      }
      WeatherServer("http://127.0.0.1:" + (peer ? std::to_string(peer->Port()) : port));
      main.balloons.clear();
      RefreshWeather();
      EXPECT_EQ(g_WeatherRunState, -2);
      EXPECT_EQ(main.balloons, (std::vector<std::string>{GetLangString("rsWarning") + ": " +
                                                         GetLangString("rsGetNetWeatherFailed")}));
      EXPECT_TRUE(main.CoolTrayIcon->BalloonShown());
      EXPECT_EQ(g_WeatherInfo.Days[0].hi, 3) << "the old weather stays";
      EXPECT_EQ(WeatherItem().Notice(), "Out of date: weather of 12-16 19:20");
      EXPECT_LT(MiddleBrightness(), fresh - 60) << "the notice's band across the panel";
      Stop();
      InstallClock(nullptr);
    });
  }
}

// Offline, the panel's own refresh command tells of the failure too; the
// panel shows that it has no weather.
TEST_F(MainWeatherTest, OfflineThePanelsRefreshShowsTheBalloonAndThePanelSaysItHasNoWeather) {
  NewProgramFolder();
  WeatherFrmMain& main = Start("C.UTF-8");
  WeatherPanel().actTools_RefreshWeather->trigger();
  EXPECT_EQ(main.balloons,
            (std::vector<std::string>{GetLangString("rsWarning") + ": " + GetLangString("rsGetNetWeatherFailed")}));
  EXPECT_TRUE(main.CoolTrayIcon->BalloonShown());
  EXPECT_EQ(WeatherItem().Notice(), "No weather data");
  EXPECT_TRUE(WeatherRunsIdle()) << "no run while offline";
}

}  // namespace
