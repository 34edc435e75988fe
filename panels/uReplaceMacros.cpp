/*
 * Expands the "<#...>" macros in the text of panel items. ReplaceMacros hands the text to one step
 * after another, and each returns it with its own macros replaced. For groups that take work to
 * figure out, a test for the common prefix skips that work when the group is absent. ReplaceFirst
 * and its variants change one occurrence, so a second copy of a macro stays in the text. The
 * network sample, the waiting path requests and the countdown flag live in plain globals from call
 * to call, so expansion belongs on one thread.
 */
#include "panels/uReplaceMacros.h"

#include <QFileDialog>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "panels/uPanelGlobals.h"
#include "panels/uSystemFigures.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "wkUnits/MOON.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkGanZhi.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkIni.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"
#include "wkUnits/wkSystem.h"

// Raised by CountdownMacro when a "<#Range_DayTime_" moment is reached; nothing in this code
// lowers it again, so its reader has to.
bool g_CountdownReached = false;

std::function<std::string(const TOpenDialogRequest& Request)> g_AskOpenFileName =
    [](const TOpenDialogRequest& Request) {
      QFileDialog dialog(nullptr, ToQ(Request.Title), QString(), ToQ(Request.Filter));
      dialog.setFileMode(QFileDialog::ExistingFile);
      // The first character is cut off, ".exe" becoming "exe", so DefaultExt must begin with its
      // dot.
      dialog.setDefaultSuffix(ToQ(Request.DefaultExt).remove(0, 1));
      return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                 ? FromQ(dialog.selectedFiles().first())
                 : std::string();
    };

// Does nothing until a city table is hooked in, which leaves the caller's default coordinates in
// force.
std::function<void(double& Latitude, double& Longitude, const std::string& City)> g_CityCoordinates =
    [](double&, double&, const std::string&) {};

std::function<std::string(const std::string& Text)> g_ExpandWeatherMacros = [](const std::string& Text) {
  return Text;
};

