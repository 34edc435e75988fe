/*
 * Talks to the web service over HTTP and turns its replies into account globals, a detected city
 * and weather cache entries. The request helpers all end in Send, which runs the request directly
 * on a worker thread but hands it over and waits when called on the GUI thread. Most of them pass
 * the outcome through ReplyOf, so a failure reaches the caller as a small error document rather
 * than an exception. Login instead reads the raw result, because it has to tell silence from
 * refusal. Account data lives in globals that a successful login fills and DoneWebService clears.
 */
#include "online/uWebService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "online/fs_iPubLibRtti.h"
#include "online/uSMS.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/net/Http.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "platform/xml/Reply.h"
#include "platform/xml/SimpleXml.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkNetInfo.h"
#include "wkUnits/wkRegistry.h"

// Stands in for the reply of a failed request. It is well-formed XML, so a caller that parses it
// gets a root named "error" and fails its own root check.
const std::string ServiceErrorReply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><error/>";

// Read anew for each request, so a change applies from the next one on.
std::chrono::milliseconds g_ServiceTimeLimit{15000};

namespace {

// No reply of the service comes near this; a longer one is refused.
constexpr int64_t kMaxReplyBytes = 16 << 20;

const char* const kFormType = "application/x-www-form-urlencoded";

enum class TMethod { Get, Post };

// One request's outcome, shared by the waiting caller and the worker.
struct TPending {
  std::mutex Lock;
  net::THttpResult Result;
};

// Turns a standard exception into a result that carries its text, so Send's callers need no
// handler for it.
net::THttpResult Perform(TMethod Method, const net::THttpRequest& Request, const std::string& Body) {
  try {
    return Method == TMethod::Post ? net::HttpPost(Request, Body) : net::HttpGet(Request);
  } catch (const std::exception& error) {
    net::THttpResult failed;
    failed.Error = error.what();
    return failed;
  }
}

// While it lives, the input events that reach any object (those posted by
// code; the wait keeps the window system's in its own queue) are kept, and
// posted again in their order when it ends.
class TInputHold : public QObject {
 public:
  TInputHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~TInputHold() override {
    QCoreApplication::instance()->removeEventFilter(this);
    // The filter is gone before the events are posted again. A receiver destroyed during the wait
    // reads as null and its events are dropped; for the others, release hands the event to Qt,
    // which deletes posted events itself.
    for (auto& [receiver, event] : held_)
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }

 protected:
  bool eventFilter(QObject* Receiver, QEvent* Event) override {
    if (!Event->isInputEvent()) return false;
    // A copy is kept because the event belongs to Qt and does not outlive its delivery. Returning
    // true then stops that delivery.
    held_.emplace_back(Receiver, Event->clone());
    return true;
  }

