/*
 * Fetches a forecast as XML and turns it into the sections of a weather cache file.
 * GetWeatherComPlugins builds the address from the run's parameter string and passes the reply to
 * ParseWeatherComXml. That collects the current conditions and the days in a separate writer and
 * hands them on once the whole feed has been walked. The file is committed after a successful
 * parse, so a failed run leaves the old cache in place. The small writers skip missing values, so
 * a key is absent rather than empty.
 */
#include "online/uPlugins_WeatherCom.h"

#include <array>
#include <random>

#include "online/uWebService.h"
#include "online/wkNetWeatherBase.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/SimpleXml.h"

// A setting, also set from other units' static initialisation: constant-
// initialised, so it exists before any of it runs.
constinit std::string g_WeatherComServer;

namespace {

// The condition of each icon code.
constexpr std::array<uint8_t, 48> kIconConditions = {
    11, 10, 10, 11, 11, 19, 18, 16, 15, 6,  17, 7,  8,  20, 21, 22, 23, 11, 18, 25, 26, 27, 28, 29,
    29, 30, 5,  34, 3,  33, 2,  31, 0,  31, 1,  11, 4,  13, 13, 8,  8,  23, 23, 24, 2,  35, 37, 36};

// The partner and key values of a request.
int QueryNumber() {
  // Each thread seeds and keeps its own generator, so runs on several threads need no lock. Both
  // bounds are included and the number is not padded.
  thread_local std::mt19937 draw{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 9999)(draw);
}

// The text of Parent's child Name; '' when there is none.
std::string Text(xml::TXmlElem& Parent, const char* Name) {
  // Callers cannot tell a missing child from an empty one.
  const xml::TXmlElem* child = Parent.Items().ItemNamed(Name);
  return child ? child->Value() : "";
}

bool IsNA(const std::string& S) { return SameText(S, "n/a"); }

// Writes a text unless it is empty or "n/a".
void WriteText(TWeatherCacheWriter& Out, const std::string& Section, const std::string& Key,
               const std::string& Value) {
  if (!Value.empty() && !IsNA(Value)) Out.Write(Section, Key, Value);
}

void WriteCondition(TWeatherCacheWriter& Out, const std::string& Section, const std::string& Key,
                    const std::string& Code) {
  const std::string name = WeatherComIconToCondition(Code);
  // An unknown code leaves the key out instead of storing the "not available" name.
  if (name != ConditionName(wcNA)) Out.Write(Section, Key, name);
}

// Writes the integer of Parent's child Name when there is one.
void WriteInteger(TWeatherCacheWriter& Out, const std::string& Section, const std::string& Key,
                  xml::TXmlElem& Parent, const char* Name) {
  int value = 0;
  // An empty or non-numeric text fails the conversion and writes nothing, whereas 0 is a value and
  // is written.
  if (TryStrToInt(Text(Parent, Name), value)) Out.WriteInteger(Section, Key, value);
}

// A number field of [Today]: true to go on; false ends the section there
// (a word where a number belongs). Missing and "N/A" write nothing.
bool WriteNumber(TWeatherCacheWriter& Out, const std::string& Key, xml::TXmlElem& Cc, const char* Name,
                 bool Float = false) {
  const std::string text = Trim(Text(Cc, Name));
  // With Float set, "N/A" is not skipped here: it fails the conversion below and ends the section
  // like any other word.
  if (text.empty() || (!Float && IsNA(text))) return true;
  int integer = 0;
  double real = 0;
  if (Float ? !TryStrToFloat(text, real) : !TryStrToInt(text, integer)) return false;
  // Writes the converted number and not the feed's text, so "07" is stored as 7.
  Out.Write("Today", Key, Float ? FloatToStr(real) : IntToStr(integer));
  return true;
}

// [Today] in the feed's order; a number field that holds a word ends it.
void ParseToday(xml::TXmlElem& Cc, TWeatherCacheWriter& Out) {
  const std::string today = "Today";
  WriteText(Out, today, "lsup", Text(Cc, "lsup"));
  // What was written before a failing field stays. A word in Tmp also leaves Flik unread.
  if (!WriteNumber(Out, "Tmp", Cc, "Tmp") || !WriteNumber(Out, "Flik", Cc, "Flik")) return;
  WriteText(Out, today, "Desc", Text(Cc, "t"));
  WriteCondition(Out, today, "wType", Text(Cc, "Icon"));
  if (xml::TXmlElem* bar = Cc.Items().ItemNamed("bar")) {
    WriteText(Out, today, "bar_Value", Text(*bar, "r"));
    WriteText(Out, today, "bar_Desc", Text(*bar, "d"));
  }
  if (xml::TXmlElem* wind = Cc.Items().ItemNamed("wind")) {
    // The default -1 marks a missing speed, which keeps it apart from a calm 0.
    const int speed = wind->Items().IntValue("s", -1);
    if (speed >= 0) Out.WriteInteger(today, "Wind_Speed", speed);
    // A calm wind stores Wind_Speed 0 but no Wind_Level.
    if (speed > 0) Out.WriteInteger(today, "Wind_Level", MilePerHourToWindLevel(speed));
    WriteText(Out, today, "Wind_Direction", LowerCase(Text(*wind, "t")));
  }
  WriteInteger(Out, today, "hmid", Cc, "hmid");
  // A word here also drops the uv and dewp values that follow.
  if (!WriteNumber(Out, "vis", Cc, "Vis", true)) return;
  if (xml::TXmlElem* uv = Cc.Items().ItemNamed("uv")) {
    WriteInteger(Out, today, "uv_value", *uv, "i");
    WriteText(Out, today, "uv_Desc", Text(*uv, "t"));
  }
  WriteInteger(Out, today, "dewp", Cc, "dewp");
}

// One part of a day; the day's part goes to both "am" and "pm".
void ParsePart(xml::TXmlElem& Part, bool Night, const std::string& Section, TWeatherCacheWriter& Out) {
  const std::vector<std::string> prefixes = Night ? std::vector<std::string>{"night_"}
                                                  : std::vector<std::string>{"am_", "pm_"};
  const std::string icon = Text(Part, "icon"), desc = Text(Part, "t");
  xml::TXmlElem* wind = Part.Items().ItemNamed("wind");
  const int speed = wind ? wind->Items().IntValue("s", -1) : -1;
  const std::string direction = wind ? LowerCase(Text(*wind, "t")) : "";
  // The -1 default lets a real 0 through the tests in the loop, while an absent value writes no
  // key.
  const int ppcp = Part.Items().IntValue("ppcp", -1), hmid = Part.Items().IntValue("hmid", -1);
  // A calm night is data; a calm day writes no speed.
  const bool hasSpeed = Night ? speed >= 0 : speed > 0;
  for (const std::string& p : prefixes) {
    WriteCondition(Out, Section, p + "wType", icon);
    WriteText(Out, Section, p + "desc", desc);
    if (hasSpeed) Out.WriteInteger(Section, p + "Wind_Speed", speed);
    WriteText(Out, Section, p + "Wind_Direction", direction);
    if (hasSpeed) Out.WriteInteger(Section, p + "Wind_Level", MilePerHourToWindLevel(speed));
    if (ppcp >= 0) Out.WriteInteger(Section, p + "ppcp", ppcp);
    if (hmid >= 0) Out.WriteInteger(Section, p + "hmid", hmid);
  }
}

}  // namespace

