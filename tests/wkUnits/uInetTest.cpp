/*
 * Runs the HTTP functions against local peers and checks what is sent, what text or file comes
 * back, and how proxies, time limits and threads affect the result. A string of name=value entries
 * selects the proxy, the extra headers and the target file. The fixture points the global program
 * folder at a temporary one and shortens the global time limit, then restores both. Failure shows
 * as empty text or false, so the tests also look at the peers' requests and at the files left in
 * the folder. Held pages keep a request open, so that limits, nested calls and cancelling can be
 * observed.
 */
#include "wkUnits/uInet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/vcl/Threads.h"
#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

using namespace std::chrono_literals;

// Compared character by character with the headers the peer receives, so the open bracket here and
// the two dots in the next text count as part of the values.
const char* const kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1";
const char* const kContentType = "application/x-www-form-urlencoded..";

TEST(ReadHTTPParamsTest, ReadsEntriesByName) {
  struct Case {
    std::string params;
    THTTPParams expected;
  };
  // Names match in any case, and the first of repeated entries wins: ProxyPort=1;ProxyPort=2 gives
  // 1. A port that is no number reads as 0. Only the first equals sign splits an entry, so "X-B:
  // a=b" stays whole inside CustomHeaders.
  const std::vector<Case> cases = {
      {"", {}},
      {"   ", {}},
      {"UseProxySet=1;ProxyServer=proxy.lan;ProxyPort=8080;ProxyUserName=user;ProxyPwd=secret",
       {true, "proxy.lan", 8080, "user", "secret", "", ""}},
      // The proxy entries count only with UseProxySet 1.
      {"UseProxySet=0;ProxyServer=proxy.lan;ProxyPort=8080;ProxyUserName=user;ProxyPwd=secret", {}},
      {"UseProxySet=yes;ProxyServer=proxy.lan", {}},
      {"ProxyServer=proxy.lan;ProxyPort=8080", {}},
      {"useproxyset=1;PROXYSERVER=proxy.lan;proxyport=abc", {true, "proxy.lan", 0, "", "", "", ""}},
      {"UseProxySet=1;ProxyServer=a;ProxyServer=b;ProxyPort=1;ProxyPort=2", {true, "a", 1, "", "", "", ""}},
      {"CustomHeaders=X-A: 1\r\nX-B: a=b", {false, "", 0, "", "", "X-A: 1\r\nX-B: a=b", ""}},
      {"UseProxySet=0;CustomHeaders=X-A: 1;SaveFileName=Data/x.ini", {false, "", 0, "", "", "X-A: 1", "Data/x.ini"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    const THTTPParams got = ReadHTTPParams(c.params);
    EXPECT_EQ(got.UseProxy, c.expected.UseProxy);
    EXPECT_EQ(got.ProxyServer, c.expected.ProxyServer);
    EXPECT_EQ(got.ProxyPort, c.expected.ProxyPort);
    EXPECT_EQ(got.ProxyUserName, c.expected.ProxyUserName);
    EXPECT_EQ(got.ProxyPwd, c.expected.ProxyPwd);
    EXPECT_EQ(got.CustomHeaders, c.expected.CustomHeaders);
    EXPECT_EQ(got.SaveFileName, c.expected.SaveFileName);
  }
}

// The program folder and the time limit of one test.
class InetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are globals of the process, so their values are kept here and put back in TearDown for
    // the tests that follow.
    savedAppPath_ = g_AppPath;
    savedLimit_ = g_HTTPTimeLimit;
    g_AppPath = app_.Path();
    g_HTTPTimeLimit = 5s;
  }
  void TearDown() override {
    g_AppPath = savedAppPath_;
    g_HTTPTimeLimit = savedLimit_;
  }

  // Everything in the program folder, by relative name.
  std::vector<std::string> AppFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app_.Path()))
      names.push_back(std::filesystem::relative(entry.path(), app_.Path()).string());
    // Directory iteration has no fixed order, so the names are sorted to be comparable with a
    // literal list. Folders are listed too, and a leftover temporary file would show up.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir app_;
  // The proxies a machine's environment may name, kept away.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  std::string savedAppPath_;
  std::chrono::milliseconds savedLimit_{};
};

