#pragma once
// The panels pointed at the skins, resources and data shipped in res/, with
// the Chinese holidays, a fake clock at Start, fake system figures, an
// open-panel list and a panel state file of the test's own; all put back
// when the scope ends.
#include <string>

#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"
#include "tests/panels/FakeSystemFigures.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

class TShippedSkinsScope {
 public:
  explicit TShippedSkinsScope(TDateTime Start) : Clock(Start) {
    InstallClock(&Clock);
    g_CurDate = Clock.Now();
    g_SkinsPath = ResourceFile("skins/");
    g_ResPath = ResourceFile("Res/");
    g_DataPath = ResourceFile("Data/");
    g_SkinIniFile = state_ / "SkinList.ini";
    SkinFormAniEffect = 0;
    g_SkinsList = &Panels;
    LoadHolidays(ResourceFile("Lang/Chinese/Holidays.dat"));
    LoadSolarTermsOfYear(g_CurDate);
    InstallSystemFigures(&Figures);
  }
  ~TShippedSkinsScope() {
    Panels.Clear();
    g_SkinsList = nullptr;
    InstallSystemFigures(nullptr);
    SolarHolidayList.Clear();
    LunarHolidayList.Clear();
    g_ResPath = savedResPath_;
    g_DataPath = savedDataPath_;
    InstallClock(nullptr);
  }
  TShippedSkinsScope(const TShippedSkinsScope&) = delete;
  TShippedSkinsScope& operator=(const TShippedSkinsScope&) = delete;

  TFakeClock Clock;
  TSkinsList Panels;
  FakeFigures Figures;

 private:
  TempDir state_;
  const std::string savedResPath_ = g_ResPath, savedDataPath_ = g_DataPath;
};
