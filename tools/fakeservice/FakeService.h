#pragma once
// A stand-in for the maker's web service on 127.0.0.1, on cpp-httplib: the
// routes the client speaks (every address, parameter and reply element), a
// SQLite store of users, SMS, contacts, TV programmes, flights, trains and
// reminders, faults that any route can be given, and a log of every request.
// Tests run it in-process; tools/fakeservice/FakeServiceMain.cpp serves it
// to a running program.
//
// Texts in the store are GBK. A route answers in the character set its
// client reads: GBK for the pages the client fetches with its blocking GET,
// UTF-8 (declared) for the others.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/Database.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace fake {

// One request as it arrived.
struct TLoggedRequest {
  std::string Method;  // "GET", "POST"
  std::string Target;  // raw, as sent: path and query
  std::string Body;    // raw
  std::string ContentType;
  std::string Path;  // the target's path without the leading "/" and the query, decoded
  // The query's parameters, then the form body's, decoded (percent-escapes
  // read as UTF-8 and turned into GBK; '+' stays '+'), in the order they came.
  std::vector<std::pair<std::string, std::string>> Params;
  // The first value of Name ('' when absent); Has tells absent from empty.
  std::string Param(const std::string& Name) const;
  bool Has(const std::string& Name) const;
};

// What a route answers.
struct TAnswer {
  int Status = 200;
  std::string Body;
  std::string ContentType = "text/xml";
};

// A route's fault, set by a test; a fault holds until it is cleared.
enum class TFault {
  None,
  Hold,      // answers only once Release() is called (at the latest when the service stops)
  Delay,     // answers after the fault's delay
  Status,    // answers the fault's status with an empty body
  Close,     // closes the connection without an answer
  Lose,      // runs the route, then closes the connection: its answer is lost
  Body,      // answers the fault's body instead of the route's own
};

class TFakeService;
using TRoute = std::function<TAnswer(const TLoggedRequest& Request, TFakeService& Service)>;
// Bound parameters of a statement, by name (":Name" or "Name").
using TParams = std::vector<std::pair<std::string, db::TValue>>;
// A row of a query's result: the columns' texts by column name.
using TRow = std::map<std::string, std::string>;

class TFakeService {
 public:
  // The store is a file "FakeService<N>.db" in StoreFolder (N counts the
  // services of this process, from 1), created with every route's tables
  // when missing.
  explicit TFakeService(const std::string& StoreFolder);
  ~TFakeService();  // releases held routes, stops
  TFakeService(const TFakeService&) = delete;
  TFakeService& operator=(const TFakeService&) = delete;

  // Listens on 127.0.0.1 (Port 0: any free port); raises when it cannot.
  // A stopped service can be started again.
  void Start(int Port = 0);
  void Stop();
  int Port() const;
  // "127.0.0.1:" + port: the client's base address (g_WebURL).
  std::string Address() const;

  // Faults by route path, as the client names it ("login.action"); a path
  // has one fault at a time, the last one set.
  void Hold(const std::string& Path);
  void Delay(const std::string& Path, std::chrono::milliseconds Delay);
  void FailWith(const std::string& Path, int Status);
  void Close(const std::string& Path);
  void Lose(const std::string& Path);
  void Answer(const std::string& Path, const std::string& Body);
  void ClearFaults();
  // Lets every request held so far go; later requests of a held path are
  // held again until the fault is cleared.
  void Release();

  // The log, in the order the requests arrived (a request is logged before
  // its fault acts, so a held request is in it).
  std::vector<TLoggedRequest> Requests() const;
  std::vector<TLoggedRequest> Requests(const std::string& Path) const;
  // Waits until Count requests have arrived in all; false after TimeoutMs.
  bool WaitForRequests(size_t Count, int TimeoutMs = 5000) const;
  void ClearLog();

  // The store, for the routes, fixtures and a test's checks. Used on the
  // service's threads under Lock(). Exec, Select, LoadFixture and the typed
  // helpers below take the lock themselves: do not call them while holding it.
  db::TDatabase& Store() { return store_; }
  std::mutex& Lock() { return storeLock_; }
  // Runs the statements of a fixture file (tests/data/service/*.sql, UTF-8)
  // in order, its texts turned into GBK.
  void LoadFixture(const std::string& SqlFile);
  // Runs SQL with bound parameters under the lock.
  void Exec(const std::string& SQL, const std::vector<std::pair<std::string, db::TValue>>& Params = {});
  // The rows of a select, under the lock.
  std::vector<TRow> Select(const std::string& SQL, const TParams& Params = {});

  // Adds a route for GET and POST of Path (without the leading "/"); a
  // request of a path without a route is logged and answered 404.
  void Route(const std::string& Path, TRoute Handler);

  // Accounts (FakeServiceAccount.cpp). Category "2" is a VIP account.
  void AddUser(const std::string& NickName, const std::string& Password, const std::string& UserID,
               const std::string& Category = "1", const std::string& Credit = "0");
  // One day of a city's weather; Day 0 is today.
  struct TWeatherDay {
    std::string DayDesc, Wind, High, Low, Humidity, Sunup, Sundown;
  };
  void AddCityWeather(const std::string& City, int Day, const TWeatherDay& Weather);
  // The city that the IP-lookup page names; '' for a page that names none.
  void SetIPCity(const std::string& City);
  // The adapter addresses reported so far, in order.
  std::vector<std::string> ReportedAddresses();

 private:
  struct TFaultEntry {
    TFault Kind = TFault::None;
    std::chrono::milliseconds Delay{0};
    int Status = 0;
    std::string Body;
  };

  void Handle(const httplib::Request& Req, httplib::Response& Res);
  void SetFault(const std::string& Path, TFaultEntry Fault);
  TAnswer Dispatch(const std::string& Path, const TLoggedRequest& Request);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  db::TDatabase store_;
  std::mutex storeLock_;
  // Guards what follows.
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::map<std::string, TRoute> routes_;
  std::map<std::string, TFaultEntry> faults_;
  std::vector<TLoggedRequest> log_;
  unsigned releases_ = 0;
  bool stopping_ = false;
};

// Reply helpers for the routes.
// Text (GBK) escaped for an XML attribute or element text.
std::string XmlEscape(const std::string& Text);
// An answer in UTF-8 of Xml (GBK, without declaration), declared UTF-8.
TAnswer Utf8Xml(const std::string& Xml);
// An answer in GBK of Xml (GBK, without declaration), declared GBK.
TAnswer GbkXml(const std::string& Xml);

}  // namespace fake