std::string WeatherComIconToCondition(const std::string& Code) {
  int code = 0;
  // The conversion comes first, since code is meaningful only if it succeeds. The range test then
  // guards the table index: 47 is the last valid code, and 48 or -1 gives wcNA.
  if (!TryStrToInt(Code, code) || code < 0 || code >= static_cast<int>(kIconConditions.size()))
    return ConditionName(wcNA);
  return ConditionName(kIconConditions[static_cast<size_t>(code)]);
}

// The caller must pass n from 0 to MaxWeatherDays - 1; it goes unchecked into the section name.
// Keys are added to Out, so several days can share one writer.
void ParseWeatherComDay(xml::TXmlElem& Day, int n, TWeatherCacheWriter& Out) {
  const std::string section = "Day" + IntToStr(n);
  WriteInteger(Out, section, "hi", Day, "hi");
  WriteInteger(Out, section, "low", Day, "low");
  xml::TXmlElems& items = Day.Items();
  for (int i = 0; i < items.Count(); ++i) {
    xml::TXmlElem* part = items.Item(i);
    // The list can hold nodes other than elements, and those are passed over before the name is
    // compared.
    if (part->Kind() != xml::TXmlNodeKind::Element || !SameText(part->Name(), "part")) continue;
    const xml::TXmlProps& props = part->Properties();
    for (int a = 0; a < props.Count(); ++a) {
      const std::string& value = props.Item(a)->Value();
      // Attribute names are not looked at: any attribute whose value is exactly "d" or "n" selects
      // the part. The comparison is case-sensitive.
      if (value == "d" || value == "n") ParsePart(*part, value == "n", section, Out);
    }
  }
}

