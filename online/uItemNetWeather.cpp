/*
 * Draws a forecast on a panel, answers hints over its day icons and starts the runs that fetch new
 * data. LoadWeatherSettings reads the layout from the skin's ini file and, through ReadCity,
 * settles whether the item keeps a weather record of its own or copies g_WeatherInfo. Paint brings
 * that record up to date with ReadWeather before it draws. Loops over days_ go through DaysLaidOut
 * and LayoutOf, because the vector holds either one layout per day or just two. DayRects links
 * painting to GetHint, so both must use the same shifts and sizes.
 */
#include "online/uItemNetWeather.h"

#include <algorithm>

#include "online/uScriptWeatherThread.h"
#include "online/uScriptWeatherThreadCitys.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

using namespace gdiplus;

namespace {

// Caps a day's texts at Item0 to Item30.
constexpr int kMaxTexts = 31;
// Stands in for a missing Rect key. Its zero width and height make IconRect take the size of the
// icon's picture.
const char* const kNoRect = "0/0/0/0/0/0";
const char* const kNoticeFont = "Arial/12/#FFFFFF/1/0/0/0/0/255";
constexpr float kNoticeHeight = 22;

// A name that stays one component of a path inside its folder.
bool PlainName(const std::string& Name) {
  // Refuses ".." anywhere, so "a..b" fails too, while "my.set" passes.
  return Name.find_first_of("/\\") == std::string::npos && Name.find("..") == std::string::npos;
}

// The icon set Name, lower-cased; "default" and a name that would leave the
// icon folder give the program's default set.
std::string IconSetName(const std::string& Name) {
  // Trimmed and lower-cased before the comparison, so " Default " also selects the program's set.
  const std::string name = LowerCase(Trim(Name));
  return name == "default" || !PlainName(name) ? g_DefWeatherIcon : name;
}

// Part 1 is pm and 2 is night; 0 and every other value fall to am. The result refers into Day and
// lives no longer than it.
const TDayPartInfo& PartOf(const TDayInfo& Day, int Part) {
  return Part == 1 ? Day.pm : Part == 2 ? Day.night : Day.am;
}

}  // namespace

// --- Settings ---

void TItemWeather::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  LoadWeatherSettings();
  // Gives Notice and GetHint data before the first Paint, which would otherwise be the first to
  // copy it.
  if (!PanelCity && !ItemCity) Weather = g_WeatherInfo;
}

void TItemWeather::LoadFromSkin() {
  TItem::LoadFromSkin();
  LoadWeatherSettings();
}

void TItemWeather::LoadWeatherSettings() {
  // Cleared before the early returns below, so a disabled item or one without days leaves empty
  // rectangles that GetHint cannot hit.
  DayRects = {};
  days_.clear();
  const win::TIniFile ini(IniFile);
  enable_ = ini.ReadBool(Section, "Enable", true);
  if (!enable_) return;
  // The upper bound keeps day numbers inside DayRects and Weather.Days. Zero and negative values
  // pass here and end the reading after the city is known.
  ShowDays = std::min(ini.ReadInteger(Section, "ShowDays", 1), MaxWeatherDays);
  ReadCity();
  if (ShowDays < 1) return;

  const std::string font = ini.ReadString(Section, "Font", DefaultFontSpec);
  const std::string iconSet = ini.ReadString(Section, "Icon", "default");
  // Reads one layout by key prefix and appends it to days_, so the order of the calls fixes the
  // indexes LayoutOf uses. A day without its own icon set or text font takes the item's.
  const auto readDay = [&](const std::string& Prefix, const std::string& DayFont) {
    TDayLayout day;
    day.IconRect = ParseRectRec(ini.ReadString(Section, Prefix + "Rect", kNoRect));
    day.IconSet = IconSetName(ini.ReadString(Section, Prefix + "Icon", iconSet));
    for (int j = 0; j < kMaxTexts; ++j) {
      const std::string key = Prefix + "Item" + IntToStr(j);
      const std::string text = ini.ReadString(Section, key, "");
      // The first missing or empty text ends the list: with Item0 and Item2 but no Item1, the day
      // has one text.
      if (text.empty()) break;
      day.Texts.push_back({text, ParseRectRec(ini.ReadString(Section, key + "Rect", kNoRect)),
                           Trim(ini.ReadString(Section, key + "Font", DayFont))});
    }
    days_.push_back(std::move(day));
  };

  dayXEnable_ = ini.ReadBool(Section, "DayXEnable", false);
  if (!dayXEnable_) {
    for (int n = 0; n < ShowDays; ++n) {
      const std::string prefix = "Day" + IntToStr(n);
      readDay(prefix, Trim(ini.ReadString(Section, prefix + "Font", font)));
    }
  } else {
    // The X layout always makes two entries, whatever ShowDays is: index 0 for day 0 and index 1
    // shared by the later days.
    readDay("Day0", Trim(font));
    readDay("DayX", Trim(font));
    const std::string interval = ini.ReadString(Section, "DayXInterval", "50/50");
    const size_t slash = interval.find('/');
    // "40/-5" gives dx_ 40 and dy_ -5, and a half that is no number gives 0. Without a slash
    // DaysLaidOut stops after day 0.
    intervalOk_ = slash != std::string::npos;
    dx_ = intervalOk_ ? ClampCoord(StrToIntDef(Trim(interval.substr(0, slash)), 0)) : 0;
    dy_ = intervalOk_ ? ClampCoord(StrToIntDef(Trim(interval.substr(slash + 1)), 0)) : 0;
  }

  // The current part of the day matters for day 0 alone; later days show part 0, the morning icon.
  const int part = DayPart();
  for (int n = 0; n < DaysLaidOut(); ++n) DayRects[n] = IconRect(n, n == 0 ? part : 0);
}

