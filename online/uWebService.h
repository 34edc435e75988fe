#pragma once
// The web-service client: the service's address, its requests and replies,
// the account's login, the daily adapter-address report, the IP-to-city
// lookup, the service's city weather and the plain page request of scripts.
//
// Every request is bounded by g_ServiceTimeLimit. Made on the GUI thread, it
// runs on the request worker while the GUI thread goes on with its timers
// and other events but leaves the user's input queued, so a click cannot
// start a second request meanwhile. No address or body is ever logged (the login's
// carry the password).
#include <chrono>
#include <string>

// The reply of every request that failed at the transport level.
extern const std::string ServiceErrorReply;

// How long a service request may take as a whole.
extern std::chrono::milliseconds g_ServiceTimeLimit;

// The registry key and value of the service's base address.
inline constexpr const char* WebURLRegistryKey = "\\Software\\Vellora\\Tandrel";
inline constexpr const char* WebURLRegistryValue = "WEBURL";

// Reads g_WebURL from the registry; the built-in address stays when the value
// is missing or empty.
void InitWebService();
// The account's texts are cleared.
void DoneWebService();

// "http://" + g_WebURL + "/" + PathAndQuery.
std::string ServiceUrl(const std::string& PathAndQuery);
// Value (GBK) for its place in a query or a form body: its UTF-8 bytes, each
// percent-encoded but letters, digits and "-._~".
std::string ServiceEscape(const std::string& Value);

// The request functions: the reply's bytes, or ServiceErrorReply when the
// request fails (no connection, a refused request, an error status, no
// answer within the limit). Replies are read with xml::TReplyCharset::Declared.
// POST of Path with Body, as a form.
std::string ServicePost(const std::string& Path, const std::string& Body);
// POST of PathAndQuery without a body (as a form; its first content type,
// "text/xml;charset=GB2312", is replaced by the second).
std::string ServicePostQuery(const std::string& PathAndQuery);
std::string ServicePostForm(const std::string& PathAndQuery);
// GET of PathAndQuery with ServicePostQuery's headers.
std::string ServiceGet(const std::string& PathAndQuery);
// The blocking GET of a service page: the body, '' on failure. Its replies
// are read with xml::TReplyCharset::Gbk.
std::string ServiceFetch(const std::string& PathAndQuery);
// GET of the complete address Value; the reply's bytes as they came, or
// ServiceErrorReply. Also a script function.
std::string SendURL22(const std::string& Value);

// Default when Value is empty or "null" (the service's attribute values).
std::string NullToDefault(const std::string& Value, const std::string& Default);

// How a login ended: Refused by the service's reply (a wrong name or
// password, or a reply that is no login reply), or NoAnswer when the request
// failed (no connection, an error status, no answer within the limit).
enum class TLoginOutcome { SignedIn, Refused, NoAnswer };

// Signs in with the account; on success g_NickName and g_Password take the
// arguments and g_IsVIP, g_UserID and g_LeftCoinCount the reply's values
// (those of another account than the last one are cleared first), and the
// contact tree is downloaded when the user has none. Setting g_IsLogin is the
// caller's step. Any other outcome changes nothing.
TLoginOutcome ServiceLoginOutcome(const std::string& NickName, const std::string& Password);
// ServiceLoginOutcome is SignedIn.
bool ServiceLogin(const std::string& NickName, const std::string& Password);

// Reports the adapter address when the service is reachable, the address is
// 17 characters long and SentDay (the settings' [system]
// SendClientMACAddressTime) is not today; SentDay and the settings then take
// today. ReportClientMAC reports the machine's own address.
void ReportAdapterAddress(const std::string& Address, std::string& SentDay);
void ReportClientMAC(std::string& SentDay);
// City := the city of the maker's IP-lookup page, "北京" when it names none
// or a city that is no plain name (over 32 bytes, one of ";=/\<>" or a
// control character).
void DetectCityByIP(std::string& City);

// Fetches the service's weather of cityname and writes it into the cache
// file of the plug-in running on this thread: [system] LastUpdate and
// DayNums, and one [DayN] section per day of the reply. False, writing
// nothing, outside a run or when the reply holds no weather.
bool GetXmlWeatherTekoni(const std::string& cityname);
