#include "platform/net/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/SharedLibrary.h"

namespace net {

namespace {

constexpr long kMaxRedirects = 5;
// How long the request worker sleeps when it has nothing to run and nothing
// wakes it.
constexpr int kIdleWaitMs = 24 * 3600 * 1000;

constexpr const char* kCurlLibrary = "libcurl.so.4";

struct CurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
};

// libcurl's functions, bound and set up on first use; nullptr when the
// library cannot be loaded.
const CurlApi* Curl() {
  static const CurlApi* const api = []() -> const CurlApi* {
    static const TSharedLibrary lib(kCurlLibrary);
    static CurlApi a;
#define BIND(name) lib.Bind(a.name, "curl_" #name)
    const bool bound = BIND(global_init) && BIND(easy_init) && BIND(easy_cleanup) && BIND(easy_setopt) &&
                       BIND(easy_perform) && BIND(easy_getinfo) && BIND(easy_strerror) && BIND(slist_append) &&
                       BIND(slist_free_all) && BIND(multi_init) && BIND(multi_cleanup) && BIND(multi_add_handle) &&
                       BIND(multi_remove_handle) && BIND(multi_perform) && BIND(multi_poll) && BIND(multi_wakeup) &&
                       BIND(multi_info_read);
#undef BIND
    if (!bound) return nullptr;
    a.global_init(CURL_GLOBAL_DEFAULT);
    return &a;
  }();
  return api;
}

// Where the body goes: false stops the transfer.
using TBodySink = std::function<bool(const char* data, size_t size)>;

// One request's handle and what libcurl reads during it; it stays in place
// while libcurl holds pointers into it.
struct TTransfer {
  TTransfer(const TBodySink* sink, const THttpRequest* request) : Sink(sink), Request(request) {}
  TTransfer(const TTransfer&) = delete;
  TTransfer& operator=(const TTransfer&) = delete;
  ~TTransfer() {
    if (Easy) Api->easy_cleanup(Easy);
    if (Headers) Api->slist_free_all(Headers);
  }

  const TBodySink* Sink;
  const THttpRequest* Request;
  const CurlApi* Api = nullptr;
  CURL* Easy = nullptr;
  curl_slist* Headers = nullptr;
  char ErrorText[CURL_ERROR_SIZE] = "";
  int64_t Received = -1, Total = -1;  // last figures reported
  int64_t BodyBytes = 0;              // of the reply so far
  bool TooLong = false;               // past MaxReplyBytes
  // Set for a request carrying credentials: a redirect refused.
  bool CheckRedirects = false;
  std::string RefusedRedirect;

  // False when the handler raised.
  bool Report(int64_t received, int64_t total) {
    if (!Request->OnProgress || (received == Received && total == Total)) return true;
    Received = received;
    Total = total;
    try {
      Request->OnProgress(received, total);
      return true;
    } catch (...) {
      return false;
    }
  }
};

// No exception may pass through libcurl: one stops the transfer instead.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  const size_t bytes = size * count;
  auto* transfer = static_cast<TTransfer*>(user);
  transfer->BodyBytes += static_cast<int64_t>(bytes);
  const int64_t cap = transfer->Request->MaxReplyBytes;
  if (cap > 0 && transfer->BodyBytes > cap) {
    transfer->TooLong = true;
    return 0;
  }
  try {
    return (*transfer->Sink)(data, bytes) ? bytes : 0;
  } catch (...) {
    return 0;
  }
}

// Called at least once a second while the transfer runs.
int ReportProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<TTransfer*>(user);
  if (transfer->Request->Cancel && *transfer->Request->Cancel) return 1;
  return transfer->Report(dlNow, dlTotal) ? 0 : 1;
}

// Header lines at CR LF (a lone CR or LF also ends one), blank ones left out.
curl_slist* AppendLines(const CurlApi& curl, curl_slist* list, const std::string& lines) {
  size_t from = 0;
  while (from <= lines.size()) {
    size_t end = lines.find_first_of("\r\n", from);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(from, end - from);
    if (line.find_first_not_of(" \t") != std::string::npos) list = curl.slist_append(list, line.c_str());
    from = end + 1;
  }
  return list;
}