// The city of the panel ([system] of the skin file) or of the item (its
// section; it wins), and its cache file beside the skin file. A new city
// starts from the no-data record.
void TItemWeather::ReadCity() {
  const win::TIniFile ini(IniFile);
  ItemCity = ini.ReadBool(Section, "isNetWeatherCitys", false);
  PanelCity = ini.ReadBool("system", "isCustomNetWeather", false);
  TCityInfo city;
  std::string cacheFile;
  const auto readCity = [&](const std::string& From) {
    city.Name = ini.ReadString(From, "NetWeatherCityName", "");
    city.Code = ini.ReadString(From, "NetWeatherCityCode", "");
    city.Plugins = ini.ReadString(From, "NetWeatherPlugins", "");
  };
  if (PanelCity) {
    PanelCityIndex = ini.ReadInteger(Section, "Index", 0);
    readCity("system");
    cacheFile = ChangeFileExt(IniFile, ".nwi");
  }
  // Runs after the panel's block and overwrites both city and cache file, which is how the item's
  // city wins. For skin.ini and section Rain the file is skinRain.nwi.
  if (ItemCity) {
    readCity(Section);
    // A section name that is no plain name gets no cache file of its own.
    cacheFile = PlainName(Section) ? ChangeFileExt(IniFile, "") + Section + ".nwi" : "";
  }
  if (!PanelCity && !ItemCity) {
    // A key built below holds line breaks and so never equals the empty one: going back to a city
    // starts a fresh record.
    cityKey_.clear();
    return;
  }
  // The line breaks keep the fields apart, so "ab" with "c" differs from "a" with "bc".
  const std::string key = city.Name + '\n' + city.Code + '\n' + city.Plugins + '\n' + cacheFile;
  if (key != cityKey_) {
    Weather = TWeatherInfo{};
    // An empty stamp has day 0, which makes the next ReadWeather read the new city's file.
    cacheStamp_ = {};
    cityKey_ = key;
  }
  Weather.City.Name = city.Name;
  Weather.City.Code = city.Code;
  Weather.City.Plugins = city.Plugins;
  Weather.CacheFile = cacheFile;
}

// The item's own cache file is read when it or the day has changed since the
// last reading; without a city of its own the item shows the program's.
void TItemWeather::ReadWeather() {
  if (!PanelCity && !ItemCity) {
    Weather = g_WeatherInfo;
    return;
  }
  // Without a path or a file the stamp keeps size -1 and time zero, so a file that appears later
  // counts as a change.
  TCacheStamp stamp;
  stamp.Path = Weather.CacheFile;
  stamp.Day = Date();
  std::string native;
  struct stat status;
  if (!stamp.Path.empty() && NativePath(stamp.Path, native, status)) {
    stamp.Time = status.st_mtim;
    stamp.Size = status.st_size;
  }
  if (stamp == cacheStamp_) return;
  // Stored before the load, so a reading that brings nothing is not repeated at each paint, but
  // waits for a new file state or day.
  cacheStamp_ = stamp;
  if (!stamp.Path.empty()) LoadWeatherCache(stamp.Path, Weather);
}