namespace {

// One day officer: its name, what the day is good for and what it is bad for.
struct TDayOfficer {
  const char* Name;
  const char* Good;
  const char* Bad;
};

// Looked up by DayOfficerIndex(D) - 1, so the order of the entries carries meaning and must stay
// the same in both language tables.
constexpr std::array<TDayOfficer, 12> SimplifiedOfficers{{
    {"建", "出行 上任 会友 上书 见工", "动出 修造 开仓 嫁娶 纳采"},
    {"除", "除服 求医 出行 拆卸 入宅", "求官 上任 开张 移徙 探病"},
    {"满", "祈福 祭祀 结亲 开市 交易", "赴官 上任 嫁娶 服药 求医 栽种 动土 迁移"},
    {"平", "祭祀 修坟 涂泥 余事勿取", "移徙 入宅 嫁娶 开市 安葬"},
    {"定", "交易 立券 会友 签约 纳畜", "栽种 置业 卖田 掘井 造船 医疗 诉讼 选将 出师"},
    {"执", "祈福 祭祀 求子 结婚 立约 建屋 栽种 捕捉", "开市 交易 移徙 出行 "},
    {"破", "万事不利", "日值月破 大事不宜"},
    {"危", "经营 交易 求官 纳畜 动土", "登高 行船 安床 入宅 博彩"},
    {"成", "祈福 入学 开市 求医 嫁娶 成服 上任", "诉讼 安门 移徙"},
    {"收", "嫁娶 祭祀 求财 签约 订盟", "开市 安床 安葬 入宅 破土\t出行"},
    {"开", "疗病 结婚 交易 入仓 求职\t万事皆吉", "破土 安葬 针炙"},
    {"闭", "祭祀 交易 收财 安葬 修筑堤防", "宴会 安床 出行 嫁娶 移徙"},
}};

constexpr std::array<TDayOfficer, 12> TraditionalOfficers{{
    {"建", "出行 上任 會友 上書 見工", "動出 修造 開倉 嫁娶 納采"},
    {"除", "除服 療病 出行 拆卸 入宅", "求官 上任 開張 移徙 探病"},
    {"滿", "祈福 祭祀 結親 開市 交眢", "赴官 上任 嫁娶 服藥 求醫 栽種 動土 遷移"},
    {"平", "祭祀 修墳 涂泥 余事勿取", "移徙 入宅 嫁娶 開市 安葬"},
    {"定", "交易 立券 會友 簽約 納畜", "栽種 置業 賣田 掘井 造船 醫療 訴訟 選將 出師"},
    {"執", "祈福 祭祀 求子 結婚 立約 膘屋 栽種 捕捉", "開市 蝠易 移徙 出行 "},
    {"破", "萬事不利", "日值月破 大事不宜"},
    {"危", "經營 交易 求官 納畜 動土", "登高 行船 安床 入宅 博彩"},
    {"成", "祈福 入學 開市 求醫 嫁娶 成服 上任", "訴訟 安門 移徙"},
    {"收", "嫁娶 祭祀 求財 簽約 訂盟", "開市 安床 安葬 入宅 破土\t出行"},
    {"開", "療病 結婚 交易 入倉 求職\t萬事皆吉", "破土 安葬 針炙"},
    {"閉", "祭祀 交易 收財 安葬 修筑堤防", "宴會 安床 出行 嫁娶 移徙"},
}};

// Language text keys, looked up by MoonPhaseIndex from 0. They go to GetLangString as spelled
// here, so changing a letter on this side alone loses the text.
constexpr std::array<const char*, 8> MoonPhaseNames{
    "rsMoon_Newmoon",  "rsMoon_WaxingCrescrent", "rsMoon_FirstQuarter", "rsMoon_WaxingGibbous",
    "rsMoon_Fullmoon", "rsMoon_WaningGibbous",   "rsMoon_LastQuarter",  "rsMoon_WaningCrescent"};

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr double kMiB = 1024.0 * 1024.0;
// The weather city's coordinates when no city table gives them.
constexpr double kDefaultLatitude = 39.54, kDefaultLongitude = -116.23;

// The network sample: when it was taken (on the expansion's date-time), the
// traffic it found, and the counters it found it from.
struct TNetSample {
  TDateTime Time = 0;
  // Traffic since the sample before, in bytes, not a rate per second: counters of 5000 and then
  // 7048 give 2048, shown as 2.0.
  uint64_t In = 0, Out = 0;
  uint64_t InCounter = 0, OutCounter = 0;
};
TNetSample g_NetSample;
// Just under a second, in days, so expansions a second apart still take a sample each when one
// comes slightly early.
constexpr TDateTime kNetSampleInterval = 0.9 / SecsPerDay;

// The path requests waiting for the GUI loop, one per player.
enum TPlayer { plFoobar, plWinamp };
// Indexed by TPlayer, so it needs one entry for each value of the enum.
std::array<bool, 2> g_PathRequestPending{};

// wkPos counts from 1 and gives 0 when nothing is found.
bool Has(const std::string& Macro, const std::string& Text) { return wkPos(Macro, Text) > 0; }

// ReplaceFirst, with the value made only when the macro is there.
template <typename MakeValue>
std::string ReplaceFirstWith(const std::string& Macro, const std::string& Text, MakeValue&& makeValue) {
  // Position 1 is index 0 of the string, hence the at - 1 below. Making the value late also means
  // that a lookup which could throw, such as a name table's at(), is not tried for a macro that is
  // absent.
  const int at = Macro.empty() ? 0 : wkPos(Macro, Text);
  if (at == 0) return Text;
  std::string result = Text;
  result.replace(static_cast<size_t>(at - 1), Macro.size(), makeValue());
  return result;
}

// The text after the first Prefix up to the next Close, without either;
// false when Prefix or Close is missing.
bool ArgumentOf(const std::string& Prefix, const std::string& Text, const std::string& Close, std::string& Arg) {
  // With the prefix "<#Random_Index(" and the close ")>", the text "<#Random_Index(1..6)>" gives
  // "1..6". Arg is left untouched when the result is false.
  const int at = wkPos(Prefix, Text);
  if (at == 0) return false;
  const size_t start = static_cast<size_t>(at - 1) + Prefix.size();
  const size_t end = Text.find(Close, start);
  if (end == std::string::npos) return false;
  Arg = Text.substr(start, end - start);
  return true;
}

// Reads Count whole numbers separated by Sep into Parts.
bool ReadNumbers(const std::string& S, char Sep, std::array<int, 3>& Parts, size_t Count) {
  // The last number takes all that remains, so surplus text makes it fail: "1-2-3-4" leaves "3-4"
  // as the third part, which is no number. Count may be 3 at most; parts beyond Count keep their
  // values.
  size_t from = 0;
  for (size_t i = 0; i < Count; ++i) {
    const size_t to = i + 1 < Count ? S.find(Sep, from) : S.size();
    if (to == std::string::npos || !TryStrToInt(S.substr(from, to - from), Parts[i])) return false;
    from = to + 1;
  }
  return true;
}

// A date in the program's format "yyyy-mm-dd".
bool ReadDate(const std::string& S, TDateTime& Date) {
  std::array<int, 3> ymd{};
  return ReadNumbers(Trim(S), g_FormatSettings.DateSeparator, ymd, 3) && TryEncodeDate(ymd[0], ymd[1], ymd[2], Date);
}

// A date-time "yyyy-mm-dd hh:nn[:ss]"; a date alone is its midnight.
bool ReadDateTime(const std::string& S, TDateTime& Moment) {
  const std::string text = Trim(S);
  const size_t blank = text.find(' ');
  // Without a blank, npos makes substr take the whole text. Moment already holds the date if the
  // clock then proves unreadable, so callers may use it only after true.
  if (!ReadDate(text.substr(0, blank), Moment)) return false;
  if (blank == std::string::npos) return true;
  const std::string clock = Trim(text.substr(blank));
  std::array<int, 3> hns{};
  // One separator means hh:nn and two mean hh:nn:ss; hns starts at zero, so seconds left out count
  // as 0.
  const size_t count = std::count(clock.begin(), clock.end(), g_FormatSettings.TimeSeparator) + 1;
  TDateTime time = 0;
  if (count < 2 || count > 3 || !ReadNumbers(clock, g_FormatSettings.TimeSeparator, hns, count) ||
      !TryEncodeTime(hns[0], hns[1], hns[2], 0, time))
    return false;
  Moment += time;
  return true;
}

// Applies a countdown of Remaining days for the macro Macro: without a
// "<#Countdown" macro the whole text becomes the countdown text. The parts
// come from whole milliseconds, so a moment on the second never shows one
// second less through rounding.
std::string ApplyCountdown(const std::string& Text, const std::string& Macro, double Remaining) {
  // Remaining must not be negative, which CountdownMacro sees to. For 1.5 days there are 129600
  // seconds: 1 day, 12 hours, 0 minutes, 0 seconds.
  const int64_t totalSeconds = Round(Remaining * MSecsPerDay) / 1000;
  const int64_t days = totalSeconds / 86400;
  const int64_t hours = totalSeconds / 3600 % 24;
  const int64_t minutes = totalSeconds / 60 % 60;
  const int64_t seconds = totalSeconds % 60;
  if (!Has("<#Countdown", Text)) return Format("%d天%d小时%d分%d秒", {days, hours, minutes, seconds});
  // The macro with the date only carries the moment, so it vanishes from the text; the
  // "<#Countdown" macros show the parts.
  std::string s = ReplaceFirst(Macro, Text, "");
  s = ReplaceFirstFloat("<#CountdownDay>", s, static_cast<double>(days));
  s = ReplaceFirst("<#CountdownTimeH>", s, PadTwoDigits(IntToStr(hours)));
  s = ReplaceFirst("<#CountdownTimeM>", s, PadTwoDigits(IntToStr(minutes)));
  return ReplaceFirst("<#CountdownTimeS>", s, PadTwoDigits(IntToStr(seconds)));
}

// "<#" Prefix date-time ">" as a countdown of Remaining(moment, now) days.
std::string CountdownMacro(const std::string& Text, const std::string& Prefix, bool Absolute) {
  std::string arg;
  TDateTime moment = 0;
  // A moment that can't be read leaves the macro standing in the text.
  if (!ArgumentOf(Prefix, Text, ">", arg) || !ReadDateTime(arg, moment)) return Text;
  const TDateTime now = vcl::TickNow();
  // The flag depends on an expansion happening while the two moments compare equal; one that comes
  // later shows zero without raising it.
  if (!Absolute && CompareDateTimeSec(moment, now) == 0) g_CountdownReached = true;
  // Absolute measures the distance either way, so a past moment shows the time since then;
  // otherwise the countdown stops at zero.
  const double remaining = Absolute ? std::fabs(moment - now) : std::max(0.0, moment - now);
  return ApplyCountdown(Text, Prefix + arg + ">", remaining);
}

std::string ReplaceWeek(std::string S, TDateTime D) {
  // Two ways of counting meet here. For a Sunday, DayOfWeek gives 1 and so the first long name,
  // while the ISO number shown is 7, which % 7 turns into the key "rsShortWeek0".
  const int weekday = IsoDayOfWeek(D);
  S = ReplaceFirstWith("<#Week>", S,
                       [D] { return FormatSettings.LongDayNames.at(static_cast<size_t>(DayOfWeek(D) - 1)); });
  S = ReplaceFirstInt("<#WeekNum>", S, weekday);
  return ReplaceFirstWith("<#WeekShort>", S, [weekday] { return GetLangString("rsShortWeek" + IntToStr(weekday % 7)); });
}

// Null for a language without a table; ReplaceLunar then replaces the day officer macros with
// empty text.
const std::array<TDayOfficer, 12>* OfficersOfLanguage() {
  if (SameText(g_LangName, "chinese")) return &SimplifiedOfficers;
  if (SameText(g_LangName, "chinese traditional")) return &TraditionalOfficers;
  return nullptr;
}

std::string ReplaceLunar(std::string S, TDateTime D) {
  uint16_t year = 0, month = 0, day = 0;
  DecodeLunarDate(D, year, month, day);
  TGanZhiIndex ganZhi{};
  GanZhiIndices(D, ganZhi);
  S = ReplaceFirst("<#LunarChineseEra>", S, YearGanZhiText(D));
  S = ReplaceFirst("<#LunarChineseEraMonth>", S, GanZhiText(ganZhi.MonthIndex));
  S = ReplaceFirst("<#LunarChineseEraDay>", S, GanZhiText(ganZhi.DayIndex));
  S = ReplaceFirst("<#LunarAnimal>", S, YearAnimalChar(D));
  std::string digits;
  // Spells the year digit by digit: 2024 picks the entries 2, 0, 2 and 4.
  for (int unit : {1000, 100, 10, 1}) digits += ChineseDigits[static_cast<size_t>(year / unit % 10)];
  S = ReplaceFirst("<#LunarYear>", S, digits);
  S = ReplaceFirst("<#LunarMonth>", S, LunarMonthName(D));
  S = ReplaceFirst("<#LunarDay>", S, LunarDayName(false, D));
  // The prefix has no closing ">", so this one test covers the three macros below and saves
  // finding the officer when none is there.
  if (Has("<#Lunar_Ecliptic", S)) {
    const auto* officers = OfficersOfLanguage();
    const TDayOfficer none{"", "", ""};
    const TDayOfficer& officer = officers ? officers->at(static_cast<size_t>(DayOfficerIndex(D) - 1)) : none;
    S = ReplaceFirst("<#Lunar_Ecliptic>", S, officer.Name);
    S = ReplaceFirst("<#Lunar_Ecliptic_Yi>", S, officer.Good);
    S = ReplaceFirst("<#Lunar_Ecliptic_Ji>", S, officer.Bad);
  }
  return S;
}

std::string ReplaceRangeDay(const std::string& S) {
  std::string arg;
  TDateTime date = 0;
  if (!ArgumentOf("<#Range_Day_", S, ">", arg) || !ReadDate(arg, date)) return S;
  // Counts calendar days, not spans of 24 hours: late in the evening, tomorrow is already 1 day
  // away. A past date gives 0.
  const int64_t days = Trunc(date) - Trunc(vcl::TickNow());
  // The macro is put together again from the untrimmed argument, since it must match the text
  // exactly.
  return ReplaceFirstInt("<#Range_Day_" + arg + ">", S, std::max<int64_t>(0, days));
}

std::string ReplaceAstro(std::string S, TDateTime D) {
  const int sign = StarSignOf(D);
  S = ReplaceFirstInt("<#Astro_Index>", S, sign);
  // A sign outside 1..12 gives an empty name, while the index macro still shows the number.
  return ReplaceFirst("<#Astro_Name>", S, sign >= 1 && sign <= 12 ? StarSignNames[static_cast<size_t>(sign - 1)] : "");
}

std::mt19937& RandomGenerator() {
  // Seeded once at first use, so later calls carry on the same sequence.
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

std::string ReplaceRandom(const std::string& S) {
  std::string arg;
  if (!ArgumentOf("<#Random_Index(", S, ")>", arg)) return S;
  // Without ".." the upper bound is 10, and an unreadable lower bound is 1: "<#Random_Index(4)>"
  // stands for 4..10.
  const size_t dots = arg.find("..");
  const int low = StrToIntDef(Trim(arg.substr(0, dots)), 1);
  const int high = dots == std::string::npos ? 10 : StrToIntDef(Trim(arg.substr(dots + 2)), 10);
  // The distribution requires an upper bound not below its lower one, hence the max. The draw is
  // then held to the range asked for: with 3..5, a draw of 1 shows 3.
  int r = std::uniform_int_distribution<int>(0, std::max(high, 0))(RandomGenerator());
  if (r < low) r = low;
  return ReplaceFirstInt("<#Random_Index(" + arg + ")>", S, std::min(high, r));
}

std::string ReplaceClassTable(const std::string& S) {
  std::string arg;
  if (!ArgumentOf("<#ClassTable_", S, ">", arg)) return S;
  return ReplaceFirst("<#ClassTable_" + arg + ">", S, arg);
}

std::string ReplaceElapsed(const std::string& S) {
  // Hours are not folded into days: 90061 seconds show as 25 hours, 1 minute and 1 second.
  const uint64_t seconds = SystemFigures().MillisecondsSinceBoot() / 1000;
  return ReplaceFirst("<#OSElapsedTime>", S,
                      Format("%d小时%d分%d秒", {seconds / 3600, seconds / 60 % 60, seconds % 60}));
}

// Runs the player's path request after the paint, one at a time per player.
void QueuePathRequest(TPlayer Player, std::function<void()> Request) {
  // Refers to an element of a global array, so it is still valid when the queued call runs. The
  // mark stays up until the request returns, because its dialogs keep the GUI loop going and
  // paints during them would queue more.
  bool& pending = g_PathRequestPending[Player];
  if (pending) return;
  pending = true;
  vcl::Queue([&pending, Request = std::move(Request)] {
    Request();
    pending = false;
  });
}

std::string ReplacePlayerPath(const std::string& S, TPlayer Player) {
  const bool foobar = Player == plFoobar;
  const std::string macro = foobar ? "<#PATH_FOOBAR2000>" : "<#PATH_WINAMP>";
  if (!Has(macro, S)) return S;
  const std::string key = foobar ? "PATH_FOOBAR2000" : "PATH_WINAMP";
  const std::string path = ReadIniString(
      "system", key,
      GetSpecialFolderPath(CSIDL_PROGRAM_FILES) + (foobar ? "/foobar2000/foobar2000.exe" : "/winamp/winamp.exe"));
  if (FileExists(path)) return ReplaceFirst(macro, S, path);
  // The macro stays in the text this time. A file chosen here goes to the settings, where the next
  // expansion finds it. The captures are copies because the request outlives this call.
  QueuePathRequest(Player, [foobar, key] {
    AppServices().MessageBox(GetLangString(foobar ? "rsIvalidPath_Foobar2000" : "rsIvalidPath_Winamp"),
                             GetLangString("rsWarning"), false);
    if (!foobar) return;
    const std::string chosen = g_AskOpenFileName({"打开文件", "foobar2000.exe", ".exe"});
    if (!chosen.empty()) WriteIniString("system", key, chosen);
  });
  return S;
}

std::string ReplacePaths(std::string S) {
  if (!Has("<#PATH_SYS_", S)) {
    S = ReplacePlayerPath(S, plFoobar);
  } else {
    S = ReplaceFirst("<#PATH_SYS_MyPictures>", S, GetSpecialFolderPath(CSIDL_MYPICTURES));
  }
  return ReplacePlayerPath(S, plWinamp);
}

std::string ReplaceMoon(std::string S, TDateTime D) {
  // The rounded age is folded into 0..27: 28.3 days become 0.
  if (Has("<#Moon_Phase>", S)) S = ReplaceFirstInt("<#Moon_Phase>", S, Round(MoonAgeDays(D)) % 28);
  if (Has("<#MOON_PHASE_DESC>", S))
    S = ReplaceFirst("<#MOON_PHASE_DESC>", S, GetLangString(MoonPhaseNames.at(static_cast<size_t>(MoonPhaseIndex(D)))));
  if (Has("<#Moon_Phase_Percent", S)) {
    const double fraction = MoonIlluminatedFraction(D + LocalBiasDays());
    // One fraction serves both macros: 0.51237 shows as 51 in whole percent and as 51.24 with two
    // decimals.
    S = ReplaceFirstInt("<#Moon_Phase_Percent>", S, Round(fraction * 100));
    S = ReplaceFirstFloat("<#Moon_Phase_Percent1>", S, static_cast<double>(Round(fraction * 10000)) / 100);
  }
  return S;
}

// A sun time of the UT day, shown in China's time (UT + 8 hours).
std::string ReplaceSunTime(const std::string& S, const std::string& Macro, const std::function<TDateTime()>& Time) {
  if (!Has(Macro, S)) return S;
  // Caught here and not left to Apply, which would give up the whole sun step: a time that can't
  // be worked out keeps its own macro, and the other sun macros are still filled in. A time of
  // 22:30 UT shows as 06:30.
  try {
    return ReplaceFirst(Macro, S, FormatDateTime("hh:nn", Time() + 8.0 / 24));
  } catch (const Exception&) {
    return S;
  }
}

std::string ReplaceSun(std::string S, TDateTime D) {
  // Set before the call, since g_CityCoordinates may leave them as they are.
  double latitude = kDefaultLatitude, longitude = kDefaultLongitude;
  g_CityCoordinates(latitude, longitude, "");
  S = ReplaceSunTime(S, "<#SunRise>", [&] { return SunRiseTime(D, latitude, longitude); });
  S = ReplaceSunTime(S, "<#SunSet>", [&] { return SunSetTime(D, 0, longitude); });
  return ReplaceSunTime(S, "<#SunTransit>", [&] { return SunTransitTime(D, 0, longitude); });
}

std::string ReplaceDisk(std::string S) {
  // The text must contain "<#DISK_", as ReplaceMacros checks, because position 0 would give a
  // wrong index. Adding 7, the length of that prefix, lands on the drive letter. Only this first
  // letter is served; macros for another drive stay.
  const size_t letterAt = static_cast<size_t>(wkPos("<#DISK_", S) - 1) + 7;
  if (letterAt >= S.size()) return S;
  const std::string letter(1, S[letterAt]);
  double total = 0, free = 0;
  // A total of zero would make the percentage below divide by zero. With 200 in total and 50 free,
  // that percentage is 75.
  if (!SystemFigures().DiskSpace(letter[0], total, free) || total <= 0) return S;
  total /= kGiB;
  free /= kGiB;
  S = ReplaceFirst(Format("<#DISK_%s_USED>", {letter}), S, Format("%.2f", {total - free}));
  S = ReplaceFirst(Format("<#DISK_%s_FREE>", {letter}), S, Format("%.2f", {free}));
  S = ReplaceFirst(Format("<#DISK_%s_TOTAL>", {letter}), S, Format("%.2f", {total}));
  return ReplaceFirst(Format("<#DISK_%s_PERCENT>", {letter}), S, Format("%d", {Round((total - free) * 100 / total)}));
}

std::string ReplaceMemory(std::string S) {
  TMemoryStatus mem;
  if (!SystemFigures().MemoryStatus(mem)) return S;
  const auto mib = [](uint64_t bytes) { return Round(static_cast<double>(bytes) / kMiB); };
  S = ReplaceFirstInt("<#MEM_TotalPhys>", S, mib(mem.TotalPhys));
  // The figures are unsigned, so the available part is capped at the total; a larger one would
  // wrap round to a huge number.
  S = ReplaceFirstInt("<#MEM_UsePageFile>", S, mib(mem.TotalPageFile - std::min(mem.AvailPageFile, mem.TotalPageFile)));
  S = ReplaceFirstInt("<#MEM_AvailPhys>", S, mib(mem.AvailPhys));
  S = ReplaceFirstInt("<#MEM_AvailVirtual>", S, mib(mem.AvailVirtual));
  S = ReplaceFirstInt("<#MEM_TotalVirtual>", S, mib(mem.TotalVirtual));
  S = ReplaceFirstInt("<#MEM_AvailPageFile>", S, mib(mem.AvailPageFile));
  S = ReplaceFirstInt("<#MEM_TotalPageFile>", S, mib(mem.TotalPageFile));
  return ReplaceFirstInt("<#MEM_MemoryLoad>", S, mem.MemoryLoad);
}

// Takes a new sample when the last is at least the interval old on D (or
// lies after D); a failed sample keeps the figures.
void SampleNetwork(TDateTime D) {
  if (D - g_NetSample.Time < kNetSampleInterval && D >= g_NetSample.Time) return;
  // Set before the counters are read, so a failed reading also waits out the interval before the
  // next try.
  g_NetSample.Time = D;
  uint64_t in = 0, out = 0;
  if (!SystemFigures().InterfaceCounters(ReadIniInteger("system", "NETConnectionsIndex", 0), in, out)) return;
  // A counter lower than last time, as after a reset or a change of the connection index, counts
  // as no traffic instead of wrapping round, and becomes the new base.
  g_NetSample.In = in >= g_NetSample.InCounter ? in - g_NetSample.InCounter : 0;
  g_NetSample.Out = out >= g_NetSample.OutCounter ? out - g_NetSample.OutCounter : 0;
  g_NetSample.InCounter = in;
  g_NetSample.OutCounter = out;
}

std::string ReplaceNetwork(std::string S, TDateTime D) {
  SampleNetwork(D);
  S = ReplaceFirst("<#NET_Packet_In>", S, Format("%4.1f", {static_cast<double>(g_NetSample.In) / 1024}));
  return ReplaceFirst("<#NET_Packet_Out>", S, Format("%4.1f", {static_cast<double>(g_NetSample.Out) / 1024}));
}

// Step on S; a step that fails leaves S as it was.
template <typename Step>
void Apply(std::string& S, Step&& step) {
  // S is assigned only after the step has returned, so a step that throws halfway also loses the
  // macros it had already replaced. The steps after it go on with the text from before.
  try {
    S = step(S);
  } catch (...) {
  }
}

}  // namespace

std::string ReplaceFirst(const std::string& Macro, const std::string& Text, const std::string& Value) {
  return ReplaceFirstWith(Macro, Text, [&Value] { return Value; });
}

std::string ReplaceFirstInt(const std::string& Macro, const std::string& Text, int64_t Value) {
  return ReplaceFirst(Macro, Text, IntToStr(Value));
}

std::string ReplaceFirstFloat(const std::string& Macro, const std::string& Text, double Value) {
  // An infinite or undefined value leaves the macro in the text.
  return std::isfinite(Value) ? ReplaceFirst(Macro, Text, FloatToStr(Value)) : Text;
}

// Only a single character is padded: "7" becomes "07", while an empty text and "12" stay as they
// are.
std::string PadTwoDigits(const std::string& S) { return S.size() == 1 ? "0" + S : S; }

std::string ReplaceMacros(const std::string& Text, TDateTime ADate) {
  if (!Has("<#", Text)) return Text;
  std::string S = Text;
  Apply(S, [](const std::string& s) { return wkReplace(s, "<#C_CR>", "\n\r"); });
  // An ADate of 0 means now. Read once, so the date and clock macros of one text agree;
  // "<#Range_Day_" and the countdowns read the clock themselves and take no notice of ADate.
  const TDateTime D = ADate != 0 ? ADate : vcl::TickNow();
  Apply(S, [D](std::string s) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(D, year, month, day);
    DecodeTime(D, hour, minute, second, msec);
    // Returns a function instead of the text, so the number is formatted only when its macro is
    // there.
    const auto twoDigits = [](int value) { return [value] { return PadTwoDigits(IntToStr(value)); }; };
    s = ReplaceFirstWith("<#Year>", s, [year] { return IntToStr(year); });
    s = ReplaceFirstWith("<#Month>", s, [month] { return IntToStr(month); });
    s = ReplaceFirstWith("<#Day>", s, [day] { return IntToStr(day); });
    s = ReplaceFirstWith("<#Hour>", s, twoDigits(hour));
    s = ReplaceFirstWith("<#Minute>", s, twoDigits(minute));
    s = ReplaceFirstWith("<#Second>", s, twoDigits(second));
    // Noon counts as pm: hour 11 gives "am", hour 12 "pm".
    s = ReplaceFirst("<#DayAMPM>", s, hour > 11 ? "pm" : "am");
    if (Has("<#Week", s)) s = ReplaceWeek(s, D);
    s = ReplaceFirstWith("<#DayL>", s, [day] { return DayText(day, true); });
    s = ReplaceFirstWith("<#MonthL>", s,
                         [month] { return FormatSettings.LongMonthNames.at(static_cast<size_t>(month - 1)); });
    s = ReplaceFirstWith("<#MonthDayL>", s, [month, day] { return MonthDayText(month, day, true); });
    return ReplaceFirstWith("<#DateL>", s, [year, month, day] { return DateText(year, month, day, true); });
  });
  if (Has("<#Lunar", S)) Apply(S, [D](const std::string& s) { return ReplaceLunar(s, D); });
  if (Has("<#Range_", S)) {
    // The prefix searched for ends in "_", so it does not catch "<#Range_DayTime_", which the next
    // step handles.
    Apply(S, ReplaceRangeDay);
    Apply(S, [](const std::string& s) { return CountdownMacro(s, "<#Range_DayTime_", false); });
  }
  // Needs no test in front, as CountdownMacro returns the text unchanged when its prefix is
  // missing. Once an earlier countdown has used up the "<#Countdown" macros, this one would
  // replace the whole text, so a text should carry only one of the two.
  Apply(S, [](const std::string& s) { return CountdownMacro(s, "<#MemoryDayTime_", true); });
  if (Has("<#Astro_", S)) Apply(S, [D](const std::string& s) { return ReplaceAstro(s, D); });
  Apply(S, ReplaceRandom);
  Apply(S, ReplaceClassTable);
  if (Has("<#Voice_Values>", S))
    Apply(S, [](const std::string& s) {
      // 65535 is full volume, and fractions are cut off: 32768 shows as 50.
      return ReplaceFirstInt("<#Voice_Values>", s, Trunc(SystemFigures().SpeakersVolume() * 100.0 / 65535));
    });
  if (Has("<#OSElapsedTime>", S)) Apply(S, ReplaceElapsed);
  if (Has("<#PATH_", S)) Apply(S, ReplacePaths);
  if (Has("<#MOON_", S)) Apply(S, [D](const std::string& s) { return ReplaceMoon(s, D); });
  if (Has("<#Sun", S)) Apply(S, [D](const std::string& s) { return ReplaceSun(s, D); });
  if (Has("<#DISK_", S)) Apply(S, ReplaceDisk);
  if (Has("<#CPU_Usage>", S))
    Apply(S, [](const std::string& s) { return ReplaceFirstInt("<#CPU_Usage>", s, SystemFigures().CpuUsage()); });
  if (Has("<#MEM_", S)) Apply(S, ReplaceMemory);
  if (Has("<#NET_Packet_", S)) Apply(S, [D](const std::string& s) { return ReplaceNetwork(s, D); });
  return S;
}
