#include "wkUnits/uInet.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkStrings.h"

std::chrono::milliseconds g_HTTPTimeLimit{16000};

namespace {

const char* const kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1";
const char* const kContentType = "application/x-www-form-urlencoded..";

// A request whose caller stopped waiting still gets this long for its answer
// (which is then dropped) before it is given up.
constexpr std::chrono::milliseconds kAbandonedGrace{15000};

// One call's state, shared by the waiting call and the request worker;
// whichever finishes last frees it.
struct TRequestRecord {
  std::mutex Lock;
  int Status = 1;  // 1 running, 100 done, -2 failed
  std::string Text;
  bool Abandoned = false;  // the caller stopped waiting: the request's outcome is dropped
  std::optional<std::pair<int64_t, int64_t>> Progress;  // the latest notice not yet delivered
  vcl::TDoneSignal Changed;  // set by a notice or the end; the waiter takes a new one before each wait

  // Notes the request's outcome unless the caller stopped waiting; false then.
  bool Finish(bool ok, std::string text) {
    const std::lock_guard lock(Lock);
    if (Abandoned) return false;
    Text = std::move(text);
    Status = ok ? 100 : -2;
    Changed.Set();
    return true;
  }
};
using TRecordPtr = std::shared_ptr<TRequestRecord>;

std::mutex g_ProxyAccountLock;
std::function<THTTPProxyAccount()> g_ProxyAccount;

THTTPProxyAccount ProxyAccount() {
  std::function<THTTPProxyAccount()> reader;
  {
    const std::lock_guard lock(g_ProxyAccountLock);
    reader = g_ProxyAccount;
  }
  return reader ? reader() : THTTPProxyAccount{};
}

net::THttpRequest RequestFor(const std::string& aUrl, const THTTPParams& params) {
  net::THttpRequest request;
  request.Url = aUrl;
  request.UserAgent = kUserAgent;
  request.ContentType = kContentType;
  request.CustomHeaders = params.CustomHeaders;
  // Proxy entries without a server (no proxy on the system) fetch directly.
  if (params.UseProxy && !params.ProxyServer.empty()) {
    request.Proxy = net::THttpProxy{params.ProxyServer, params.ProxyPort, params.ProxyUserName, params.ProxyPwd};
    // Only the settings' own proxy gets the settings' account.
    if (params.ProxyUserName.empty()) {
      const THTTPProxyAccount account = ProxyAccount();
      if (!account.UserName.empty() && SameText(account.Server, params.ProxyServer) && account.Port == params.ProxyPort)
        request.Proxy = net::THttpProxy{params.ProxyServer, params.ProxyPort, account.UserName, account.Password};
    }
  }
  return request;
}

void LimitRequest(net::THttpRequest& request, std::chrono::milliseconds limit) {
  request.TimeoutMs = static_cast<int>((limit + kAbandonedGrace).count());
  request.ConnectTimeoutMs = request.TimeoutMs;
}

// StartHTTPGet's request; nothing escapes its thread.
net::THttpResult RequestSafely(const std::function<net::THttpResult()>& request) {
  try {
    return request();
  } catch (...) {
    return {};
  }
}

// Stops waiting for the record; the status it had then: 1 when the request
// still runs (its outcome is now dropped), else its outcome.
int Abandon(TRequestRecord& record) {
  const std::lock_guard lock(record.Lock);
  record.Abandoned = true;
  return record.Status;
}

// Waits while the record runs, at most limit, handing its progress notices to
// onProgress; then abandons it and returns its status. On the GUI thread the
// event loop runs meanwhile, the user's input included.
int Await(TRequestRecord& record, std::chrono::milliseconds limit, const THTTPProgress& onProgress) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  try {
    for (;;) {
      std::optional<std::pair<int64_t, int64_t>> notice;
      int status;
      vcl::TDoneSignal changed;
      {
        const std::lock_guard lock(record.Lock);
        notice.swap(record.Progress);  // the last one is noted before the status changes
        status = record.Status;
        record.Changed = changed;
      }
      if (notice && onProgress) onProgress(notice->first, notice->second);
      const auto left = deadline - std::chrono::steady_clock::now();
      if (status != 1 || left <= std::chrono::steady_clock::duration::zero()) break;
      vcl::WaitFor(changed, std::chrono::ceil<std::chrono::milliseconds>(left));
    }
  } catch (...) {
    Abandon(record);
    throw;
  }
  return Abandon(record);
}

// The body of request fetched on the request worker, or nothing.
std::optional<std::string> Fetch(net::THttpRequest request, std::chrono::milliseconds limit) {
  LimitRequest(request, limit);
  const TRecordPtr record = std::make_shared<TRequestRecord>();
  net::StartHttpRequest(std::move(request), std::nullopt,
                        [record](net::THttpResult result) { record->Finish(result.Ok, std::move(result.Body)); });
  if (Await(*record, limit, {}) != 100) return std::nullopt;
  const std::lock_guard lock(record->Lock);
  return std::move(record->Text);
}

}  // namespace