using TFetch = std::function<std::string(const std::string&, const std::string&)>;
// The two functions that return text and take a parameter string, wrapped so that one loop can
// hold both to the same expectations. GetHTTPStrNoThread is checked apart from them, because it
// follows the proxy of the environment.
const std::vector<std::pair<std::string, TFetch>> kFetchers = {
    {"GetIDHTTPStr", [](const std::string& u, const std::string& p) { return GetIDHTTPStr(u, p); }},
    {"GetIDHTTPStrNoThread", [](const std::string& u, const std::string& p) { return GetIDHTTPStrNoThread(u, p); }},
};

TEST_F(InetTest, FetchersSendFixedTextsAndCustomHeaders) {
  for (const auto& [name, fetch] : kFetchers) {
    SCOPED_TRACE(name);
    // A new peer for each function, so the single request counted below belongs to this call.
    THttpPeer peer;
    peer.Page("/page", "中文 page");
    peer.Start();
    EXPECT_EQ(fetch(peer.Url("/page"), "CustomHeaders=X-One: 1\r\nX-Two: two"), "中文 page");
    // Asserted, not just expected, because the next line takes the first element.
    ASSERT_EQ(peer.Requests().size(), 1u);
    const THttpPeer::TRequest got = peer.Requests()[0];
    EXPECT_EQ(got.Header("User-Agent"), kUserAgent);
    EXPECT_EQ(got.Header("Content-Type"), kContentType);
    EXPECT_EQ(got.Header("X-One"), "1");
    EXPECT_EQ(got.Header("X-Two"), "two");
  }
}

TEST_F(InetTest, FetchersGiveEmptyTextOnFailure) {
  std::string closed;
  {
    // Started only to get a real port. Once this block ends the peer is gone, and the URL stands
    // for a server that no longer answers.
    THttpPeer gone;
    gone.Start();
    closed = gone.Url("/page");
  }
  THttpPeer peer;
  peer.Page("/missing", "not found", 404);
  peer.Page("/broken", "error page", 500);
  peer.Start();
  for (const auto& [name, fetch] : kFetchers) {
    // An error status, a port without a server and a text that is no URL look the same to the
    // caller. The bodies of the error pages are dropped, not returned.
    for (const std::string& url : {peer.Url("/missing"), peer.Url("/broken"), closed, std::string("not a url")}) {
      SCOPED_TRACE(name + " " + url);
      EXPECT_EQ(fetch(url, ""), "");
    }
  }
}