// The scheme and the host of a URL, lower-cased, without user or port.
std::pair<std::string, std::string> SchemeAndHost(const std::string& url) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string authority = url.substr(colon + 3, url.find_first_of("/?#", colon + 3) - (colon + 3));
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  const size_t port = authority[0] == '[' ? authority.find(']') + 1 : authority.rfind(':');
  if (port != std::string::npos && port < authority.size()) authority.erase(port);
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  return {lower(url.substr(0, colon)), lower(authority)};
}

// Before each request of a transfer carrying credentials: a redirect to
// another host, or from https to http, is not sent.
int CheckRedirect(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<TTransfer*>(user);
  const char* current = nullptr;
  transfer.Api->easy_getinfo(transfer.Easy, CURLINFO_EFFECTIVE_URL, &current);
  const auto [scheme, host] = SchemeAndHost(current ? current : "");
  const auto [firstScheme, firstHost] = SchemeAndHost(transfer.Request->Url);
  if (host == firstHost && !(firstScheme == "https" && scheme != "https")) return CURL_PREREQFUNC_OK;
  transfer.RefusedRedirect = current ? current : "";
  return CURL_PREREQFUNC_ABORT;
}

// Sets the transfer up for its request, a POST when body is given, else a
// GET; '' or why it cannot start. body stays in place until it ends.
std::string Prepare(TTransfer& transfer, const std::string* body) {
  const THttpRequest& request = *transfer.Request;
  if (request.Proxy && (request.Proxy->Port < 1 || request.Proxy->Port > 65535))
    return "invalid proxy port " + std::to_string(request.Proxy->Port);
  const CurlApi* curl = Curl();
  if (!curl) return std::string("cannot start a request: ") + kCurlLibrary + " cannot be loaded";
  transfer.Api = curl;
  transfer.Easy = curl->easy_init();
  if (!transfer.Easy) return "cannot start a request";
  CURL* h = transfer.Easy;

  curl->easy_setopt(h, CURLOPT_URL, request.Url.c_str());
  curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(h, CURLOPT_ERRORBUFFER, transfer.ErrorText);
  curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Each request has a connection of its own: one kept for the next could
  // have been closed meanwhile, and libcurl would then send it again.
  curl->easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  // A body or headers of the caller's own go again with a redirect.
  if (body || !request.CustomHeaders.empty()) {
    transfer.CheckRedirects = true;
    curl->easy_setopt(h, CURLOPT_PREREQFUNCTION, CheckRedirect);
    curl->easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
  }
  curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeoutMs));
  curl->easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.TimeoutMs));
  if (request.IdleTimeoutSeconds > 0) {
    curl->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.IdleTimeoutSeconds));
  }
  curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl->easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (request.OnProgress || request.Cancel) {
    curl->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl->easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }
  if (!request.UserAgent.empty()) curl->easy_setopt(h, CURLOPT_USERAGENT, request.UserAgent.c_str());
  if (request.MaxReplyBytes > 0)  // refused at once when the reply announces its length
    curl->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxReplyBytes));

  curl_slist* headers = nullptr;
  if (!request.ContentType.empty()) headers = AppendLines(*curl, headers, "Content-Type: " + request.ContentType);
  if (body) {
    curl->easy_setopt(h, CURLOPT_POST, 1L);
    curl->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl->easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
    // No type of libcurl's own, and the body goes at once instead of after a
    // "100 Continue".
    if (request.ContentType.empty()) headers = AppendLines(*curl, headers, "Content-Type:");
    headers = AppendLines(*curl, headers, "Expect:");
  }
  headers = AppendLines(*curl, headers, request.CustomHeaders);
  transfer.Headers = headers;
  if (headers) curl->easy_setopt(h, CURLOPT_HTTPHEADER, headers);

  if (request.Proxy) {
    const THttpProxy& proxy = *request.Proxy;
    curl->easy_setopt(h, CURLOPT_PROXY, proxy.Host.c_str());
    curl->easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
    if (!proxy.UserName.empty() && !proxy.Password.empty()) {
      curl->easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy.UserName.c_str());
      curl->easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy.Password.c_str());
      curl->easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
  } else if (!request.UseSystemProxy) {
    curl->easy_setopt(h, CURLOPT_PROXY, "");  // not even the environment's
  }
  return "";
}

