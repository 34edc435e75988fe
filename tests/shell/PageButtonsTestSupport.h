#pragma once
// The page-button lists and a main settings file of a test's own, with the
// page-button variables at their start values; all put back afterwards.
#include <array>
#include <string>

#include "platform/rtl/Classes.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"

class TPageButtonState {
 public:
  TPageButtonState() {
    g_IniFile = dir / "Tandrel.ini";
    for (TStringList** list : Lists()) {
      delete *list;
      *list = new TStringList;
    }
    g_OpeningPage = 10;
    g_NavVisibleCount = 6;
    g_NavScrollOffset = 0;
  }
  ~TPageButtonState() {
    for (TStringList** list : Lists()) {
      delete *list;
      *list = nullptr;
    }
    g_IniFile = savedIniFile_;
    g_OpeningPage = 10;
    g_NavVisibleCount = 6;
    g_NavScrollOffset = 0;
  }
  TPageButtonState(const TPageButtonState&) = delete;
  TPageButtonState& operator=(const TPageButtonState&) = delete;

  // The settings file holding [MainFormMenu] isVisible=Value.
  void SetKey(const std::string& Value) { WriteBytes(g_IniFile, "[MainFormMenu]\r\nisVisible=" + Value + "\r\n"); }

  TempDir dir;

 private:
  static std::array<TStringList**, 3> Lists() {
    return {&g_MainButtonFlags, &g_MainButtonCaptions, &g_MainButtonImages};
  }
  const std::string savedIniFile_ = g_IniFile;
};