TEST_F(InetTest, ProxyParameters) {
  THttpPeer server, proxy;
  server.Page("/page", "direct");
  proxy.ActAsProxy("user", "secret");
  server.Start();
  proxy.Start();
  const std::string via = "ProxyServer=127.0.0.1;ProxyPort=" + std::to_string(proxy.Port());
  struct Case {
    std::string params, expected;
    // Requests that one fetch adds at each peer, which shows the route taken even when the text is
    // empty.
    size_t serverRequests, proxyRequests;
    bool credentialsSent;
  };
  // The account is sent only when both user and password are there. With one missing, the proxy
  // gets a single request without credentials and refuses it, and the fetch gives up without
  // trying the server directly. UseProxySet=1 without a ProxyServer goes direct.
  const std::vector<Case> cases = {
      {"UseProxySet=1;" + via + ";ProxyUserName=user;ProxyPwd=secret", "proxied " + server.Url("/page"), 0, 1, true},
      {"UseProxySet=1;" + via + ";ProxyUserName=user;ProxyPwd=", "", 0, 1, false},
      {"UseProxySet=1;" + via + ";ProxyPwd=secret", "", 0, 1, false},
      {"UseProxySet=0;" + via + ";ProxyUserName=user;ProxyPwd=secret", "direct", 1, 0, false},
      {via + ";ProxyUserName=user;ProxyPwd=secret", "direct", 1, 0, false},
      // The entries of a system without a proxy.
      {"UseProxySet=1", "direct", 1, 0, false},
      {"UseProxySet=1;ProxyPort=8080", "direct", 1, 0, false},
      // A port that is no number is 0, where no proxy can be.
      {"UseProxySet=1;ProxyServer=127.0.0.1;ProxyPort=abc;ProxyUserName=user;ProxyPwd=secret", "", 0, 0, false},
  };
  for (const auto& [name, fetch] : kFetchers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " " + c.params);
      // The peers live through both loops and their request lists keep growing, so each case is
      // measured against the counts before it.
      const size_t serverBefore = server.Requests().size(), proxyBefore = proxy.Requests().size();
      EXPECT_EQ(fetch(server.Url("/page"), c.params), c.expected);
      EXPECT_EQ(server.Requests().size() - serverBefore, c.serverRequests);
      // Has to stop the test on a mismatch, since back() needs at least one request.
      ASSERT_EQ(proxy.Requests().size() - proxyBefore, c.proxyRequests);
      if (c.proxyRequests) {
        EXPECT_EQ(proxy.Requests().back().Header("Proxy-Authorization"),
                  c.credentialsSent ? "Basic " + Base64("user:secret") : "");
      }
    }
  }
}

TEST_F(InetTest, TheSettingsProxyAccountGoesOnlyToTheSettingsProxy) {
  THttpPeer server, proxy;
  server.Page("/page", "direct");
  proxy.ActAsProxy("user", "secret");
  server.Start();
  proxy.Start();
  const int port = proxy.Port();
  // The account comes from a callback and is used only when host and port in the parameters both
  // match it. The port is captured by value, so the callback does not depend on this scope.
  SetHTTPProxyAccount([port] { return THTTPProxyAccount{"127.0.0.1", port, "user", "secret"}; });
  const std::string via = "UseProxySet=1;ProxyServer=127.0.0.1;ProxyPort=" + std::to_string(port);
  struct Case {
    std::string params, expected;
  };
  const std::vector<Case> cases = {
      {via, "proxied " + server.Url("/page")},
      // A proxy the parameters name otherwise is not the settings' one: it
      // gets no account and refuses.
      {"UseProxySet=1;ProxyServer=localhost;ProxyPort=" + std::to_string(port), ""},
      {via + "1", ""},
      // A user of the parameters is theirs.
      {via + ";ProxyUserName=other;ProxyPwd=secret", ""},
  };
  for (const auto& [name, fetch] : kFetchers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " " + c.params);
      EXPECT_EQ(fetch(server.Url("/page"), c.params), c.expected);
    }
  }
  // The provider is global and would otherwise stay for later tests. With it gone, the parameters
  // that worked above are refused by the proxy.
  SetHTTPProxyAccount(nullptr);
  EXPECT_EQ(GetIDHTTPStr(server.Url("/page"), via), "");
}

TEST_F(InetTest, TimeLimitGivesEmptyTextAndLeavesLaterCallsAlone) {
  g_HTTPTimeLimit = 500ms;
  THttpPeer peer;
  peer.HeldPage("/slow", "late");
  peer.Page("/page", "own page");
  peer.Start();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GetIDHTTPStr(peer.Url("/slow")), "");
  const auto took = std::chrono::steady_clock::now() - start;
  // The call has to use its whole limit, but may not wait for the page, which is still held.
  EXPECT_GE(took, 500ms);
  EXPECT_LT(took, 3s);

  // The abandoned request is still open at the peer while this one runs.
  EXPECT_EQ(GetIDHTTPStr(peer.Url("/page")), "own page");
  peer.Release();  // the first request ends now, late
  // The late answer can arrive during this call and must not be taken for its reply.
  EXPECT_EQ(GetIDHTTPStr(peer.Url("/page")), "own page");
  EXPECT_EQ(GetHTTPStrNoThread(peer.Url("/page")), "own page");
}

