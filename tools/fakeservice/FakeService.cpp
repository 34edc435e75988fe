#include "tools/fakeservice/FakeService.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tools/fakeservice/FakeServiceRoutes.h"

namespace fake {

namespace {

// The -1 for any other character lets Decode tell a real escape from a stray '%'.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Percent-escapes as UTF-8 bytes, turned into GBK; a '%' that starts no
// escape stays as it is.
std::string Decode(const std::string& Text) {
  std::string bytes;
  for (size_t i = 0; i < Text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. "%E5%8C%97"
    // becomes the three bytes of one UTF-8 character, which is why the conversion to GBK waits
    // until all bytes are gathered.
    if (Text[i] == '%' && i + 2 < Text.size() && HexDigit(Text[i + 1]) >= 0 && HexDigit(Text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(Text[i + 1]) * 16 + HexDigit(Text[i + 2]));
      i += 2;
    } else {
      bytes += Text[i];
    }
  }
  return Utf8ToGbk(bytes);
}

// Splits before decoding, so an escaped "%26" or "%3D" stays inside its value. "a=1&&b" gives
// ("a", "1") and ("b", ""): the empty item is skipped, and a name without '=' gets an empty value.
// Repeated names are all kept.
void AddParams(const std::string& Text, std::vector<std::pair<std::string, std::string>>& Params) {
  for (size_t from = 0; from < Text.size();) {
    const size_t end = std::min(Text.find('&', from), Text.size());
    const std::string item = Text.substr(from, end - from);
    if (!item.empty()) {
      const size_t eq = item.find('=');
      Params.emplace_back(Decode(item.substr(0, eq)), eq == std::string::npos ? "" : Decode(item.substr(eq + 1)));
    }
    from = end + 1;
  }
}

TLoggedRequest Read(const httplib::Request& Req) {
  TLoggedRequest logged;
  logged.Method = Req.method;
  logged.Target = Req.target;
  logged.Body = Req.body;
  logged.ContentType = Req.get_header_value("Content-Type");
  const size_t query = Req.target.find('?');
  std::string path = Req.target.substr(0, query);
  // Routes and faults are keyed without the leading slash, so "/login.action" has to become
  // "login.action" here to be found.
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  logged.Path = Decode(path);
  if (query != std::string::npos) AddParams(Req.target.substr(query + 1), logged.Params);
  // Tests only the start of the header, in lower case, so a "; charset=..." after the type does
  // not keep the form body from being read.
  if (LowerCase(logged.ContentType).rfind("application/x-www-form-urlencoded", 0) == 0)
    AddParams(Req.body, logged.Params);
  return logged;
}

// The port of a socket's own or its peer's IPv4 address, -1 for another kind.
int PortOf(int Socket, bool Peer) {
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  const int got = Peer ? getpeername(Socket, reinterpret_cast<sockaddr*>(&address), &size)
                       : getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &size);
  // A descriptor that is no socket, or a socket without a peer, makes the call fail and also ends
  // as -1.
  return got == 0 && address.sin_family == AF_INET ? ntohs(address.sin_port) : -1;
}

// Shuts the request's connection down, so that no answer reaches the client:
// its socket is the one of this process between the request's two ports.
void DropConnection(const httplib::Request& Req) {
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    char* end = nullptr;
    const std::string name = entry.path().filename().string();
    const long fd = std::strtol(name.c_str(), &end, 10);
    if (*end || name.empty()) continue;
    const int socket = static_cast<int>(fd);
    // Both ports are needed: the service's other connections share the local port, and a client in
    // this same process has the two ports the other way round.
    if (PortOf(socket, false) == Req.local_port && PortOf(socket, true) == Req.remote_port) {
      // Shut down but not closed: the descriptor still belongs to the HTTP library, which closes
      // it itself.
      shutdown(socket, SHUT_RDWR);
      return;
    }
  }
}

// Numbers the store files, so that services of one process in the same folder do not share a
// database.
std::atomic<int> serviceCount{0};

}  // namespace

std::string TLoggedRequest::Param(const std::string& Name) const {
  for (const auto& [name, value] : Params)
    if (name == Name) return value;
  return "";
}

bool TLoggedRequest::Has(const std::string& Name) const {
  for (const auto& param : Params)
    if (param.first == Name) return true;
  return false;
}