// --- Layout ---

int TItemWeather::DaysLaidOut() const {
  if (days_.empty()) return 0;
  return dayXEnable_ && !intervalOk_ ? 1 : ShowDays;
}

// Day must be below DaysLaidOut(); nothing is checked here.
const TItemWeather::TDayLayout& TItemWeather::LayoutOf(int Day) const {
  return dayXEnable_ ? days_[Day == 0 ? 0 : 1] : days_[Day];
}

void TItemWeather::ShiftOf(int Day, int& DX, int& DY) const {
  // Day 1 sits where the skin puts it. With an interval of 50/10, day 3 moves by 100 and 20. The
  // product is taken in 64 bits so that it cannot overflow before the clamp.
  DX = dayXEnable_ && Day > 0 ? ClampCoord(int64_t(Day - 1) * dx_) : 0;
  DY = dayXEnable_ && Day > 0 ? ClampCoord(int64_t(Day - 1) * dy_) : 0;
}

std::string TItemWeather::IconFile(int Day, int Part) const {
  return WeatherIconFile(PartOf(Weather.Days[Day], Part).wType, g_WeatherIconPath + LayoutOf(Day).IconSet + "/");
}

TRect TItemWeather::IconRect(int Day, int Part) const {
  const TRectRec& r = LayoutOf(Day).IconRect;
  int dx, dy;
  ShiftOf(Day, dx, dy);
  int width = r.Width, height = r.Height;
  // The picture is measured when both sizes are 0; one zero alone is kept as given. An unreadable
  // picture yields an empty rectangle, so that day gets no hint.
  if (width == 0 && height == 0 && !TGPBitmap::ReadSize(IconFile(Day, Part), width, height)) width = height = 0;
  const int left = ClampCoord(int64_t(r.Left) + dx), top = ClampCoord(int64_t(r.Top) + dy);
  return {left, top, ClampCoord(int64_t(left) + width), ClampCoord(int64_t(top) + height)};
}

// --- Painting ---

void TItemWeather::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Graphics || !enable_) return;
  // Comes before the test of ShowDays, so the record stays current even when no day is drawn.
  ReadWeather();
  if (ShowDays < 1) return;

  DrawThroughPicture(*Graphics, picture_, [this](TGPGraphics& g, double x, double y) {
    g.SetSmoothingMode(TSmoothingMode::AntiAlias);
    const int part = DayPart();
    // The hints follow the icons drawn, whose sizes go with the weather.
    for (int n = 0; n < DaysLaidOut(); ++n) {
      DayRects[n] = IconRect(n, n == 0 ? part : 0);
      DrawDay(g, n, n == 0 ? part : 0, x, y);
    }
    // Drawn last so that the band lies over the days.
    if (const std::string notice = Notice(); !notice.empty()) DrawNotice(g, notice, x, y);
  });
}

std::string TItemWeather::Notice() const {
  // Run states 1 to 99 silence both notices, even when there is no data yet.
  if (g_WeatherRunState >= 1 && g_WeatherRunState <= 99) return "";
  if (Weather.LastUpdate == 0) return GetLangString("rsWeatherNoData");
  // Dates count in days, so the limit is a plain sum; at exactly that moment the data is still
  // fresh.
  if (Now() <= Weather.LastUpdate + WeatherFreshDays) return "";
  return FormatLangString("rsWeatherOutOfDate", {FormatDateTime("m-d hh:nn", Weather.LastUpdate)});
}

