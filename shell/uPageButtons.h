#pragma once
// The main window's page buttons: the thirteen feature entries below the
// skins icon in their built-in order, the key [MainFormMenu] isVisible that
// shows or hides each, the program-wide lists that carry them in the current
// order, and where the navigation icons stand.
#include <string>
#include <vector>

// The entries' captions and image numbers in the built-in order, and the
// key's default.
inline constexpr const char* MainButtonCaptionsText =
    "万年历;提醒列表;任务列表;节日列表;收发短信;我的通讯录;多城市天气预报;股票信息;收视指南;排行榜;航班时刻表;"
    "列车时刻表;"
    "Vellora电台;";
inline constexpr const char* MainButtonImagesText = "0;2;3;4;5;6;7;8;9;10;11;12;13;";
inline constexpr const char* DefaultMainButtonFlags = "1;1;1;1;1;1;1;1;1;1;1;1;1;";

// Every piece that a ";" ends, in order; text after the last ";" is dropped.
std::vector<std::string> SplitPageList(const std::string& Text);

// The page (2 to 14) of the entry with image number Image; 0 for none.
int PageOfImage(int Image);

// One entry as the lists carry it.
struct TPageButton {
  bool Shown = true;  // its flag is "1"
  std::string Caption;
  int Image = 0;
  bool operator==(const TPageButton&) const = default;
};

// The entries from the three program-wide lists, in their order; as many as
// there are captions.
std::vector<TPageButton> MainButtons();

// The three lists from the key in the main settings file (the built-in order;
// missing flags count as shown) and g_NavVisibleCount.
void LoadMainFormButtons();
// The three lists from Rows (in their order), the key from their flags in the
// built-in order, g_NavVisibleCount and g_NavScrollOffset 0.
void SaveMainFormButtons(const std::vector<TPageButton>& Rows);
// The key's value for Rows: for each built-in entry the flag of the row with
// its image number, each followed by ";".
std::string MainButtonsKey(const std::vector<TPageButton>& Rows);

// Where the icons stand: each shown entry's page and Top in list order, 42
// pixels apart from 0; the page index (page - 1) of the first of them, -1
// when none is shown; the pages of the hidden entries.
struct TPageButtonLayout {
  struct TPlace {
    int Page, Top;
    bool operator==(const TPlace&) const = default;
  };
  std::vector<TPlace> Shown;
  int OpeningPage = -1;
  std::vector<int> Hidden;
};
TPageButtonLayout LayoutPageButtons(const std::vector<TPageButton>& Buttons);