bool ParseWeatherComXml(const std::string& Xml, TWeatherCacheWriter& Out) {
  // Emptied first, so content from an earlier use cannot mix with this feed or survive an early
  // return.
  Out = TWeatherCacheWriter();
  if (Trim(Xml).empty()) return false;
  try {
    xml::TXmlDocument feed;
    feed.LoadFromString(Xml);
    xml::TXmlElem& root = *feed.Root();
    // Collected apart from Out, so an exception halfway through the feed leaves no half-read
    // weather there.
    TWeatherCacheWriter body;
    bool delivered = false;
    if (xml::TXmlElem* cc = root.Items().ItemNamed("cc")) {
      ParseToday(*cc, body);
      // The element's presence is enough, even if ParseToday stopped early or found nothing to
      // write.
      delivered = true;
    }
    if (xml::TXmlElem* dayf = root.Items().ItemNamed("dayf")) {
      xml::TXmlElems& days = dayf->Items();
      for (int i = 0; i < days.Count(); ++i) {
        xml::TXmlElem* day = days.Item(i);
        if (day->Kind() != xml::TXmlNodeKind::Element || !SameText(day->Name(), "day")) continue;
        const xml::TXmlProps& props = day->Properties();
        for (int a = 0; a < props.Count(); ++a) {
          int n = 0;
          // The day number is recognised by its value, whatever the attribute is called: "3" fills
          // Day3, while a weekday name fails the conversion and is skipped. The range test upholds
          // what ParseWeatherComDay expects of n.
          if (!TryStrToInt(props.Item(a)->Value(), n) || n < 0 || n >= MaxWeatherDays) continue;
          ParseWeatherComDay(*day, n, body);
          delivered = true;
        }
      }
    }
    // Well-formed XML without current conditions or a numbered day, such as an error reply, counts
    // as a failure and leaves Out empty.
    if (!delivered) return false;
    // The feed is the whole weather: nothing of an older one stays.
    Out.Stamp(MaxWeatherDays);
    Out.Replace("Today");
    // Runs over every day number and not just those delivered, so days absent from the feed are
    // covered too.
    for (int d = 0; d < MaxWeatherDays; ++d) Out.Replace("Day" + IntToStr(d));
    Out.Append(body);
    return true;
  } catch (const Exception&) {
    // Exceptions of other types pass through to the caller; GetWeatherComPlugins stops them with
    // its catch-all.
    return false;
  }
}

bool ParseWeatherComXml(const std::string& Xml, const std::string& IniFile) {
  TWeatherCacheWriter out;
  // The short circuit matters: Commit is not reached when the parse fails.
  return ParseWeatherComXml(Xml, out) && out.Commit(IniFile);
}

bool GetWeatherComPlugins(const std::string& aParams) {
  try {
    // Drawn once, because par and key must carry the same number in one request.
    const std::string number = IntToStr(QueryNumber());
    // The path starts with its own slash, so g_WeatherComServer is expected to end without one.
    // The city code comes from the parameter string and is escaped to stay a single piece of the
    // address.
    const std::string address = g_WeatherComServer + "/weather/local/" +
                                ServiceEscape(WeatherParam(aParams, "CityCode")) + "?cc=*&dayf=10&par=" + number +
                                "&prod=xoap&key=" + number + "&unit=m";
    const std::string reply = FetchWeatherPage(address, aParams);
    // An empty reply is a failed fetch and never reaches the parser.
    return !reply.empty() && ParseWeatherComXml(reply, WeatherParam(aParams, "WeatherInfoFile"));
  } catch (...) {
    // Turns every exception from fetching, parsing or writing into a plain failure, so the caller
    // has just the result to check.
    return false;
  }
}