void SetHTTPProxyAccount(std::function<THTTPProxyAccount()> Reader) {
  const std::lock_guard lock(g_ProxyAccountLock);
  g_ProxyAccount = std::move(Reader);
}

THTTPParams ReadHTTPParams(const std::string& aParams) {
  THTTPParams params;
  if (Trim(aParams).empty()) return params;
  TStringList list;
  StrToStrings(aParams, &list, ";");
  params.UseProxy = list.Values("UseProxySet") == "1";
  if (params.UseProxy) {
    params.ProxyServer = list.Values("ProxyServer");
    params.ProxyPort = StrToIntDef(list.Values("ProxyPort"), 0);
    params.ProxyUserName = list.Values("ProxyUserName");
    params.ProxyPwd = list.Values("ProxyPwd");
  }
  params.CustomHeaders = list.Values("CustomHeaders");
  params.SaveFileName = list.Values("SaveFileName");
  return params;
}

net::THttpRequest IDHTTPRequest(const std::string& aUrl, const std::string& aParams) {
  net::THttpRequest request = RequestFor(aUrl, ReadHTTPParams(aParams));
  request.TimeoutMs = static_cast<int>(g_HTTPTimeLimit.count());
  request.ConnectTimeoutMs = request.TimeoutMs;
  return request;
}

std::jthread StartHTTPGet(net::THttpRequest Request, QObject* Receiver,
                          std::function<void(const std::string& Body)> Arrived, std::atomic<bool>* Done) {
  return std::jthread(
      [request = std::move(Request), Receiver, arrived = std::move(Arrived), Done](std::stop_token Stop) mutable {
        std::atomic<bool> cancel{false};
        const std::stop_callback onStop(Stop, [&cancel] { cancel = true; });
        request.Cancel = &cancel;
        net::THttpResult result = RequestSafely([&] { return net::HttpGet(request); });
        if (!Stop.stop_requested())
          QMetaObject::invokeMethod(
              Receiver,
              [arrived = std::move(arrived), body = result.Ok ? std::move(result.Body) : std::string()] {
                arrived(body);
              },
              Qt::QueuedConnection);
        if (Done) *Done = true;
      });
}

std::string GetIDHTTPStr(const std::string& aUrl, const std::string& aParams) {
  try {
    return Fetch(RequestFor(aUrl, ReadHTTPParams(aParams)), g_HTTPTimeLimit).value_or("");
  } catch (...) {
    return "";
  }
}

bool GetIDHTTPFile(const std::string& aUrl, const std::string& aParams) {
  try {
    const THTTPParams params = ReadHTTPParams(aParams);
    // The name may come from a downloaded plug-in: it stays in the program's tree.
    const std::string target = ConfinedFileName(g_AppPath, params.SaveFileName);
    return !target.empty() && DownloadToFile(RequestFor(aUrl, params), target, g_HTTPTimeLimit);
  } catch (...) {
    return false;
  }
}

std::string GetIDHTTPStrNoThread(const std::string& aUrl, const std::string& aParams) {
  try {
    net::THttpResult result = net::HttpGet(RequestFor(aUrl, ReadHTTPParams(aParams)));
    return result.Ok ? std::move(result.Body) : "";
  } catch (...) {
    return "";
  }
}

std::string GetHTTPStrNoThread(const std::string& aUrl) {
  try {
    net::THttpRequest request;
    request.Url = aUrl;
    request.UserAgent = kUserAgent;
    request.UseSystemProxy = true;
    return Fetch(std::move(request), g_HTTPTimeLimit).value_or("");
  } catch (...) {
    return "";
  }
}

bool DownloadToFile(net::THttpRequest Request, const std::string& FileName, std::chrono::milliseconds Limit,
                    const THTTPProgress& OnProgress) {
  std::string temp;
  try {
    temp = CreateTemporaryFile(FileName);
  } catch (const Exception&) {
    return false;
  }
  LimitRequest(Request, Limit);
  const TRecordPtr record = std::make_shared<TRequestRecord>();
  Request.OnProgress = [record](int64_t received, int64_t total) {
    const std::lock_guard lock(record->Lock);
    record->Progress.emplace(received, total);
    record->Changed.Set();
  };
  // The temporary file belongs to the request until it has ended, then to the
  // waiting call; a request that ends after its caller gave up removes it.
  try {
    net::StartHttpGetToFile(std::move(Request), temp, [record, temp](net::THttpResult result) {
      if (!record->Finish(result.Ok, "")) DeleteFile(temp);
    });
  } catch (...) {
    DeleteFile(temp);
    throw;
  }
  int status;
  try {
    status = Await(*record, Limit, OnProgress);
  } catch (...) {
    if (Abandon(*record) != 1) DeleteFile(temp);
    throw;
  }
  if (status == 1) return false;
  if (status == 100 && RenameFile(temp, FileName)) return true;
  DeleteFile(temp);
  return false;
}