// The result of a transfer that ended with code.
THttpResult Outcome(TTransfer& transfer, CURLcode code) {
  const CurlApi* curl = transfer.Api;
  const THttpRequest& request = *transfer.Request;
  THttpResult result;
  long status = 0;
  curl->easy_getinfo(transfer.Easy, CURLINFO_RESPONSE_CODE, &status);
  result.Status = static_cast<int>(status);
  if (!transfer.RefusedRedirect.empty()) {
    result.Error = "a redirect that would carry the request's credentials elsewhere was refused";
  } else if (transfer.TooLong || code == CURLE_FILESIZE_EXCEEDED) {
    result.Error = "the reply is longer than " + std::to_string(request.MaxReplyBytes) + " bytes";
  } else if (code != CURLE_OK) {
    result.Error = transfer.ErrorText[0] ? transfer.ErrorText : curl->easy_strerror(code);
  } else if (status >= 400) {
    result.Error = "HTTP status " + std::to_string(status);
  } else {
    curl_off_t received = 0;
    curl->easy_getinfo(transfer.Easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    result.Ok = !request.OnProgress || transfer.Report(received, received);
    if (!result.Ok) result.Error = "stopped by the progress handler";
  }
  return result;
}

THttpResult Perform(const THttpRequest& request, const std::string* body, const TBodySink& sink) {
  TTransfer transfer(&sink, &request);
  if (std::string error = Prepare(transfer, body); !error.empty()) {
    THttpResult failed;
    failed.Error = std::move(error);
    return failed;
  }
  return Outcome(transfer, transfer.Api->easy_perform(transfer.Easy));
}

// A started request with everything its transfer points into; its body goes
// into File when there is one, else into Reply.
struct TStarted {
  TStarted(THttpRequest request, std::optional<std::string> body, std::function<void(THttpResult)> done)
      : Request(std::move(request)), Body(std::move(body)), Done(std::move(done)) {}
  THttpRequest Request;
  std::optional<std::string> Body;
  std::function<void(THttpResult)> Done;
  std::string Reply;
  std::unique_ptr<FILE, decltype(&fclose)> File{nullptr, fclose};
  std::string FileName;
  TBodySink Sink = [this](const char* data, size_t size) {
    if (File) return std::fwrite(data, 1, size, File.get()) == size;
    Reply.append(data, size);
    return true;
  };
  TTransfer Transfer{&Sink, &Request};

  // The file is closed before Done hears of it; a whole body is on the disk
  // by then, so that the file can take another's place.
  void Finish(THttpResult result) {
    if (File) {
      if (result.Ok && (std::fflush(File.get()) != 0 || ::fsync(::fileno(File.get())) != 0)) {
        result.Ok = false;
        result.Error = "cannot write " + FileName;
      }
      File.reset();
    } else if (result.Ok) {
      result.Body = std::move(Reply);
    }
    Done(std::move(result));
  }
};

// The one thread that runs every started request, side by side in one
// libcurl multi handle. It lives until the program ends.
class TRequestWorker {
 public:
  static TRequestWorker& Instance() {
    static TRequestWorker worker;
    return worker;
  }

  // False when requests cannot run here (no libcurl).
  bool Add(std::unique_ptr<TStarted> started) {
    if (!multi_) return false;
    const std::lock_guard lock(lock_);
    incoming_.push_back(std::move(started));
    curl_->multi_wakeup(multi_);
    return true;
  }

 private:
  TRequestWorker() : curl_(Curl()) {
    if (!curl_ || !(multi_ = curl_->multi_init())) return;
    thread_ = std::thread([this] { Run(); });
  }
  ~TRequestWorker() {
    if (!multi_) return;
    {
      const std::lock_guard lock(lock_);
      ending_ = true;
      curl_->multi_wakeup(multi_);
    }
    thread_.join();
    curl_->multi_cleanup(multi_);
  }

  void Run() {
    std::vector<std::unique_ptr<TStarted>> running;
    for (;;) {
      std::vector<std::unique_ptr<TStarted>> added;
      {
        const std::lock_guard lock(lock_);
        if (ending_) break;
        added.swap(incoming_);
      }
      for (auto& started : added) {
        curl_->multi_add_handle(multi_, started->Transfer.Easy);
        running.push_back(std::move(started));
      }
      int active = 0;
      curl_->multi_perform(multi_, &active);
      int left = 0;
      while (CURLMsg* message = curl_->multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        const CURLcode code = message->data.result;
        CURL* easy = message->easy_handle;
        const auto found = std::find_if(running.begin(), running.end(),
                                        [easy](const auto& started) { return started->Transfer.Easy == easy; });
        if (found == running.end()) continue;
        std::unique_ptr<TStarted> done = std::move(*found);
        running.erase(found);
        curl_->multi_remove_handle(multi_, easy);
        done->Finish(Outcome(done->Transfer, code));
      }
      // Running transfers are looked at at least once a second (their
      // cancelling and progress); an idle worker sleeps until it is woken.
      curl_->multi_poll(multi_, nullptr, 0, running.empty() ? kIdleWaitMs : 1000, nullptr);
    }
    const std::lock_guard lock(lock_);
    for (auto& started : incoming_) running.push_back(std::move(started));
    for (auto& started : running) {
      curl_->multi_remove_handle(multi_, started->Transfer.Easy);
      THttpResult ended;
      ended.Error = "the program is ending";
      started->Done(std::move(ended));
    }
  }

  const CurlApi* curl_;
  CURLM* multi_ = nullptr;
  std::mutex lock_;
  std::vector<std::unique_ptr<TStarted>> incoming_;
  bool ending_ = false;
  std::thread thread_;
};

// Hands started to the worker, or fails it at once.
void Start(std::unique_ptr<TStarted> started) {
  if (std::string error = Prepare(started->Transfer, started->Body ? &*started->Body : nullptr); !error.empty()) {
    THttpResult failed;
    failed.Error = std::move(error);
    started->Done(std::move(failed));
    return;
  }
  std::function<void(THttpResult)> done = started->Done;
  if (!TRequestWorker::Instance().Add(std::move(started))) {
    THttpResult failed;
    failed.Error = "cannot start a request";
    done(std::move(failed));
  }
}

THttpResult ReadReply(const THttpRequest& request, const std::string* body) {
  std::string reply;
  THttpResult result = Perform(request, body, [&](const char* data, size_t size) {
    reply.append(data, size);
    return true;
  });
  if (result.Ok) result.Body = std::move(reply);
  return result;
}

}  // namespace

THttpResult HttpGet(const THttpRequest& Request) { return ReadReply(Request, nullptr); }

THttpResult HttpPost(const THttpRequest& Request, const std::string& Body) { return ReadReply(Request, &Body); }

void StartHttpRequest(THttpRequest Request, std::optional<std::string> Body, std::function<void(THttpResult)> Done) {
  Start(std::make_unique<TStarted>(std::move(Request), std::move(Body), std::move(Done)));
}

void StartHttpGetToFile(THttpRequest Request, const std::string& FileName, std::function<void(THttpResult)> Done) {
  auto started = std::make_unique<TStarted>(std::move(Request), std::nullopt, std::move(Done));
  started->FileName = FileName;
  started->File.reset(std::fopen(NativePath(FileName).c_str(), "wbe"));
  if (!started->File) {
    THttpResult failed;
    failed.Error = "cannot write " + FileName;
    started->Done(std::move(failed));
    return;
  }
  Start(std::move(started));
}

}  // namespace net
