#include "online/uWebService.h"

#include <cctype>

#include "online/fs_iPubLibRtti.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/net/Http.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "platform/xml/SimpleXml.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/uInet.h"

const std::string ServiceErrorReply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><error/>";

namespace {

// A GET of Url with a request of its own; the body, or ServiceErrorReply.
std::string ServiceGet(const std::string& Url) {
  net::THttpRequest request;
  request.Url = Url;
  // Of the three content types the request sets, the last one is sent.
  request.ContentType = "application/x-www-form-urlencoded";
  request.TimeoutMs = static_cast<int>(g_HTTPTimeLimit.count());
  net::THttpResult result = net::HttpGet(request);
  return result.Ok ? std::move(result.Body) : ServiceErrorReply;
}

// Value percent-encoded as UTF-8 for a query.
std::string QueryValue(const std::string& Value) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : GbkToUtf8(Value)) {
    if (isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// A reply's text in GBK: as it came when its declaration names a Chinese
// character set, else read as UTF-8.
std::string ReplyText(const std::string& Reply) {
  const std::string head = LowerCase(Reply.substr(0, Reply.find("?>")));
  for (const char* gbk : {"gb2312", "gbk", "gb18030"})
    if (head.find(gbk) != std::string::npos) return Reply;
  return Utf8ToGbk(Reply);
}

// The day and night texts of a forecast such as "多云转晴": split at the
// first "转", or the whole text for both.
void SplitDayNight(const std::string& Desc, std::string& Day, std::string& Night) {
  static const std::string turn = "转";
  const int at = MbcsPos(Desc, turn, static_cast<int>(Desc.size()), static_cast<int>(turn.size()), 1);
  Day = at ? Desc.substr(0, static_cast<size_t>(at - 1)) : Desc;
  Night = at ? Desc.substr(static_cast<size_t>(at - 1) + turn.size()) : Desc;
}

std::string ConditionOrNA(const std::string& Name) { return Name.empty() ? ConditionName(wcNA) : Name; }

// Writes day N of the reply; false when the file could not be written.
bool WriteDay(const win::TIniFile& Ini, int N, const xml::TXmlProps& Weather) {
  const std::string desc = Weather.Value("day_desc");
  std::string dayText, nightText, dayType, nightType;
  SplitDayNight(desc, dayText, nightText);
  DescToWeatherTypeStr(desc, dayType, nightType);
  const std::string wind = Weather.Value("Wind"), humidity = Weather.Value("humidity");
  const std::pair<const char*, std::string> keys[] = {
      {"am_wType", ConditionOrNA(dayType)},
      {"am_desc", dayText},
      {"pm_wType", ConditionOrNA(dayType)},
      {"pm_desc", dayText},
      {"night_wType", ConditionOrNA(nightType)},
      {"night_desc", nightText},
      {"am_Wind_Direction", wind},
      {"pm_Wind_Direction", wind},
      {"am_Wind_Level", ""},
      {"pm_Wind_Level", ""},
      {"night_Wind_Level", ""},
      {"low", Weather.Value("low")},
      {"hi", Weather.Value("high")},
      {"am_hmid", humidity},
      {"pm_hmid", humidity},
      {"hmid", humidity},
      {"sunrise", Weather.Value("sunup")},
      {"sunset", Weather.Value("sundown")},
  };
  const std::string section = "Day" + std::to_string(N);
  bool written = true;
  for (const auto& [key, value] : keys) written = Ini.WriteString(section, key, value) && written;
  return written;
}

}  // namespace

std::string SendURL22(const std::string& Value) { return ServiceGet(Value); }

bool GetXmlWeatherTekoni(const std::string& cityname) {
  const std::string& cacheFile = RunningWeatherCacheFile();
  if (cacheFile.empty()) return false;
  xml::TXmlDocument reply;
  try {
    reply.LoadFromString(
        ReplyText(ServiceGet("http://" + g_WebURL + "/Weather.pr.prWeatherWrite.do?cityName=" + QueryValue(cityname))));
  } catch (const xml::EXmlError&) {
    return false;
  }
  if (!SameText(reply.Root()->Name(), "tekoni")) return false;
  const win::TIniFile ini(cacheFile);
  int days = 0;
  bool written = true;
  const xml::TXmlElems& items = reply.Root()->Items();
  for (int i = 0; i < items.Count() && days < MaxWeatherDays; ++i) {
    const xml::TXmlElem* item = items.Item(i);
    if (item->Kind() == xml::TXmlNodeKind::Element && SameText(item->Name(), "weather"))
      written = WriteDay(ini, days++, item->Properties()) && written;
  }
  if (days == 0) return false;
  written = ini.WriteFloat("system", "LastUpdate", Now()) && written;
  return ini.WriteInteger("system", "DayNums", days) && written;
}
