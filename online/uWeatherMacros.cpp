/*
 * Fills the "<#...>" macros of a text with weather data, translates condition and wind words, and
 * finds city codes in the tables of the language folders. ReplaceWeatherMacros handles the days
 * one by one through ReplaceDay, then the captions, the city name and the line breaks, each step
 * passing on a changed copy of the text. Conditions go through TDescTranslator with a word table
 * that is cached for all threads. For codes, CityLookupKind names the table, CityCodeLookup reads
 * it, and PluginCityCode also tries other languages when a stored code does not fit.
 */
#include "online/uWeatherMacros.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "online/uWeatherGlobals.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "wkUnits/MOON.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

bool Has(const std::string& Macro, const std::string& Text) { return wkPos(Macro, Text) > 0; }

// ReplaceFirstText, with the value made only when the macro is there.
std::string ReplaceFirstWith(const std::string& Macro, const std::string& Text,
                             const std::function<std::string()>& MakeValue) {
  return Has(Macro, Text) ? ReplaceFirstText(Macro, Text, MakeValue()) : Text;
}


// --- the condition words ---

// The deciphered Name=Value lines of one table file, by lower-case name.
using TTranslationTable = std::unordered_map<std::string, std::string>;

// The table of the file read last, kept while the file stays the same.
struct TTableCache {
  // The path alone would miss a file edited or replaced under the same name, so device, inode,
  // size and modification time belong to the key too. A null Table means that nothing was read
  // yet.
  std::string Path;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = -1;
  timespec Modified{};
  std::shared_ptr<const TTranslationTable> Table;
};