TEST_F(InetTest, CallFromTimerDuringAnotherCallsWait) {
  THttpPeer peer;
  peer.HeldPage("/outer", "outer page");
  peer.Page("/inner", "inner page");
  peer.Start();
  std::string inner;
  bool innerDone = false;
  // Fires inside the outer call's wait, on the same thread, so the inner call is nested in it. The
  // outer page is released only after the inner call has returned, so the inner one finishes first
  // and each has to keep its own result.
  QTimer::singleShot(20, [&] {
    ASSERT_TRUE(peer.WaitForRequests(1));  // the outer request is in flight
    inner = GetIDHTTPStr(peer.Url("/inner"));
    innerDone = true;
    peer.Release();
  });
  EXPECT_EQ(GetIDHTTPStr(peer.Url("/outer")), "outer page");
  EXPECT_TRUE(innerDone);
  EXPECT_EQ(inner, "inner page");
}

// Each waiting call on the GUI thread, through its own path: a timer ticks
// while it waits, and it ends with the reply, at a failure, or at its limit
// when the peer never answers.
TEST_F(InetTest, WaitingCallsRunTimersAndEndWithTheReplyOrAtTheirLimit) {
  g_HTTPTimeLimit = 500ms;
  using TCall = std::function<std::string(const std::string& url)>;
  const std::vector<std::pair<std::string, TCall>> calls = {
      {"GetIDHTTPStr", [](const std::string& url) { return GetIDHTTPStr(url); }},
      {"GetHTTPStrNoThread", [](const std::string& url) { return GetHTTPStrNoThread(url); }},
      {"GetIDHTTPFile",
       [this](const std::string& url) {
         // The old content is written first, so "failed: old" proves both the false result and an
         // untouched file, while "late page" proves the replacement.
         WriteBytes(app_ / "got.txt", "old");
         const bool ok = GetIDHTTPFile(url, "SaveFileName=got.txt");
         return (ok ? "" : "failed: ") + ReadBytes(app_ / "got.txt");
       }},
  };
  struct TCase {
    std::string path;
    bool answers;  // the held page is released at the timer's third tick
    // Indexed by the position in calls, so the two lists have to keep the same order.
    std::string expected[3];  // by call
  };
  const std::vector<TCase> cases = {
      {"/held", true, {"late page", "late page", "late page"}},
      {"/broken", true, {"", "", "failed: old"}},
      {"/held", false, {"", "", "failed: old"}},
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(calls[i].first + " " + c.path + (c.answers ? "" : " unanswered"));
      THttpPeer peer;
      peer.HeldPage("/held", "late page");
      peer.Page("/broken", "error page", 500);
      peer.Start();
      int ticks = 0;
      QTimer timer;
      timer.setInterval(20);
      QObject::connect(&timer, &QTimer::timeout, [&] {
        // The third tick comes after about 60 ms, well inside the limit of 500 ms, so an answered
        // call ends by its reply.
        if (++ticks == 3 && c.answers) peer.Release();
      });
      timer.start();
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(calls[i].second(peer.Url(c.path)), c.expected[i]);
      const auto took = std::chrono::steady_clock::now() - start;
      timer.stop();
      EXPECT_LT(took, g_HTTPTimeLimit + 1s);
      if (c.path == "/held") {
        // A wait of 500 ms has room for 25 ticks of 20 ms; asking for 10 leaves slack for a busy
        // machine. The count shows that the event loop kept running during the wait.
        EXPECT_GE(ticks, c.answers ? 3 : 10);
        if (!c.answers) EXPECT_GE(took, g_HTTPTimeLimit);
      }
      // An unanswered request is still held here; releasing it lets it end before the peer goes.
      peer.Release();
    }
  }
  // An abandoned download's temporary file goes when its request ends.
  EXPECT_TRUE(ProcessEventsUntil([&] { return AppFiles() == std::vector<std::string>{"got.txt"}; }, 20000));
}

