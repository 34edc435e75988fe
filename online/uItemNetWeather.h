#pragma once
// The weather item: a forecast of up to ten days on a panel, an icon and
// macro texts per day laid out by the skin.
#include <sys/types.h>

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "online/wkNetWeatherBase.h"
#include "panels/uItem.h"

class TItemWeather : public TItem {
 public:
  using TItem::TItem;

  // The base section, then LoadWeatherSettings; an item without a city of
  // its own takes the program's weather.
  void SetSection(const std::string& Section) override;
  // The base keys, then the item's layout and city again.
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Key "NetWeather", or "NetWeather" and the day's number over a day's
  // icon with that day's summary as Hint.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
  void RefreshFromNet() override;
  // What the item tells over its days when its weather is missing or out of
  // date; '' while the weather is fresh or a run is fetching it.
  std::string Notice() const;

  // Reads ShowDays, the layout of the days, the city of the panel or of the
  // item and its cache file, and computes DayRects.
  void LoadWeatherSettings();

  // Each shown day's icon, relative to the item's top-left corner.
  std::array<TRect, MaxWeatherDays> DayRects{};
  int ShowDays = 1;
  TWeatherInfo Weather;
  bool PanelCity = false;
  bool ItemCity = false;
  int PanelCityIndex = 0;

 private:
  struct TDayText {
    std::string Text;
    TRectRec Rect;
    std::string Font;
  };
  struct TDayLayout {
    TRectRec IconRect;
    std::string IconSet;
    std::vector<TDayText> Texts;
  };
  // What the cache file was when it was last read.
  struct TCacheStamp {
    std::string Path;
    timespec Time{};
    off_t Size = -1;
    TDateTime Day = 0;
    bool operator==(const TCacheStamp& Other) const {
      return Path == Other.Path && Time.tv_sec == Other.Time.tv_sec && Time.tv_nsec == Other.Time.tv_nsec &&
             Size == Other.Size && Day == Other.Day;
    }
  };

  void ReadCity();
  void ReadWeather();
  int DaysLaidOut() const;
  const TDayLayout& LayoutOf(int Day) const;
  // The shift of day Day's layout from where the skin puts it.
  void ShiftOf(int Day, int& DX, int& DY) const;
  // The picture of day Day's icon for the part of the day Part.
  std::string IconFile(int Day, int Part) const;
  TRect IconRect(int Day, int Part) const;
  void DrawDay(gdiplus::TGPGraphics& G, int Day, int Part, double X, double Y) const;
  void DrawNotice(gdiplus::TGPGraphics& G, const std::string& Text, double X, double Y) const;

  bool enable_ = true;
  bool dayXEnable_ = false;
  bool intervalOk_ = true;  // DayXInterval holds "/"
  int dx_ = 0, dy_ = 0;
  // Each day's own layout, or day 0's and then the one X layout.
  std::vector<TDayLayout> days_;
  TCacheStamp cacheStamp_;
  std::string cityKey_;  // the city and cache file Weather was started for
  std::unique_ptr<gdiplus::TGPBitmap> picture_;
};

// Starts the weather run that Item needs: the panel's city, the item's own
// city, or the program's city. While the machine is offline, the failure
// balloon of a run instead.
void RefreshPanelWeather(TItemWeather& Item);

// The parameter string of the run of Item's own city.
std::string WeatherRunParams(const TItemWeather& Item);

// Registers the item for the skin's Type "netweather".
void RegisterWeatherItem();