 private:
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

// Runs the request within g_ServiceTimeLimit: from the GUI thread on the
// request worker, waited for without handling the user's input; elsewhere on
// this thread.
net::THttpResult Send(TMethod Method, const std::string& Url, const char* ContentType, const std::string& Body = "") {
  net::THttpRequest request = IDHTTPRequest(Url);
  request.ContentType = ContentType ? ContentType : "";
  request.TimeoutMs = static_cast<int>(g_ServiceTimeLimit.count());
  // Connecting may use up the whole limit, but gets no extra time on top of it.
  request.ConnectTimeoutMs = request.TimeoutMs;
  request.MaxReplyBytes = kMaxReplyBytes;
  if (!vcl::IsMainThread()) return Perform(Method, request, Body);

  // Shared ownership is needed because the wait can give up before the worker finishes: the
  // callback may then still store its result after this function has returned.
  auto pending = std::make_shared<TPending>();
  const vcl::TDoneSignal done;
  net::StartHttpRequest(std::move(request), Method == TMethod::Post ? std::optional(Body) : std::nullopt,
                        [pending, done](net::THttpResult result) {
                          {
                            const std::lock_guard lock(pending->Lock);
                            pending->Result = std::move(result);
                          }
                          // Signalled only after the result is stored and the lock released, so a
                          // woken caller finds the result in place.
                          done.Set();
                        });
  // The request's own limit ends it; the wait adds a little for its last step.
  std::optional<TInputHold> hold;
  // Without an application object there is nothing to install the event filter on.
  if (QCoreApplication::instance()) hold.emplace();
  // With the default limit the wait ends after 15000 + 500 ms, and the caller gets a
  // default-constructed result.
  if (!vcl::WaitFor(done, g_ServiceTimeLimit + std::chrono::milliseconds(500), true)) return {};
  const std::lock_guard lock(pending->Lock);
  return std::move(pending->Result);
}

// A reply's text in GBK: as it came when its declaration names a Chinese
// character set, else read as UTF-8.
std::string ReplyText(const std::string& Reply) {
  // Only the text before the first "?>" is searched, so a character set named later in the body
  // has no effect. A reply without "?>" is searched as a whole.
  const std::string head = LowerCase(Reply.substr(0, Reply.find("?>")));
  for (const char* gbk : {"gb2312", "gbk", "gb18030"})
    if (head.find(gbk) != std::string::npos) return Reply;
  return Utf8ToGbk(Reply);
}

std::string ReplyOf(net::THttpResult Result) { return Result.Ok ? std::move(Result.Body) : ServiceErrorReply; }

// The day and night texts of a forecast such as "多云转晴": split at the
// first "转", or the whole text for both.
void SplitDayNight(const std::string& Desc, std::string& Day, std::string& Night) {
  static const std::string turn = "转";
  // The position found is 1-based and 0 means absent, hence the "at - 1" offsets. "多云转晴" gives
  // "多云" for the day and "晴" for the night; "晴" alone gives "晴" for both.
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
  // The reply has one day text, one wind and one humidity, so morning and afternoon get the same
  // values. The levels are written empty to overwrite what an earlier source left under these
  // keys.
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
  // Writing comes first in the expression, so a failed key does not stop the rest.
  for (const auto& [key, value] : keys) written = Ini.WriteString(section, key, value) && written;
  return written;
}

// A city name that may go into the settings and name a weather file.
bool IsPlainCityName(const std::string& City) {
  // The limit counts bytes, so it allows 16 double-byte characters.
  if (City.empty() || City.size() > 32) return false;
  for (unsigned char ch : City)
    if (ch < 0x20 || ch == 0x7F || std::string_view(";=/\\<>").find(static_cast<char>(ch)) != std::string::npos)
      return false;
  return true;
}

}  // namespace

void InitWebService() {
  std::string address;
  RegReadString(win::HKEY_CURRENT_USER, WebURLRegistryKey, WebURLRegistryValue, address);
  // A missing or empty registry value leaves the address as it was.
  if (!address.empty()) g_WebURL = address;
}

void DoneWebService() {
  for (std::string* text : {&g_NickName, &g_Password, &g_UserID, &g_LeftCoinCount}) text->clear();
}

std::string ServiceUrl(const std::string& PathAndQuery) { return "http://" + g_WebURL + "/" + PathAndQuery; }

// Percent-encodes the UTF-8 form of a GBK text byte by byte: a space becomes "%20", and "中" (E4 B8
// AD) becomes "%E4%B8%AD". Meant for single values, since "&", "=" and "/" are encoded too.
std::string ServiceEscape(const std::string& Value) {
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

std::string ServicePost(const std::string& Path, const std::string& Body) {
  return ReplyOf(Send(TMethod::Post, ServiceUrl(Path), kFormType, Body));
}

std::string ServicePostQuery(const std::string& PathAndQuery) {
  return ReplyOf(Send(TMethod::Post, ServiceUrl(PathAndQuery), kFormType));
}

std::string ServicePostForm(const std::string& PathAndQuery) {
  return ReplyOf(Send(TMethod::Post, ServiceUrl(PathAndQuery), kFormType));
}

std::string ServiceGet(const std::string& PathAndQuery) {
  return ReplyOf(Send(TMethod::Get, ServiceUrl(PathAndQuery), kFormType));
}

// Differs from ServiceGet in sending no content type and in giving an empty string on failure, not
// the error document.
std::string ServiceFetch(const std::string& PathAndQuery) {
  net::THttpResult result = Send(TMethod::Get, ServiceUrl(PathAndQuery), nullptr);
  return result.Ok ? std::move(result.Body) : std::string();
}

std::string SendURL22(const std::string& Value) { return ReplyOf(Send(TMethod::Get, Value, kFormType)); }

// The word "null" counts as missing in any letter case.
std::string NullToDefault(const std::string& Value, const std::string& Default) {
  return Value.empty() || SameText(Value, "null") ? Default : Value;
}

// Checks the whole reply before it touches a global, so a login that is refused or gets no answer
// leaves the current account as it was.
TLoginOutcome ServiceLoginOutcome(const std::string& NickName, const std::string& Password) {
  const std::string body = "nickName=" + ServiceEscape(NickName) + "&Password=" + ServiceEscape(Password);
  net::THttpResult answer = Send(TMethod::Post, ServiceUrl("login.action"), kFormType, body);
  if (!answer.Ok) return TLoginOutcome::NoAnswer;
  xml::TReply reply;
  if (!reply.Parse(answer.Body, xml::TReplyCharset::Declared) || std::string_view(reply.Root().name()) != "success")
    return TLoginOutcome::Refused;
  // An id or a credit longer than its field can hold is no reply of the service.
  constexpr size_t kMaxAccountValue = 64;
  for (pugi::xml_node user : reply.Root().children("User"))
    for (const char* name : {"UserCategory", "UserID", "LeftCoinCount"})
      if (std::strlen(user.attribute(name).value()) > kMaxAccountValue) return TLoginOutcome::Refused;
  // The comparison needs the old name, so it must come before g_NickName is assigned below.
  if (NickName != g_NickName) {
    // Nothing of the previous account stays with this one.
    g_UserID.clear();
    g_LeftCoinCount.clear();
    g_IsVIP = false;
  }
  g_NickName = NickName;
  g_Password = Password;
  // The values are taken by position: the category from the first User element, the id from the
  // second, the credit from the third. Where the reply has fewer, the later globals keep their
  // values.
  int index = 0;
  for (pugi::xml_node user : reply.Root().children("User")) {
    if (index == 0) g_IsVIP = std::string_view(user.attribute("UserCategory").value()) == "2";
    if (index == 1) g_UserID = user.attribute("UserID").value();
    if (index == 2) g_LeftCoinCount = user.attribute("LeftCoinCount").value();
    if (++index == 3) break;
  }
  if (!FileExists(UserDataPath() + "contact.xml")) DownloadContactTree();
  return TLoginOutcome::SignedIn;
}

bool ServiceLogin(const std::string& NickName, const std::string& Password) {
  return ServiceLoginOutcome(NickName, Password) == TLoginOutcome::SignedIn;
}

void ReportAdapterAddress(const std::string& Address, std::string& SentDay) {
  if (!g_ServiceReachable) return;
  const std::string today = FormatDateTime("yyyy-mm-dd", Now());
  // 17 characters is the length of six two-digit groups with five separators. SentDay holds the
  // day of the last report and limits it to one a day.
  if (Address.size() != 17 || today == SentDay) return;
  ServicePostForm("VELLORA.pr.VelloraMacNew.do?T_VELLORA_MAC/MAC=" + ServiceEscape(Address));
  SentDay = today;
  // The day is also stored in the settings, so that the limit can outlast this process.
  win::TIniFile(g_IniFile).WriteString("system", "SendClientMACAddressTime", today);
}

void ReportClientMAC(std::string& SentDay) {
  std::string address;
  ReportAdapterAddress(GetMacAddress(address), SentDay);
}

// Looks for the marker line and cuts the city from the line after it. City always ends up filled:
// the default stays when the page is missing, has no marker or gives an unsuitable name.
void DetectCityByIP(std::string& City) {
  static const std::string marker = "您的IP地址是";
  static const std::string start = "\"green\">", end = "</td></tr>";
  City = "北京";
  TStringList lines;
  lines.SetText(SendURL22(g_MakerSiteURL + "/Weather.pr.prWeather.do"));
  std::string found;
  for (int i = 0; i + 1 < lines.Count(); ++i) {
    if (lines[i].find(marker) == std::string::npos) continue;
    const std::string& next = lines[i + 1];
    const size_t from = next.find(start);
    if (from == std::string::npos) {
      // The last marker decides, so one without a city after it discards an earlier find.
      found.clear();
      continue;
    }
    const std::string rest = next.substr(from + start.size());
    // When the closing text is missing, the rest of the line is taken and left to the name check.
    found = rest.substr(0, rest.find(end));
  }
  if (IsPlainCityName(found)) City = found;
}

// Works only inside a weather run, since it writes to that run's cache file. The error document
// fails the root name check, so a failed request writes nothing.
bool GetXmlWeatherTekoni(const std::string& cityname) {
  const std::string& cacheFile = RunningWeatherCacheFile();
  if (cacheFile.empty()) return false;
  xml::TXmlDocument reply;
  try {
    reply.LoadFromString(ReplyText(ServiceGet("Weather.pr.prWeatherWrite.do?cityName=" + ServiceEscape(cityname))));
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
    // Other elements are skipped without using up a number, so the days run from Day0 without
    // gaps.
    if (item->Kind() == xml::TXmlNodeKind::Element && SameText(item->Name(), "weather"))
      written = WriteDay(ini, days++, item->Properties()) && written;
  }
  // A reply without a day leaves the old time stamp and day count standing.
  if (days == 0) return false;
  written = ini.WriteFloat("system", "LastUpdate", Now()) && written;
  return ini.WriteInteger("system", "DayNums", days) && written;
}
