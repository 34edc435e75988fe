// The account's routes: login, the adapter-address report, the city weather,
// the IP-lookup page and the member pages the browser opens.
#include <string>
#include <vector>

#include "tools/fakeservice/FakeService.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

namespace {

// Title and Body go in as they are, since Body carries markup; text taken from a request is
// escaped by the caller, as SMSPage does.
TAnswer GbkHtml(const std::string& Title, const std::string& Body) {
  return {200,
          "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\"><title>" + Title +
              "</title></head>\r\n<body>\r\n" + Body + "\r\n</body>\r\n</html>\r\n",
          "text/html; charset=GBK"};
}

// The account of the request's nickName and Password; none when they name none.
std::vector<TRow> Account(const TLoggedRequest& Request, TFakeService& Service) {
  // The values are bound, so quotes in a name cannot change the statement. A missing parameter
  // reads as '' and is compared like any other value. NickName is the primary key, so at most one
  // row comes back.
  return Service.Select("select * from Users where NickName = :NickName and Password = :Password",
                        {{"NickName", Request.Param("nickName")}, {"Password", Request.Param("Password")}});
}

TAnswer Login(const TLoggedRequest& Request, TFakeService& Service) {
  const std::vector<TRow> account = Account(Request, Service);
  // A failed login is still an answer with status 200; the client has to tell it by the element.
  if (account.empty()) return Utf8Xml("<error/>");
  const TRow& user = account[0];
  // Each value sits in a User element of its own. For the account "1001" of category "2" without
  // credit the reply holds UserCategory="2", UserID="1001" and LeftCoinCount="0", in this order.
  return Utf8Xml("<success><User UserCategory=\"" + XmlEscape(user.at("UserCategory")) + "\"/><User UserID=\"" +
                 XmlEscape(user.at("UserID")) + "\"/><User LeftCoinCount=\"" + XmlEscape(user.at("LeftCoinCount")) +
                 "\"/></success>");
}

TAnswer ReportMAC(const TLoggedRequest& Request, TFakeService& Service) {
  // The slash is part of the parameter's name. A parameter that is present but empty is accepted
  // and stored as ''.
  if (!Request.Has("T_VELLORA_MAC/MAC")) return Utf8Xml("<error/>");
  Service.Exec("insert into ClientMAC (MAC) values (:MAC)", {{"MAC", Request.Param("T_VELLORA_MAC/MAC")}});
  return Utf8Xml("<success/>");
}

// A city without rows gives an empty tekoni element, not an error. The days come in ascending
// order, so today, day 0, is first when it is stored.
TAnswer CityWeather(const TLoggedRequest& Request, TFakeService& Service) {
  std::string xml = "<tekoni>";
  for (const TRow& day : Service.Select("select * from CityWeather where CityName = :CityName order by Day",
                                        {{"CityName", Request.Param("cityName")}})) {
    xml += "<weather";
    // Each name is both a column of CityWeather and the attribute in the reply, so renaming one in
    // the table without the other makes at() raise and the route answer 500.
    for (const char* name : {"day_desc", "Wind", "high", "low", "humidity", "sunup", "sundown"})
      xml += std::string(" ") + name + "=\"" + XmlEscape(day.at(name)) + "\"";
    xml += "/>";
  }
  return Utf8Xml(xml + "</tekoni>");
}

TAnswer IPLookupPage(const TLoggedRequest&, TFakeService& Service) {
  const std::vector<TRow> rows = Service.Select("select City from IPCity");
  std::string table = "<table>\r\n";
  // Without a city the page keeps its table but has no row, which is how a page that names no city
  // looks.
  if (!rows.empty())
    table += "<tr><td>您的IP地址是：127.0.0.1</td>\r\n<td class=\"green\">" + rows[0].at("City") + "</td></tr>\r\n";
  return GbkHtml("IP地址查询", table + "</table>");
}

TAnswer SMSPage(const TLoggedRequest& Request, TFakeService& Service) {
  if (Account(Request, Service).empty()) return GbkHtml("短信", "<p>登录失败</p>");
  return GbkHtml("短信", "<p>" + XmlEscape(Request.Param("nickName")) + "，欢迎使用网上短信</p>");
}

}  // namespace

// Runs in the service's constructor, once the store is connected. Tables that exist already are
// kept with their rows. The column order matters: AddUser and AddCityWeather insert by position,
// without naming columns.
void AddAccountRoutes(TFakeService& Service) {
  Service.Exec(
      "create table if not exists Users (NickName text primary key, Password text, UserID text, UserCategory text, "
      "LeftCoinCount text);"
      "create table if not exists ClientMAC (MAC text);"
      "create table if not exists CityWeather (CityName text, Day integer, day_desc text, Wind text, high text, "
      "low text, humidity text, sunup text, sundown text, primary key (CityName, Day));"
      "create table if not exists IPCity (City text)");
  Service.Route("login.action", Login);
  Service.Route("VELLORA.pr.VelloraMacNew.do", ReportMAC);
  Service.Route("Weather.pr.prWeatherWrite.do", CityWeather);
  Service.Route("Weather.pr.prWeather.do", IPLookupPage);
  Service.Route("MEMB.pr.MemberRegister.do",
                [](const TLoggedRequest&, TFakeService&) { return GbkHtml("会员注册", "<p>会员注册</p>"); });
  Service.Route("MEMB.pr.LossPsw.do",
                [](const TLoggedRequest&, TFakeService&) { return GbkHtml("找回密码", "<p>找回密码</p>"); });
  Service.Route("sms/smsLogin.action", SMSPage);
}

// A second call with the same NickName replaces the whole row, so it can change a password or
// category, but arguments left out go back to their defaults.
void TFakeService::AddUser(const std::string& NickName, const std::string& Password, const std::string& UserID,
                           const std::string& Category, const std::string& Credit) {
  Exec(
      "insert or replace into Users values (:NickName, :Password, :UserID, :Category, :Credit)",
      {{"NickName", NickName}, {"Password", Password}, {"UserID", UserID}, {"Category", Category}, {"Credit", Credit}});
}

// City and Day together are the key, so setting the same day again replaces it. The values must
// stay in the order of the table's columns.
void TFakeService::AddCityWeather(const std::string& City, int Day, const TWeatherDay& Weather) {
  Exec(
      "insert or replace into CityWeather values (:City, :Day, :Desc, :Wind, :High, :Low, :Humidity, :Sunup, :Sundown)",
      {{"City", City},
       {"Day", int64_t{Day}},
       {"Desc", Weather.DayDesc},
       {"Wind", Weather.Wind},
       {"High", Weather.High},
       {"Low", Weather.Low},
       {"Humidity", Weather.Humidity},
       {"Sunup", Weather.Sunup},
       {"Sundown", Weather.Sundown}});
}

void TFakeService::SetIPCity(const std::string& City) {
  // The old row goes first, so the table holds one city at most and IPLookupPage can take the
  // first row; '' just leaves it empty.
  Exec("delete from IPCity");
  if (!City.empty()) Exec("insert into IPCity values (:City)", {{"City", City}});
}

std::vector<std::string> TFakeService::ReportedAddresses() {
  std::vector<std::string> addresses;
  // Ordering by rowid gives the order of insertion. The table has no key, so an address reported
  // twice is listed twice.
  for (const TRow& row : Select("select MAC from ClientMAC order by rowid")) addresses.push_back(row.at("MAC"));
  return addresses;
}

}  // namespace fake