std::shared_ptr<const TTranslationTable> LoadTable(const std::string& FileName) {
  auto table = std::make_shared<TTranslationTable>();
  std::string text;
  try {
    DecryptFileToText(FileName, g_DataPassPhrase, text);
  } catch (const Exception&) {
    // An unreadable file gives an empty table, with which the translator leaves plain phrases as
    // they are. TranslationTable caches this result as well, until the file changes.
    return table;
  }
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Split at the first "=", so a value may hold more of them. The names are lower-cased because
    // Value looks them up that way, and emplace keeps the first of duplicate names.
    table->emplace(LowerCase(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
  return table;
}

// The table of FileName, read again only when the file changed.
std::shared_ptr<const TTranslationTable> TranslationTable(const std::string& FileName) {
  // One mutex guards the single cache entry. Callers get a shared pointer, so a table in use stays
  // alive when another thread puts a new one in the cache.
  static std::mutex mutex;
  static TTableCache cache;
  std::string native;
  struct stat st {};
  // The result is an empty table and not null, so callers may use it without a test.
  if (!NativePath(FileName, native, st)) return std::make_shared<const TTranslationTable>();
  std::lock_guard lock(mutex);
  if (cache.Table && cache.Path == native && cache.Device == st.st_dev && cache.Inode == st.st_ino &&
      cache.Size == st.st_size && cache.Modified.tv_sec == st.st_mtim.tv_sec &&
      cache.Modified.tv_nsec == st.st_mtim.tv_nsec)
    return cache.Table;
  // The file's data was taken before this read: if the file changes in between, the next call sees
  // a difference and reads again. Loading under the lock makes other threads wait instead of
  // deciphering the same file too.
  cache = {native, st.st_dev, st.st_ino, st.st_size, st.st_mtim, LoadTable(FileName)};
  return cache.Table;
}

// Only ASCII letters and digits join words; spaces, punctuation and bytes above 0x7F end them.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The place of the first Word in T standing as a whole word (case ignored,
// never inside a double-byte character); npos when there is none.
size_t FindWord(const std::string& Word, const std::string& T) {
  // A lead byte moves on by 2, so the second byte of a character is not taken for a letter. "and"
  // is found at 5 in "Rain and Snow" but not in "Sand", where an "S" stands before it.
  for (size_t i = 0; i + Word.size() <= T.size(); i += IsLeadByte(T[i]) ? 2 : 1) {
    if (!SameText(T.substr(i, Word.size()), Word)) continue;
    const bool startsWord = i == 0 || !IsWordChar(T[i - 1]);
    const bool endsWord = i + Word.size() == T.size() || !IsWordChar(T[i + Word.size()]);
    if (startsWord && endsWord) return i;
  }
  return std::string::npos;
}

// Translates a description by taking it apart: Text splits at separators, Phrase peels off
// modifiers, and Value looks up what is left. It only refers to the table, which must outlive it.
class TDescTranslator {
 public:
  explicit TDescTranslator(const TTranslationTable& Table) : table_(Table) {}

  // A text split at "/", "," and "and".
  std::string Text(const std::string& T) const {
    const size_t slash = T.find('/');
    // The slash binds loosest, so it is split first and both sides go through Text again; each may
    // hold its own comma or "and".
    if (slash != std::string::npos) return Text(Trim(T.substr(0, slash))) + "/" + Text(Trim(T.substr(slash + 1)));
    const size_t comma = T.find(',');
    if (comma != std::string::npos) return Phrase(Trim(T.substr(0, comma))) + "," + Phrase(Trim(T.substr(comma + 1)));
    const size_t conj = FindWord("and", T);
    if (conj != std::string::npos) {
      const std::string joint = Value("and");
      // The 3 is the length of "and". When the table has no word for it, the English one stays,
      // with its spaces.
      return Phrase(Trim(T.substr(0, conj))) + (joint.empty() ? " and " : joint) + Phrase(Trim(T.substr(conj + 3)));
    }
    return Phrase(T);
  }

  // One phrase with its modifier: the modifier's translation first, then the
  // phrase on its side (the other side when that one is blank).
  std::string Phrase(const std::string& P) const {
    struct TModifier {
      const char* Word;
      bool Before;  // the modifier follows what it modifies ("rain late")
    };
    static constexpr std::array<TModifier, 9> kModifiers{{{"pm", false},
                                                          {"am", false},
                                                          {"early", true},
                                                          {"late", true},
                                                          {"partial", false},
                                                          {"isolated", false},
                                                          {"scattered", false},
                                                          {"few", false},
                                                          {"in the vicinity", true}}};
    // The order of the array decides, not the order in the text. "PM Rain late" first matches "pm"
    // and leaves "Rain late"; the next round matches "late" and leaves "Rain". The result is the
    // words for "pm", "late" and "Rain" in this order.
    for (const TModifier& m : kModifiers) {
      const std::string word = m.Word;
      const size_t at = FindWord(word, P);
      if (at == std::string::npos) continue;
      const std::string before = Trim(P.substr(0, at)), after = Trim(P.substr(at + word.size()));
      const std::string& rest = m.Before ? (before.empty() ? after : before) : (after.empty() ? before : after);
      // The rest is shorter than P by at least the modifier, so the recursion ends; a phrase that
      // is only a modifier goes on with an empty rest.
      return Value(word) + Phrase(rest);
    }
    const std::string value = Value(P);
    // A phrase that the table does not know, or has only a blank value for, is shown untranslated.
    return Trim(value).empty() ? P : value;
  }

 private:
  std::string Value(const std::string& Name) const {
    const auto at = table_.find(LowerCase(Name));
    return at == table_.end() ? std::string() : at->second;
  }
  const TTranslationTable& table_;
};

// --- the day macros ---

// The instant (UT) of a sun event within the UT day of Date at a place.
using TSunEvent = TDateTime (*)(TDateTime Date, double Latitude, double Longitude);

// The instant as a local date-time, by the time zone's offset on that day.
TDateTime UniversalToLocal(TDateTime Universal) {
  constexpr double kUnixEpoch = 25569.0;  // 1970-01-01
  // Rounded, because a fraction of a day is seldom exact in a double: 25569.5 is half a day after
  // the epoch, 43200000 milliseconds.
  const auto sinceEpoch = std::chrono::milliseconds(std::llround((Universal - kUnixEpoch) * MSecsPerDay));
  return SystemTimeToDateTime(std::chrono::system_clock::time_point(sinceEpoch));
}

// "hh:mm" of the event, '' when the city has no coordinates or the sun has
// no such event that day.
std::string SunTimeText(TSunEvent Event, TDateTime Date, double Latitude, double Longitude) {
  if (std::isnan(Latitude) || std::isnan(Longitude)) return "";
  try {
    return FormatDateTime("hh:nn", UniversalToLocal(Event(Date, Latitude, Longitude)));
  } catch (const Exception&) {
    return "";
  }
}

std::string ReplaceSun(std::string S, int Day, TDateTime DayDate, const std::string& City) {
  // NaN stands for "no coordinates", as 0 is a valid latitude and longitude; SunTimeText answers
  // it with an empty text.
  double latitude = std::nan(""), longitude = std::nan("");
  g_CityCoordinates(latitude, longitude, City);
  const std::string n = IntToStr(Day);
  const std::pair<const char*, TSunEvent> events[] = {
      {"_SunRise>", SunRiseTime}, {"_SunSet>", SunSetTime}, {"_SunTransit>", SunTransitTime}};
  // The time of day is cut off with floor, so the event is sought for the whole day. C++17 lambdas
  // cannot capture a structured binding by name, hence "event = event"; ReplaceCaptions does the
  // same with its message.
  for (const auto& [name, event] : events)
    S = ReplaceFirstWith("<#" + n + name, S,
                         [&, event = event] { return SunTimeText(event, std::floor(DayDate), latitude, longitude); });
  return S;
}

std::string ReplaceDay(std::string S, int Day, const TWeatherInfo& Info, TDateTime DayDate) {
  // Every macro name here ends in ">", so "<#1Date>" does not also match the start of "<#1DateW>"
  // or "<#1DateL>".
  const std::string n = "<#" + IntToStr(Day);
  const TDayInfo& day = Info.Days[static_cast<size_t>(Day)];
  // Day part 1 takes the afternoon's figures and every other part the morning's; this holds for
  // all days, not just today.
  const TDayPartInfo& current = DayPart() == 1 ? day.pm : day.am;
  // Current readings exist for today alone, so the other days have no such macros.
  if (Day == 0) {
    S = ReplaceFirstNumber("<#0Tmp>", S, Info.Today.Tmp, DEF_NULLVALUE);
    S = ReplaceFirstNumber("<#0TmpLike>", S, Info.Today.flik, DEF_NULLVALUE);
    S = ReplaceFirstNonNegative("<#0Humidity>", S, Info.Today.hmid, DEF_NULLVALUE);
  }
  S = ReplaceFirstNumber(n + "TmpLow>", S, day.low, DEF_NULLVALUE);
  S = ReplaceFirstNumber(n + "TmpHigh>", S, day.hi, DEF_NULLVALUE);
  // Gives a function that translates only when its macro is present. It refers to a string inside
  // Info and is used up before ReplaceFirstWith returns.
  const auto translated = [](const std::string& Desc) { return [&Desc] { return TranslateWeatherDesc(Desc); }; };
  S = ReplaceFirstWith(n + "DayDesc>", S, translated(current.Desc));
  S = ReplaceFirstWith(n + "NightDesc>", S, translated(day.night.Desc));
  S = ReplaceFirstWith(n + "Desc_Morning>", S, translated(day.am.Desc));
  S = ReplaceFirstWith(n + "Desc_Afternoon>", S, translated(day.pm.Desc));
  S = ReplaceFirstWith(n + "Desc_Night>", S, translated(day.night.Desc));
  S = ReplaceFirstWith(n + "Desc_Wind>", S,
                       [&current] { return TranslateWind(current.Wind.Direction, current.Wind.Level); });
  S = ReplaceFirstNonNegative(n + "_Ppcp>", S, current.ppcp, DEF_NULLVALUE);
  S = ReplaceFirstNonNegative(n + "_Humidity>", S, current.hmid, DEF_NULLVALUE);
  int year = 0, month = 0, dayOfMonth = 0;
  DecodeDate(DayDate, year, month, dayOfMonth);
  S = ReplaceFirstText(n + "Date>", S, Format("%d-%d", {month, dayOfMonth}));
  S = ReplaceFirstWith(n + "DateW>", S, [DayDate] {
    // DayOfWeek counts from 1 and the array of names from 0.
    return FormatSettings.LongDayNames.at(static_cast<size_t>(DayOfWeek(DayDate) - 1));
  });
  S = ReplaceFirstWith(n + "DateL>", S, [Day, month, dayOfMonth] {
    return Day == 1 ? GetLangString("rsTomorrow") : MonthDayText(month, dayOfMonth, false);
  });
  // One test for the common start of the sun macros saves the search for the city's coordinates
  // when none is used.
  if (Has(n + "_Sun", S)) S = ReplaceSun(S, Day, DayDate, Info.City.Name);
  return S;
}

std::string ReplaceCaptions(std::string S) {
  // Pairs each caption macro with the name of its language text; for the last six the macro itself
  // is that name.
  static constexpr std::array<std::pair<const char*, const char*>, 13> kCaptions{{
      {"<#C_Day>", "NW_Day"},
      {"<#C_AM>", "NW_Morning"},
      {"<#C_PM>", "NW_Afternoon"},
      {"<#C_Night>", "NW_Night"},
      {"<#C_Wind>", "NW_Wind"},
      {"<#C_High>", "rsHigh"},
      {"<#C_Low>", "rsLow"},
      {"<#C_Date>", "<#C_Date>"},
      {"<#C_Tmp>", "<#C_Tmp>"},
      {"<#C_Humidity>", "<#C_Humidity>"},
      {"<#C_Ppcp>", "<#C_Ppcp>"},
      {"<#C_SunRise>", "<#C_SunRise>"},
      {"<#C_SunSet>", "<#C_SunSet>"},
  }};
  for (const auto& [macro, message] : kCaptions)
    S = ReplaceFirstWith(macro, S, [message = message] { return GetLangString(message); });
  return S;
}

}  // namespace

std::string ReplaceWeatherMacros(const std::string& Text, const TWeatherInfo& Info, TDateTime Date) {
  if (!Has("<#", Text)) return Text;
  std::string S = Text;
  // A Date of 0 means the present moment; day 2 then stands for Now() + 2.
  const TDateTime base = Date != 0 ? Date : Now();
  for (int day = 0; day < MaxWeatherDays; ++day) {
    if (!Has("<#" + IntToStr(day), S)) continue;
    // ReplaceDay works on its own copy, and S is assigned only when it returns. An exception
    // therefore undoes all of that day's replacements, while the other days go on.
    try {
      S = ReplaceDay(S, day, Info, base + day);
    } catch (const Exception&) {  // a date outside the calendar: that day's macros stay
    }
  }
  if (Has("<#C_", S)) S = ReplaceCaptions(S);
  S = ReplaceFirstWith("<#City>", S, [&Info] {
    // Read once, because worker threads change the state and both comparisons have to see the same
    // value.
    const int state = g_WeatherRunState;
    return state >= 1 && state <= 99 ? GetLangString("rsSearchWeather") : Info.City.Name;
  });
  // ReplaceCaptions has no entry for this macro, so it is still in the text at this point.
  return wkReplace(S, "<#C_CR>", "\n\r");
}

std::string ReplaceFirstText(const std::string& Macro, const std::string& Text, const std::string& Value) {
  return ReplaceFirst(Macro, Text, Value);
}

std::string ReplaceFirstNumber(const std::string& Macro, const std::string& Text, int Value, int NoData) {
  // Missing data leaves a blank in place of the macro, while a real negative value such as -3
  // degrees is shown.
  return ReplaceFirstText(Macro, Text, Value == NoData ? std::string() : IntToStr(Value));
}

std::string ReplaceFirstNonNegative(const std::string& Macro, const std::string& Text, int Value, int NoData) {
  // Any negative value is turned into NoData, which ReplaceFirstNumber shows as a blank: a
  // humidity of -1 disappears.
  return ReplaceFirstNumber(Macro, Text, Value < 0 ? NoData : Value, NoData);
}

std::string TranslateWeatherDesc(const std::string& Desc) {
  const std::string file = LanguageFile("WeatherDesc.ini");
  if (file.empty()) return Desc;
  // This shared pointer keeps the table alive while the translator refers to it.
  const auto table = TranslationTable(file);
  return TDescTranslator(*table).Text(Desc);
}

std::string TranslateWind(const std::string& Direction, const std::string& Level) {
  // Without a direction the level is not shown either.
  if (Trim(Direction).empty()) return "";
  const std::string file = LanguageFile("WeatherWindDesc.ini");
  if (file.empty()) return Direction;
  // The direction is its own default, so one that the file does not list stays as it came.
  const std::string direction = win::GetPrivateProfileString("setting", Direction, Direction, file);
  if (Level.empty()) return direction;
  // Other languages get the level straight after the direction; the two Chinese ones put their
  // words for direction and level around it.
  if (!SameText(g_LangName, "chinese") && !SameText(g_LangName, "chinese traditional")) return direction + Level;
  return direction + GetLangString("rsWindDirection") + Level + GetLangString("rsWindLevel");
}

// Tries the current language first and English next. Folder and name are joined as they are, so
// g_LangPath has to end in "/". An empty result means neither folder has the file, and callers
// test for it.
std::string LanguageFile(const std::string& Name) {
  for (const std::string& folder : {g_LangPath, g_AppPath + "Lang/English/"})
    if (FileExists(folder + Name)) return folder + Name;
  return "";
}

namespace {

// Two kinds have enciphered tables; every other kind reads the plain
// station table.
bool EncipheredCodeTable(const std::string& CodeType) {
  // Case does not matter here, whereas CityLookupKind compares exactly.
  return SameText(CodeType, "QQ") || SameText(CodeType, "WeatherCom");
}

std::string CodeTableName(const std::string& CodeType) {
  // "QQ" is tested first because EncipheredCodeTable is true for it as well.
  return SameText(CodeType, "QQ")         ? "QQCityCode.dat"
         : EncipheredCodeTable(CodeType) ? "WeatherCOMCityCode.dat"
                                         : "WeatherCityCode.ini";
}

std::string CodeInTable(const std::string& City, const std::string& CodeType, const std::string& Table) {
  // The reader is chosen by the kind and not by the file, so Table must be the one that
  // CodeTableName gives for the same kind.
  return EncipheredCodeTable(CodeType) ? ReadEncryptedValue(City, Table) : ReadStationCode(City, Table);
}

// The city's code in the table of the language folder, else in that of the
// first other language folder that names it.
std::string CodeInAnyLanguage(const std::string& City, const std::string& CodeType) {
  std::string code = CityCodeLookup(City, CodeType);
  const std::string folder = g_AppPath + "Lang/";
  TStringList languages;
  // The folders are listed only when the first lookup found nothing. For a blank city the list
  // stays empty and the loop does not run.
  if (code.empty() && !Trim(City).empty()) languages.SetText(GetPathList(folder));
  for (int i = 0; code.empty() && i < languages.Count(); ++i) {
    const std::string table = folder + languages[i] + "/" + CodeTableName(CodeType);
    if (FileExists(table)) code = CodeInTable(City, CodeType, table);
  }
  return code;
}

// "latitude,longitude" in decimal degrees, as the plug-ins of that kind read it.
bool IsCoordinatePair(const std::string& Code) {
  const size_t comma = Code.find(',');
  // The allowed characters rule out spaces and exponents, which a number reader might accept.
  // "39.9,116.4" fits; "54511" has no comma, and "95,10" fails the limit of 90 below.
  if (comma == std::string::npos || Code.find_first_not_of("0123456789.-,") != std::string::npos) return false;
  double latitude = 0, longitude = 0;
  return TryStrToFloat(Code.substr(0, comma), latitude) && TryStrToFloat(Code.substr(comma + 1), longitude) &&
         std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

}  // namespace

std::string CityCodeTable(const std::string& CodeType) { return LanguageFile(CodeTableName(CodeType)); }

// An empty result covers a blank city and a missing table alike.
std::string CityCodeLookup(const std::string& City, const std::string& CodeType) {
  if (Trim(City).empty()) return "";
  const std::string file = CityCodeTable(CodeType);
  return file.empty() ? "" : CodeInTable(City, CodeType, file);
}

// Three kinds share one table and are brought to one name. An empty result means that there is no
// table to search, as for "CustomCity", and the code is left to the user.
std::string CityLookupKind(const std::string& CodeType) {
  if (CodeType == "WeatherOnline" || CodeType == "weathercomcn" || CodeType == "weathertekoni") return "WeatherOnline";
  if (CodeType == "OpenMeteo" || CodeType == "WeatherCom" || CodeType == "QQ") return CodeType;
  return "";
}

bool CityCodeFits(const std::string& Code, const std::string& CodeType) {
  if (Trim(Code).empty()) return false;
  // Only "OpenMeteo" asks for a certain form; for other kinds any code that is not blank will do.
  return CodeType != "OpenMeteo" || IsCoordinatePair(Code);
}

std::string PluginCityCode(const std::string& City, const std::string& Code, const std::string& Plugin) {
  TWeatherPlugin plugin;
  // A plug-in whose description cannot be read is treated as one that uses station codes.
  const std::string codeType = ReadWeatherPlugin(Plugin, plugin) ? plugin.CodeType : "WeatherOnline";
  const std::string kind = CityLookupKind(codeType);
  if (CityCodeFits(Code, codeType) || kind.empty()) return Code;
  const std::string found = CodeInAnyLanguage(City, kind);
  // The given code is the last resort, so a failed search never blanks it.
  return found.empty() ? Code : found;
}

// Builds a template of macros and lets the replacers fill it, so the summary follows the same
// rules for missing data and translation as other texts. Day counts from today, and Date goes to
// ReplaceMacros only.
std::string WeatherSummaryText(int Day, const TWeatherInfo& Info, TDateTime Date) {
  const std::string d = IntToStr(Day);
  const std::string colon = GetLangString("rsColon");
  // For Day 1 the second line becomes "<#C_Tmp>", the colon and "<#1TmpLow>~<#1TmpHigh>". Apart
  // from "<#C_CR>" each weather macro stands here once, which suits functions that replace the
  // first occurrence.
  const std::string text = "<#C_Date>" + colon + "<#" + d + "DateL><#C_CR><#C_Tmp>" + colon + "<#" + d + "TmpLow>~<#" +
                           d + "TmpHigh><#C_CR><#C_AM><#" + d + "Desc_Morning><#C_CR><#C_PM><#" + d +
                           "Desc_Afternoon><#C_CR><#C_Night><#" + d + "Desc_Night><#C_CR><#C_Wind><#" + d +
                           "Desc_Wind><#C_CR><#C_Humidity><#" + d + "_Humidity>%<#C_CR><#C_Ppcp><#" + d +
                           "_Ppcp>%<#C_CR>" + GetLangString("rsMoon_Phase") + colon +
                           "<#MOON_PHASE_DESC>(<#Moon_Phase_Percent1>%)<#C_CR><#C_SunRise><#" + d +
                           "_SunRise><#C_CR><#C_SunSet><#" + d + "_SunSet>";
  // The moon macros are unknown to ReplaceWeatherMacros, so ReplaceMacros has to run as well. The
  // 0 makes the day macros count from Now().
  return ReplaceWeatherMacros(ReplaceMacros(text, Date), Info, 0);
}