// A dark band across the middle of the item with Text in it.
void TItemWeather::DrawNotice(TGPGraphics& G, const std::string& Text, double X, double Y) const {
  // An item 100 high gets its band from 39 to 61. One lower than 22 gets a band that sticks out
  // equally above and below.
  const float left = float(X), right = float(X + Width), top = float(Y + (Height - kNoticeHeight) / 2),
              bottom = top + kNoticeHeight;
  const TGPPointF band[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // The alpha of 0xB0 leaves the days faintly visible under the band.
  G.FillPolygon(MakeARGB(0xB0, 0x20, 0x20, 0x20), band, 4);
  DrawItemText(&G, Text, {left, top, right - left, kNoticeHeight}, kNoticeFont, 4, false);
}

// Day's icon and texts, the item's top-left at (X, Y) of G. The X layout's
// texts name their day as "<#X" or "<#DayX".
void TItemWeather::DrawDay(TGPGraphics& G, int Day, int Part, double X, double Y) const {
  const TDayLayout& day = LayoutOf(Day);
  int dx, dy;
  ShiftOf(Day, dx, dy);
  // Icon and texts share the shift that IconRect uses, which keeps the hint area on the drawn
  // icon.
  const auto place = [&](const TRectRec& R) {
    return TGPRectF{float(X + R.Left + dx), float(Y + R.Top + dy), float(R.Width), float(R.Height)};
  };
  const TRectRec& icon = day.IconRect;
  DrawStripFromFile(&G, IconFile(Day, Part), place(icon), "0", 1, icon.Align, 0, icon.Horizontal, icon.DrawMode,
                    nullptr);
  const bool xDay = dayXEnable_ && Day > 0;
  for (const TDayText& t : day.Texts) {
    std::string text = t.Text;
    // Must precede ReplaceWeatherMacros, which then sees a numbered day: on day 3 "<#X" becomes
    // "<#3". Day 0 keeps its text as written.
    if (xDay) {
      text = MbcsReplaceAll(text, "<#X", "<#" + IntToStr(Day), true);
      text = MbcsReplaceAll(text, "<#DayX", "<#" + IntToStr(Day), true);
    }
    DrawItemText(&G, ReplaceWeatherMacros(text, Weather, 0), place(t.Rect), t.Font, t.Rect.Align, false);
  }
}

// --- Hints ---

void TItemWeather::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = "NetWeather";
  const int x = Pt.X - Left, y = Pt.Y - Top;
  // Goes from the last day down because later days are painted over earlier ones; where icons
  // overlap, the one on top answers.
  for (int k = std::min(ShowDays, MaxWeatherDays) - 1; k >= 0; --k) {
    const TRect& r = DayRects[k];
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
      Hint = WeatherSummaryText(k, Weather, ItemDate + k);
      Key = "NetWeather" + IntToStr(k);
      return;
    }
  }
}

// --- Runs ---

void TItemWeather::RefreshFromNet() { RefreshPanelWeather(*this); }

// Values are joined as they are, without escaping, so a semicolon inside one would start another
// entry.
std::string WeatherRunParams(const TItemWeather& Item) {
  const TWeatherInfo& w = Item.Weather;
  return "WeatherInfoFile=" + w.CacheFile + ";City=" + w.City.Name + ";CityCode=" + w.City.Code +
         ";WeatherPlugins=" + w.City.Plugins + ";SkinName=" + Item.SkinName;
}

void RefreshPanelWeather(TItemWeather& Item) {
  if (!IsInternetConnected()) {
    AppServices().ShowBalloon(GetLangString("rsWarning"), GetLangString("rsGetNetWeatherFailed"), 15);
    return;
  }
  LoadWeatherCache(g_DataPath + "WeatherInfo.ini", g_WeatherInfo);
  // Reads the skin again, so a city changed there since the last load is the one fetched.
  Item.LoadWeatherSettings();
  if (!Item.PanelCity && !Item.ItemCity) {
    RunMainWeatherPlugin();
    return;
  }
  // An item city without a cache file of its own has no run. The runs
  // refuse values that would add entries of their own.
  if (Item.Weather.CacheFile.empty()) return;
  const std::string params = WeatherRunParams(Item);
  if (Item.PanelCity) RunPanelWeatherPlugin(params);
  if (Item.ItemCity) RunWeatherPluginForCities(params);
}

void RegisterWeatherItem() {
  RegisterItemClass("netweather", {ikNetWeather,
                                   [](const std::string&, const std::string& IniFile, int PanelWidth,
                                      int PanelHeight) -> std::unique_ptr<TItem> {
                                     // The new item has no layout until SetSection or LoadFromSkin
                                     // reads one.
                                     return std::make_unique<TItemWeather>(IniFile, PanelWidth, PanelHeight);
                                   }});
}
