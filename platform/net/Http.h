#pragma once
// HTTP GET and POST requests: blocking ones on the calling thread, and
// started ones that run on one worker thread of their own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace net {

struct THttpProxy {
  std::string Host;
  int Port = 0;  // a port outside 1..65535 fails the request
  // Basic proxy authentication, only when both are non-empty.
  std::string UserName, Password;
};

struct THttpRequest {
  std::string Url;  // http or https
  std::string UserAgent;    // '' sends none
  std::string ContentType;  // '' sends none
  // Extra "Name: value" header lines, separated by CR LF.
  std::string CustomHeaders;
  // The proxy to go through. Without one the request goes direct, unless
  // UseSystemProxy takes the environment's (http_proxy, https_proxy, no_proxy).
  std::optional<THttpProxy> Proxy;
  bool UseSystemProxy = false;
  int ConnectTimeoutMs = 30000;
  int TimeoutMs = 0;            // the whole request; 0 for none
  int IdleTimeoutSeconds = 60;  // gives up when nothing arrives for this long; 0 never
  // A reply body longer than this fails the request; 0 for no cap.
  int64_t MaxReplyBytes = 0;
  // Bytes received so far and the expected total (0 while unknown), on the
  // requesting thread; after a complete answer it names all of its bytes.
  // When it raises, the request stops and fails.
  std::function<void(int64_t Received, int64_t Total)> OnProgress;
  // When it is set and turns true, the request stops and fails within about
  // a second, also while nothing arrives. Another thread may set it.
  const std::atomic<bool>* Cancel = nullptr;
};

struct THttpResult {
  bool Ok = false;     // a complete answer with a status below 400
  int Status = 0;      // the final HTTP status; 0 when none arrived
  std::string Body;    // HttpGet and HttpPost only, and only when Ok
  std::string Error;   // why it failed
};

// Redirects are followed, at most five and only to http or https; a request
// with a body or custom headers follows none to another host or from https
// to http.
THttpResult HttpGet(const THttpRequest& Request);
// Sends Body byte for byte, as Request.ContentType says; otherwise as
// HttpGet. A redirect that answers the POST is followed with a GET.
THttpResult HttpPost(const THttpRequest& Request, const std::string& Body);

// Starts the request, a POST of Body when it is given, else a GET, and
// returns at once. It runs on the one thread that runs every started
// request side by side; there Done gets what HttpPost or HttpGet would
// return (and must not block), and OnProgress runs. A request still running when
// the program ends fails.
void StartHttpRequest(THttpRequest Request, std::optional<std::string> Body, std::function<void(THttpResult)> Done);
// Starts a GET whose body goes into FileName, created or emptied first, as
// StartHttpRequest does; Done hears of it once the file is closed, and on
// the disk when it succeeded. When it fails the file keeps what arrived.
void StartHttpGetToFile(THttpRequest Request, const std::string& FileName, std::function<void(THttpResult)> Done);

}  // namespace net
