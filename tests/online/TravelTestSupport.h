#pragma once
// The timetables of the fake service (tests/data/service/travel.sql) as the
// client's service while the object lives, the weather codes of a few
// cities, and message boxes that are recorded instead of shown.
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkAppServices.h"

class TTravelService {
 public:
  explicit TTravelService(const std::string& StoreFolder) : Service(StoreFolder) {
    Service.LoadFixture(TestDataFile("service/travel.sql"));
    Service.Start();
    g_WebURL = Service.Address();
    g_ServiceTimeLimit = std::chrono::seconds(5);
  }
  ~TTravelService() {
    g_WebURL = savedWebURL_;
    g_ServiceTimeLimit = savedLimit_;
  }
  TTravelService(const TTravelService&) = delete;
  TTravelService& operator=(const TTravelService&) = delete;

  fake::TFakeService Service;

 private:
  const std::string savedWebURL_ = g_WebURL;
  const std::chrono::milliseconds savedLimit_ = g_ServiceTimeLimit;
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};
};

// The weather source's table of the program folder AppPath's English
// language folder, which the city-code lookup falls back to, with Cities.
inline void WriteCityCodes(const std::string& AppPath, std::initializer_list<const char*> Cities) {
  ForceDirectories(AppPath + "Lang/English");
  std::string table = "[stations]\n";
  for (const char* city : Cities) table += std::string(city) + "=31.2222,121.4581\n";
  WriteBytes(AppPath + "Lang/English/WeatherCityCode.ini", table);
}

// A plain city-mode weather plug-in: five days, maximum 20 + day and minimum
// 10 + day.
inline const char* const kWeatherPlugin =
    "{ five days }\n"
    "function Get(aParams: string): Boolean;\n"
    "var Ini: TIniFile; s: string; i: Integer;\n"
    "begin\n"
    "  s := Copy(aParams, Pos('WeatherInfoFile=', aParams) + 16, Length(aParams));\n"
    "  s := Copy(s, 1, Pos(';', s + ';') - 1);\n"
    "  Ini := TIniFile.Create(s);\n"
    "  Ini.WriteString('system', 'LastUpdate', FloatToStr(Now));\n"
    "  Ini.WriteInteger('system', 'DayNums', 5);\n"
    "  for i := 0 to 4 do begin\n"
    "    Ini.WriteInteger('Day' + IntToStr(i), 'hi', 20 + i);\n"
    "    Ini.WriteInteger('Day' + IntToStr(i), 'low', 10 + i);\n"
    "  end;\n"
    "  Ini.Free;\n"
    "  Result := True;\n"
    "end;\n"
    "begin\n"
    "end.\n";

// Message boxes recorded and answered OK, installed while the object lives.
class TRecordingBoxes : public TAppServices {
 public:
  TRecordingBoxes() { InstallAppServices(this); }
  ~TRecordingBoxes() override { InstallAppServices(nullptr); }
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string& Title, bool) override {
    Shown.push_back({Msg, Title});
    return 1;
  }
  struct TBox {
    std::string Text, Title;
    bool operator==(const TBox&) const = default;
  };
  std::vector<TBox> Shown;
};
