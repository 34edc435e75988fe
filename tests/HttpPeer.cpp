/*
 * Runs an httplib server on its own thread and logs the requests it gets. A request enters the log
 * before its route runs, with an empty body; the post-routing handler fills the body in. The
 * server's threads and the test share the log and the released flag under one mutex, and one
 * condition variable announces changes to both. Routes come first, then Start, then Url, whose
 * port is known only after binding.
 */
#include "tests/HttpPeer.h"

#include <chrono>
#include <stdexcept>

std::string THttpPeer::TRequest::Header(const std::string& name) const {
  auto it = Headers.find(name);
  return it == Headers.end() ? "" : it->second;
}

THttpPeer::THttpPeer() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    {
      const std::lock_guard lock(lock_);
      // An index stays valid when requests_ grows and moves its elements; a pointer would not.
      answering_[&req] = requests_.size();
      requests_.push_back({req.method, req.target, req.headers, ""});
    }
    changed_.notify_all();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The body has been read by now.
  server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    const std::lock_guard lock(lock_);
    auto it = answering_.find(&req);
    if (it == answering_.end()) return;
    requests_[it->second].Body = req.body;
    answering_.erase(it);
  });
}

THttpPeer::~THttpPeer() {
  // A handler waiting in HeldPage would otherwise hold up the join for as long as 10 s.
  Release();
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

void THttpPeer::Page(const std::string& path, const std::string& body, int status) {
  const auto answer = [body, status](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, "text/plain");
  };
  server_.Get(path, answer);
  server_.Post(path, answer);
}

void THttpPeer::HeldPage(const std::string& path, const std::string& body) {
  const auto answer = [this, body](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(lock_);
    // The wait gives up the mutex, so other requests are still recorded meanwhile. After a timeout
    // the page is sent all the same, and once released_ is set, later requests do not wait.
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    res.set_content(body, "text/plain");
  };
  server_.Get(path, answer);
  server_.Post(path, answer);
}

void THttpPeer::ActAsProxy(const std::string& userName, const std::string& password) {
  const std::string expected = "Basic " + Base64(userName + ":" + password);
  server_.Get(".*", [userName, expected](const httplib::Request& req, httplib::Response& res) {
    if (!userName.empty() && req.get_header_value("Proxy-Authorization") != expected) {
      res.status = 407;
      res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
      return;
    }
    res.set_content("proxied " + req.target, "text/plain");
  });
}

void THttpPeer::Start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a local port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string THttpPeer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

void THttpPeer::Release() {
  {
    const std::lock_guard lock(lock_);
    released_ = true;
  }
  changed_.notify_all();
}

std::vector<THttpPeer::TRequest> THttpPeer::Requests() const {
  const std::lock_guard lock(lock_);
  return requests_;
}

bool THttpPeer::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock lock(lock_);
  // Requests count on arrival, so the Body of the last one may still be empty here.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    unsigned v = 0;
    // Missing bytes count as zero. For "Ma", n is 2 and v is 0x4D6100, whose 6-bit groups 19, 22
    // and 4 give "TWE"; k = 3 exceeds n and gives "=".
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}
