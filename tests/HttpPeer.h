#pragma once
// A web server on 127.0.0.1 played by a test: pages with a status, pages
// held back until the test lets them go, a proxy that wants basic proxy
// authentication; every request it gets is recorded, with its body.
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class THttpPeer {
 public:
  struct TRequest {
    std::string Method, Target;
    httplib::Headers Headers;  // names without regard to case
    std::string Body;          // once the request has been answered
    std::string Header(const std::string& name) const;
  };

  THttpPeer();
  ~THttpPeer();  // lets held pages go, stops
  THttpPeer(const THttpPeer&) = delete;
  THttpPeer& operator=(const THttpPeer&) = delete;

  // Routes are added before Start; pages answer GET and POST.
  void Page(const std::string& path, const std::string& body, int status = 200);
  // Answers once Release() is called (at the latest after 10 s).
  void HeldPage(const std::string& path, const std::string& body);
  // Answers every request with "proxied " and its target, after checking
  // "Proxy-Authorization" when userName is not empty (407 otherwise).
  void ActAsProxy(const std::string& userName = "", const std::string& password = "");
  httplib::Server& Server() { return server_; }
  void Start();

  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  void Release();
  std::vector<TRequest> Requests() const;
  // Waits for the count of requests received.
  bool WaitForRequests(size_t count, int timeoutMs = 5000) const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool released_ = false;
  std::vector<TRequest> requests_;
  std::map<const httplib::Request*, size_t> answering_;  // requests_ index of each request being answered
};

std::string Base64(const std::string& bytes);