TEST_F(InetTest, CallsFromWorkerThreads) {
  THttpPeer peer;
  peer.Page("/a", "page a");
  peer.Page("/b", "page b");
  peer.Start();
  std::string a, b;
  // Both calls run at the same time on plain threads instead of the GUI thread. Their results are
  // read only after the joins, so the strings need no lock.
  std::thread first([&] { a = GetIDHTTPStr(peer.Url("/a")); });
  std::thread second([&] { b = GetHTTPStrNoThread(peer.Url("/b")); });
  first.join();
  second.join();
  EXPECT_EQ(a, "page a");
  EXPECT_EQ(b, "page b");
}

TEST_F(InetTest, GetHTTPStrNoThreadTakesTheSystemProxy) {
  THttpPeer server, proxy;
  server.Page("/page", "direct");
  server.Page("/empty", "");
  proxy.ActAsProxy();
  server.Start();
  proxy.Start();
  EXPECT_EQ(GetHTTPStrNoThread(server.Url("/page")), "direct");
  // An empty page and a failure give the same text, so a caller cannot tell them apart.
  EXPECT_EQ(GetHTTPStrNoThread(server.Url("/empty")), "");

  // Set after the direct calls above, so the same URL can be seen to change its route.
  const ScopedEnv httpProxy("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str());
  const ScopedEnv noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
  EXPECT_EQ(GetHTTPStrNoThread(server.Url("/page")), "proxied " + server.Url("/page"));
  // The parameter string alone decides for the others.
  EXPECT_EQ(GetIDHTTPStr(server.Url("/page")), "direct");
  EXPECT_EQ(GetIDHTTPStrNoThread(server.Url("/page")), "direct");
}

TEST_F(InetTest, GetIDHTTPFileReplacesFileOnSuccess) {
  THttpPeer peer;
  peer.Page("/file", "new content");
  peer.Start();
  // The target folder has to exist beforehand; a download into a missing one fails.
  ASSERT_TRUE(ForceDirectories(app_ / "Data"));
  struct Case {
    std::string saveFileName, file;
  };
  // Names may use backslashes and another letter case: Data\INFO.ini finds the existing
  // Data/info.ini. An absolute path is accepted when it ends up inside the program folder, so
  // Data/../top.ini becomes top.ini there.
  const std::vector<Case> cases = {
      {"Data/info.ini", app_ / "Data/info.ini"},
      {"Data\\INFO.ini", app_ / "Data/info.ini"},  // as written on the original platform
      {app_ / "Data/../top.ini", app_ / "top.ini"},
      {"new.ini", app_ / "new.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saveFileName);
    // Put back before each case, so that the second one also has old content to replace.
    WriteBytes(app_ / "Data/info.ini", "old");
    EXPECT_TRUE(GetIDHTTPFile(peer.Url("/file"), "UseProxySet=0;SaveFileName=" + c.saveFileName));
    EXPECT_EQ(ReadBytes(c.file), "new content");
  }
  // The full list shows that no INFO.ini was created beside info.ini and that no temporary file
  // stayed behind.
  EXPECT_EQ(AppFiles(), (std::vector<std::string>{"Data", "Data/info.ini", "new.ini", "top.ini"}));
}

TEST_F(InetTest, GetIDHTTPFileFailureKeepsTheOldFile) {
  THttpPeer peer;
  peer.Page("/broken", "error page", 500);
  // The connection ends before the body is whole.
  peer.Server().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    // Announces 100000 bytes, writes 5000 and then returns false, which makes the server end the
    // response early.
    res.set_content_provider(100000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write(std::string(5000, 'p').data(), 5000);
      return false;
    });
  });
  peer.Start();
  WriteBytes(app_ / "info.ini", "old");
  EXPECT_FALSE(GetIDHTTPFile(peer.Url("/broken"), "SaveFileName=info.ini"));
  EXPECT_FALSE(GetIDHTTPFile(peer.Url("/cut"), "SaveFileName=info.ini"));
  EXPECT_FALSE(GetIDHTTPFile(peer.Url("/file"), ""));  // no SaveFileName
  EXPECT_FALSE(GetIDHTTPFile(peer.Url("/file"), "SaveFileName=missing/info.ini"));
  EXPECT_EQ(ReadBytes(app_ / "info.ini"), "old");
  // The 5000 bytes that did arrive leave no partial or temporary file.
  EXPECT_EQ(AppFiles(), std::vector<std::string>{"info.ini"});
  // Only /broken and /cut were requested: without a usable target the call fails before anything
  // is sent.
  EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST_F(InetTest, GetIDHTTPFileAfterTimeLimitKeepsTheOldFile) {
  g_HTTPTimeLimit = 300ms;
  THttpPeer peer;
  peer.HeldPage("/slow", "late content");
  peer.Start();
  WriteBytes(app_ / "info.ini", "old");
  // The caller gets its answer at the limit while the request is still held, so the worker
  // outlives this call and could still reach the file.
  EXPECT_FALSE(GetIDHTTPFile(peer.Url("/slow"), "SaveFileName=info.ini"));
  ASSERT_TRUE(peer.WaitForRequests(1, 20000));  // on a busy machine it may come after the limit
  peer.Release();
  // The late worker receives the whole body, and throws it away.
  EXPECT_TRUE(ProcessEventsUntil([&] { return AppFiles() == std::vector<std::string>{"info.ini"}; }, 20000));
  EXPECT_EQ(ReadBytes(app_ / "info.ini"), "old");
}

