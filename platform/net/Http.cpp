#include "platform/net/Http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/rtl/Files.h"
#include "platform/rtl/SharedLibrary.h"

namespace net {

namespace {

constexpr long kMaxRedirects = 5;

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
                       BIND(slist_free_all);
#undef BIND
    if (!bound) return nullptr;
    a.global_init(CURL_GLOBAL_DEFAULT);
    return &a;
  }();
  return api;
}

// Where the body goes: false stops the transfer.
using TBodySink = std::function<bool(const char* data, size_t size)>;

struct TTransfer {
  const TBodySink* Sink;
  const THttpRequest* Request;
  int64_t Received = -1, Total = -1;  // last figures reported
  int64_t BodyBytes = 0;              // of the reply so far
  bool TooLong = false;               // past MaxReplyBytes
  // Set for a request carrying credentials: the handle, and a redirect refused.
  CURL* Handle = nullptr;
  const CurlApi* Api = nullptr;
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
  transfer.Api->easy_getinfo(transfer.Handle, CURLINFO_EFFECTIVE_URL, &current);
  const auto [scheme, host] = SchemeAndHost(current ? current : "");
  const auto [firstScheme, firstHost] = SchemeAndHost(transfer.Request->Url);
  if (host == firstHost && !(firstScheme == "https" && scheme != "https")) return CURL_PREREQFUNC_OK;
  transfer.RefusedRedirect = current ? current : "";
  return CURL_PREREQFUNC_ABORT;
}

// A POST when body is given, else a GET.
THttpResult Perform(const THttpRequest& request, const std::string* body, const TBodySink& sink) {
  THttpResult result;
  if (request.Proxy && (request.Proxy->Port < 1 || request.Proxy->Port > 65535)) {
    result.Error = "invalid proxy port " + std::to_string(request.Proxy->Port);
    return result;
  }
  const CurlApi* curl = Curl();
  if (!curl) {
    result.Error = std::string("cannot start a request: ") + kCurlLibrary + " cannot be loaded";
    return result;
  }
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl->easy_init(), curl->easy_cleanup);
  if (!handle) {
    result.Error = "cannot start a request";
    return result;
  }
  CURL* h = handle.get();
  TTransfer transfer{&sink, &request};
  char error[CURL_ERROR_SIZE] = "";

  curl->easy_setopt(h, CURLOPT_URL, request.Url.c_str());
  curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A body or headers of the caller's own go again with a redirect.
  if (body || !request.CustomHeaders.empty()) {
    transfer.Handle = h;
    transfer.Api = curl;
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
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl->slist_free_all);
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

  const CURLcode code = curl->easy_perform(h);
  long status = 0;
  curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  result.Status = static_cast<int>(status);
  if (!transfer.RefusedRedirect.empty()) {
    result.Error = "a redirect that would carry the request's credentials elsewhere was refused";
  } else if (transfer.TooLong || code == CURLE_FILESIZE_EXCEEDED) {
    result.Error = "the reply is longer than " + std::to_string(request.MaxReplyBytes) + " bytes";
  } else if (code != CURLE_OK) {
    result.Error = error[0] ? error : curl->easy_strerror(code);
  } else if (status >= 400) {
    result.Error = "HTTP status " + std::to_string(status);
  } else {
    curl_off_t received = 0;
    curl->easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &received);
    result.Ok = !request.OnProgress || transfer.Report(received, received);
    if (!result.Ok) result.Error = "stopped by the progress handler";
  }
  return result;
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

THttpResult HttpGetToFile(const THttpRequest& Request, const std::string& FileName) {
  const std::unique_ptr<FILE, decltype(&fclose)> file(std::fopen(NativePath(FileName).c_str(), "wbe"), fclose);
  if (!file) {
    THttpResult result;
    result.Error = "cannot write " + FileName;
    return result;
  }
  THttpResult result = Perform(
      Request, nullptr, [&](const char* data, size_t size) { return std::fwrite(data, 1, size, file.get()) == size; });
  // On the disk when it succeeded, so that it can take another file's place.
  if (result.Ok && (std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0)) {
    result.Ok = false;
    result.Error = "cannot write " + FileName;
  }
  return result;
}

}  // namespace net