TFakeService::TFakeService(const std::string& StoreFolder) {
  // The store must be connected before the routes are added, because adding them runs their create
  // table statements through Exec.
  store_.SetDirectory(StoreFolder);
  store_.SetDatabaseName("FakeService" + std::to_string(++serviceCount));
  store_.Connect();
  AddAccountRoutes(*this);
  AddSMSRoutes(*this);
  AddTVRoutes(*this);
  AddTravelRoutes(*this);
  AddSyncRoutes(*this);
}

TFakeService::~TFakeService() {
  // Stopping joins the listening thread before the store is disconnected under the handlers.
  Stop();
  store_.Disconnect();
}

void TFakeService::Start(int Port) {
  if (server_) throw std::logic_error("the fake service runs already");
  {
    const std::lock_guard lock(lock_);
    // An earlier Stop leaves this set, and held or delayed requests would then go straight
    // through.
    stopping_ = false;
  }
  // Stays a local until the port is bound, so a failed start leaves server_ empty and Start can be
  // tried again.
  auto server = std::make_unique<httplib::Server>();
  const auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  server->Get(".*", handle);
  server->Post(".*", handle);
  const int port = Port == 0                                 ? server->bind_to_any_port("127.0.0.1")
                   : server->bind_to_port("127.0.0.1", Port) ? Port
                                                             : -1;
  if (port <= 0) throw std::runtime_error("the fake service cannot listen on 127.0.0.1:" + std::to_string(Port));
  port_ = port;
  server_ = std::move(server);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stop() is lost on a server that does not run yet.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TFakeService::Stop() {
  // Makes a second call harmless, such as the destructor's after an explicit Stop.
  if (!server_) return;
  {
    const std::lock_guard lock(lock_);
    // Held and delayed requests must be woken before the join; otherwise a held handler would keep
    // its server thread busy and the join would not return.
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  thread_.join();
  server_.reset();
}

int TFakeService::Port() const { return port_; }

std::string TFakeService::Address() const { return "127.0.0.1:" + std::to_string(port_); }

void TFakeService::SetFault(const std::string& Path, TFaultEntry Fault) {
  const std::lock_guard lock(lock_);
  faults_[Path] = std::move(Fault);
}

void TFakeService::Hold(const std::string& Path) { SetFault(Path, {TFault::Hold, {}, 0, {}}); }

void TFakeService::Delay(const std::string& Path, std::chrono::milliseconds Delay) {
  SetFault(Path, {TFault::Delay, Delay, 0, {}});
}

void TFakeService::FailWith(const std::string& Path, int Status) { SetFault(Path, {TFault::Status, {}, Status, {}}); }

void TFakeService::Close(const std::string& Path) { SetFault(Path, {TFault::Close, {}, 0, {}}); }

void TFakeService::Lose(const std::string& Path) { SetFault(Path, {TFault::Lose, {}, 0, {}}); }

// Only the body is replaced: the answer keeps TAnswer's defaults, status 200 and "text/xml".
void TFakeService::Answer(const std::string& Path, const std::string& Body) {
  SetFault(Path, {TFault::Body, {}, 0, Body});
}

void TFakeService::ClearFaults() {
  const std::lock_guard lock(lock_);
  faults_.clear();
}

void TFakeService::Release() {
  {
    const std::lock_guard lock(lock_);
    // A counter rather than a flag: a held request waits for a change from the value it saw, so a
    // request arriving after this call waits for the next one.
    ++releases_;
  }
  changed_.notify_all();
}

std::vector<TLoggedRequest> TFakeService::Requests() const {
  const std::lock_guard lock(lock_);
  return log_;
}

std::vector<TLoggedRequest> TFakeService::Requests(const std::string& Path) const {
  const std::lock_guard lock(lock_);
  std::vector<TLoggedRequest> found;
  for (const TLoggedRequest& request : log_)
    if (request.Path == Path) found.push_back(request);
  return found;
}

// Counts the log, so requests removed by ClearLog no longer count, while held ones do.
bool TFakeService::WaitForRequests(size_t Count, int TimeoutMs) const {
  std::unique_lock lock(lock_);
  return changed_.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [&] { return log_.size() >= Count; });
}

void TFakeService::ClearLog() {
  const std::lock_guard lock(lock_);
  log_.clear();
}

void TFakeService::LoadFixture(const std::string& SqlFile) { Exec(Utf8ToGbk(ReadFileBytes(SqlFile))); }

namespace {

void Prepare(db::TQuery& Query, const db::TDatabase& Store, const std::string& SQL, const TParams& Params) {
  Query.DatabaseName = Store.DatabaseName();
  Query.SQL = SQL;
  // The query knows its parameters without the colon, so ":City" and "City" both bind to City.
  for (const auto& [name, value] : Params) Query.ParamByName(name[0] == ':' ? name.substr(1) : name).Value = value;
}

}  // namespace

void TFakeService::Exec(const std::string& SQL, const std::vector<std::pair<std::string, db::TValue>>& Params) {
  const std::lock_guard lock(storeLock_);
  db::TQuery query;
  Prepare(query, store_, SQL, Params);
  query.ExecSQL();
}

std::vector<TRow> TFakeService::Select(const std::string& SQL, const TParams& Params) {
  const std::lock_guard lock(storeLock_);
  db::TQuery query;
  Prepare(query, store_, SQL, Params);
  query.Open();
  std::vector<TRow> rows;
  for (; !query.Eof(); query.Next()) {
    TRow& row = rows.emplace_back();
    for (int i = 0; i < query.FieldCount(); ++i) {
      const db::TField field = query.Fields(i);
      // Rows are keyed by column name, so of two columns with the same name the later one wins.
      row[field.FieldName] = field.AsString();
    }
  }
  return rows;
}

void TFakeService::Route(const std::string& Path, TRoute Handler) {
  const std::lock_guard lock(lock_);
  routes_[Path] = std::move(Handler);
}

void TFakeService::Handle(const httplib::Request& Req, httplib::Response& Res) {
  TLoggedRequest request = Read(Req);
  TFaultEntry fault;
  {
    std::unique_lock lock(lock_);
    log_.push_back(request);
    changed_.notify_all();
    // The fault is copied, so clearing or changing it later does not affect this request: one
    // already held still needs Release or Stop.
    if (auto it = faults_.find(request.Path); it != faults_.end()) fault = it->second;
    if (fault.Kind == TFault::Hold) {
      const unsigned seen = releases_;
      // Waiting gives lock_ up, so other requests can be logged and answered meanwhile.
      changed_.wait(lock, [&] { return stopping_ || releases_ != seen; });
    } else if (fault.Kind == TFault::Delay) {
      changed_.wait_for(lock, fault.Delay, [&] { return stopping_; });
    }
  }
  TAnswer answer;
  switch (fault.Kind) {
    case TFault::Status:
      Res.status = fault.Status;
      // Returns before any content is set, which leaves the body empty.
      return;
    case TFault::Lose:
      // The handler's changes to the store remain; only its answer is thrown away.
      Dispatch(request.Path, request);
      [[fallthrough]];
    case TFault::Close:
      DropConnection(Req);
      return;
    case TFault::Body:
      answer.Body = fault.Body;
      break;
    default:
      // Reached without a fault, and after a hold or delay has ended.
      answer = Dispatch(request.Path, request);
  }
  Res.status = answer.Status;
  Res.set_content(answer.Body, answer.ContentType);
}

TAnswer TFakeService::Dispatch(const std::string& Path, const TLoggedRequest& Request) {
  // The handler is copied out so that lock_ is free while it runs; a handler that reads the log or
  // adds a route would otherwise block on it.
  TRoute route;
  {
    const std::lock_guard lock(lock_);
    if (auto it = routes_.find(Path); it != routes_.end()) route = it->second;
  }
  if (!route) return {404, "no route " + Path, "text/plain"};
  try {
    return route(Request, *this);
  } catch (const std::exception& error) {
    // A failed statement or a missing column in a handler thus reaches the client as a 500 with
    // the reason.
    return {500, std::string("the route failed: ") + error.what(), "text/plain"};
  }
}

// Going byte by byte is right for GBK too: the second byte of a character is 0x40 or higher, and
// the five escaped signs all lie below that.
std::string XmlEscape(const std::string& Text) {
  std::string out;
  for (char ch : Text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

TAnswer Utf8Xml(const std::string& Xml) {
  return {200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + GbkToUtf8(Xml), "text/xml; charset=UTF-8"};
}

TAnswer GbkXml(const std::string& Xml) {
  return {200, "<?xml version=\"1.0\" encoding=\"GBK\"?>" + Xml, "text/xml; charset=GBK"};
}

}  // namespace fake
