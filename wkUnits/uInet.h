#pragma once
// The program's HTTP GETs, blocking but for StartHTTPGet's. Their parameter string holds Name=Value
// entries joined by ";": UseProxySet ("1" goes through the proxy of
// ProxyServer, ProxyPort, ProxyUserName and ProxyPwd), CustomHeaders (extra
// header lines separated by CR LF) and SaveFileName (GetIDHTTPFile's file).
// None of them raises: every failure gives '' or false.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/net/Http.h"

class QObject;

// How long GetIDHTTPStr, GetIDHTTPFile and GetHTTPStrNoThread wait for their
// request: until more than 15 whole seconds have passed, so 16 s. Set it
// before fetches start.
extern std::chrono::milliseconds g_HTTPTimeLimit;

// The body of a GET of aUrl made on the request worker (net::StartHttpRequest)
// while the caller waits (on the GUI thread the event loop runs meanwhile);
// '' on any failure and once the time limit has passed.
std::string GetIDHTTPStr(const std::string& aUrl, const std::string& aParams = "");
// The same GET with the body saved as SaveFileName, a file in the program's
// folder tree (a relative name is taken from there); true when the whole body
// arrived in time, and only then is the file replaced.
bool GetIDHTTPFile(const std::string& aUrl, const std::string& aParams = "");
// The GET of GetIDHTTPStr on the calling thread, with no time limit of its
// own (the connection still gives up when it stalls).
std::string GetIDHTTPStrNoThread(const std::string& aUrl, const std::string& aParams = "");
// A GET through the system's proxy settings (the environment's http_proxy,
// https_proxy and no_proxy), waited for as GetIDHTTPStr; '' on failure, for an
// empty body and once the time limit has passed.
std::string GetHTTPStrNoThread(const std::string& aUrl);

// The request GetIDHTTPStr makes of aUrl and aParams, limited as a whole to
// g_HTTPTimeLimit, for a caller that runs it on a worker thread of its own.
net::THttpRequest IDHTTPRequest(const std::string& aUrl, const std::string& aParams = "");

// Starts Request's GET on a thread of its own, which hands the body ('' on
// any failure) to Arrived, queued to Receiver's thread. Receiver outlives the
// thread (it keeps it); an answer still queued when it goes is dropped
// unread. Asking the thread to stop cancels the request and drops its
// answer; the thread is stopped and joined as it is destroyed. Done, when
// given, turns true once the thread has nothing left to do.
std::jthread StartHTTPGet(net::THttpRequest Request, QObject* Receiver,
                          std::function<void(const std::string& Body)> Arrived, std::atomic<bool>* Done = nullptr);

// The proxy account of the program's settings, read by the host when a
// fetch is made. A fetch through the proxy Server:Port whose parameter
// string names no proxy user signs in with it, so the parameter strings
// handed to scripts never carry it. nullptr: no account.
struct THTTPProxyAccount {
  std::string Server;
  int Port = 0;
  std::string UserName, Password;
};
void SetHTTPProxyAccount(std::function<THTTPProxyAccount()> Reader);

// The parameter string read: names without regard to case, the first entry
// of a name counting. The proxy entries are read only when UseProxySet is
// "1"; a port that is no number is 0.
struct THTTPParams {
  bool UseProxy = false;
  std::string ProxyServer;
  int ProxyPort = 0;
  std::string ProxyUserName, ProxyPwd;
  std::string CustomHeaders;
  std::string SaveFileName;
};
THTTPParams ReadHTTPParams(const std::string& aParams);

// Downloads Request's address on the request worker into a temporary file beside
// FileName, which replaces FileName only when the whole body arrived within
// Limit; waits as GetIDHTTPStr does. OnProgress, when set, runs on the waiting
// thread with the bytes so far and the expected total; an exception it raises
// gives the download up and passes to the caller.
using THTTPProgress = std::function<void(int64_t Received, int64_t Total)>;
bool DownloadToFile(net::THttpRequest Request, const std::string& FileName, std::chrono::milliseconds Limit,
                    const THTTPProgress& OnProgress = {});