TEST_F(InetTest, GetIDHTTPFileStaysInTheProgramFolder) {
  THttpPeer peer;
  peer.Page("/file", "new content");
  peer.Start();
  TempDir outside;
  WriteBytes(outside / "victim.ini", "outside");
  // Three kinds of link that lead out of the folder: to a folder, to an existing file and to a
  // file that does not exist.
  ASSERT_EQ(::symlink(outside.Path().c_str(), (app_ / "out").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "victim.ini").c_str(), (app_ / "link.ini").c_str()), 0);
  // Nothing exists at the target, yet writing through the link would create gone.ini outside, so
  // looking only at existing files would not be enough.
  ASSERT_EQ(::symlink((outside / "gone.ini").c_str(), (app_ / "dangling.ini").c_str()), 0);
  const std::string leaf = std::filesystem::path(outside.Path()).parent_path().filename().string();
  // Absolute and relative ways out, with both kinds of slash, then the links. The last name ends
  // in a slash and so has no file part.
  for (const std::string& name : {outside / "victim.ini", "../" + leaf + "/victim.ini", "..\\" + leaf + "\\victim.ini",
                                  std::string("out/victim.ini"), std::string("out/new.ini"), std::string("link.ini"),
                                  std::string("dangling.ini"), std::string("../x.ini"), std::string("Data/")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(GetIDHTTPFile(peer.Url("/file"), "SaveFileName=" + name));
  }
  // Each name is refused before a request is made, not after the download.
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_EQ(ReadBytes(outside / "victim.ini"), "outside");
  EXPECT_FALSE(FileExists(outside / "new.ini"));
  EXPECT_FALSE(FileExists(outside / "gone.ini"));
}

TEST_F(InetTest, GetIDHTTPFileThroughALinkInsideTheFolder) {
  THttpPeer peer;
  peer.Page("/file", "new content");
  peer.Start();
  ASSERT_TRUE(ForceDirectories(app_ / "Data"));
  WriteBytes(app_ / "Data/real.ini", "old");
  // A relative link target is resolved from the link's own folder, so this one stays inside the
  // program folder.
  ASSERT_EQ(::symlink("Data/real.ini", (app_ / "alias.ini").c_str()), 0);
  EXPECT_TRUE(GetIDHTTPFile(peer.Url("/file"), "SaveFileName=alias.ini"));
  EXPECT_EQ(ReadBytes(app_ / "Data/real.ini"), "new content");
  // Moving the new file over the link's own name would have turned alias.ini into a plain file;
  // the content has to go to the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(app_ / "alias.ini"));
}

TEST_F(InetTest, StartHTTPGetHandsTheBodyOrEmptyTextToTheReceiversThread) {
  std::string closed;
  {
    THttpPeer gone;
    gone.Start();
    closed = gone.Url("/page");
  }
  THttpPeer peer;
  peer.Page("/page", "中文 page");
  peer.Page("/missing", "not found", 404);
  peer.Start();
  const std::pair<std::string, std::string> cases[] = {
      {peer.Url("/page"), "中文 page"}, {peer.Url("/missing"), ""}, {closed, ""}};
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    QObject receiver;
    std::atomic<bool> done{false};
    bool arrived = false, onItsThread = false;
    // A start value that no page returns, so an empty body handed over differs from no call at
    // all.
    std::string body = "unset";
    net::THttpRequest request;
    request.Url = url;
    // Declared after everything the callback and the worker use, so it is destroyed first: the
    // jthread destructor asks for a stop and joins while receiver, body and done still exist.
    const std::jthread worker = StartHTTPGet(
        request, &receiver,
        [&](const std::string& Body) {
          arrived = true;
          onItsThread = QThread::currentThread() == receiver.thread();
          body = Body;
        },
        &done);
    // The body is handed over on this thread, the receiver's own, so events have to run here or it
    // would never arrive.
    ASSERT_TRUE(vcl::WaitUntil([&] { return arrived; }, 10s));
    EXPECT_TRUE(onItsThread);
    EXPECT_EQ(body, expected);
    // Waited for separately, since the flag is set by the worker and the body is delivered by this
    // thread's event loop.
    EXPECT_TRUE(vcl::WaitUntil([&] { return done.load(); }, 5s));
  }
}

TEST_F(InetTest, AStoppedGetOrOneWhoseReceiverWentHandsNothing) {
  THttpPeer peer;
  peer.HeldPage("/slow", "late");  // held for 10 s
  peer.Page("/page", "page");
  peer.Start();
  bool arrived = false;
  const auto arrive = [&](const std::string&) { arrived = true; };
  net::THttpRequest request;

  // Asked to stop, the request is cancelled: the thread ends well before the
  // page would come, and posts nothing.
  QObject receiver;
  std::atomic<bool> done{false};
  request.Url = peer.Url("/slow");
  std::jthread worker = StartHTTPGet(request, &receiver, arrive, &done);
  // The stop has to hit a request in flight, not one that has yet to reach the peer.
  ASSERT_TRUE(peer.WaitForRequests(1));
  const auto start = std::chrono::steady_clock::now();
  worker.request_stop();
  EXPECT_TRUE(vcl::WaitUntil([&] { return done.load(); }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  QCoreApplication::processEvents();  // whatever it posted before Done is queued by now
  EXPECT_FALSE(arrived);

  // An answer queued for a receiver that has gone is dropped.
  auto* going = new QObject;
  request.Url = peer.Url("/page");
  // Assigning to a jthread first stops and joins the one it held, so the cancelled worker has
  // ended before the new one takes its place.
  worker = StartHTTPGet(request, going, arrive);
  // After the join the answer is already queued, but this thread has run no events since, so it is
  // not yet delivered. Deleting the receiver now makes Qt discard it.
  worker.join();
  delete going;
  QCoreApplication::processEvents();
  EXPECT_FALSE(arrived);
  // Both requests did reach the peer, so the silence does not come from a request that was never
  // sent.
  EXPECT_EQ(peer.Requests().size(), 2u);
}

}  // namespace
