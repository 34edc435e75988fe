/*
 * Drives HttpGet, HttpPost and StartHttpGetToFile against HTTP servers that each test sets up for
 * itself. A test registers its pages on a THttpPeer, starts it, builds a request with RequestFor,
 * makes the call, and then checks both ends: the THttpResult the caller got and the requests the
 * peer recorded. Pages are registered before Start, and a peer's recorded requests pile up over
 * its life, so tests that reuse a peer count from the earlier calls. Outside the redirect and
 * progress tests, a peer that recorded nothing is the proof that a call failed before it reached
 * the network.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"

namespace {

using net::HttpGet;
using net::HttpPost;
using net::THttpProxy;
using net::THttpRequest;

THttpRequest RequestFor(const std::string& url) {
  THttpRequest request;
  request.Url = url;
  return request;
}

// StartHttpGetToFile's result, waited for.
net::THttpResult HttpGetToFile(const THttpRequest& request, const std::string& fileName) {
  // The promise is shared with the callback because this function can give up after its wait while
  // the transfer is still running; a callback that comes later then still finds a live promise to
  // fill.
  auto done = std::make_shared<std::promise<net::THttpResult>>();
  std::future<net::THttpResult> result = done->get_future();
  net::StartHttpGetToFile(request, fileName, [done](net::THttpResult r) { done->set_value(std::move(r)); });
  // The wait is bounded so that a callback that never comes shows up as one failed test with an
  // empty result, not as a hanging test run.
  if (result.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return result.get();
  ADD_FAILURE() << "no result";
  return {};
}

TEST(HttpTest, GetSendsTheGivenHeaders) {
  THttpPeer peer;
  peer.Page("/page", "hello");
  peer.Start();
  THttpRequest request = RequestFor(peer.Url("/page"));
  // The unclosed bracket here and the trailing dots in the type are deliberate oddities: both
  // values must reach the server exactly as given, without being parsed or tidied.
  request.UserAgent = "Agent/1 (test";
  request.ContentType = "text/x-test..";
  // The block has an empty line in its middle. Copied raw into the request it would end the
  // headers there and turn X-Three into body text, so the check on X-Three shows that empty lines
  // are left out and reading goes on after them.
  request.CustomHeaders = "X-One: 1\r\nX-Two: two words\r\n\r\nX-Three: 3";

  const net::THttpResult result = HttpGet(request);

  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Status, 200);
  EXPECT_EQ(result.Body, "hello");
  // A fatal check, because the next line indexes the first request; going on with an empty list
  // would read out of range.
  ASSERT_EQ(peer.Requests().size(), 1u);
  const THttpPeer::TRequest got = peer.Requests()[0];
  EXPECT_EQ(got.Method, "GET");
  EXPECT_EQ(got.Target, "/page");
  EXPECT_EQ(got.Header("User-Agent"), "Agent/1 (test");
  EXPECT_EQ(got.Header("Content-Type"), "text/x-test..");
  EXPECT_EQ(got.Header("X-One"), "1");
  EXPECT_EQ(got.Header("X-Two"), "two words");
  EXPECT_EQ(got.Header("X-Three"), "3");
}

TEST(HttpTest, NoUserAgentOrContentTypeUnlessGiven) {
  THttpPeer peer;
  peer.Page("/page", "hello");
  peer.Start();
  EXPECT_TRUE(HttpGet(RequestFor(peer.Url("/page"))).Ok);
  ASSERT_EQ(peer.Requests().size(), 1u);
  // Counting the header tells an absent one from one sent with an empty value, so a default value
  // filled in by the HTTP library would be caught here.
  EXPECT_FALSE(peer.Requests()[0].Headers.count("User-Agent"));
  EXPECT_FALSE(peer.Requests()[0].Headers.count("Content-Type"));
}

TEST(HttpTest, ErrorStatusesFail) {
  THttpPeer peer;
  peer.Page("/missing", "not here", 404);
  peer.Page("/broken", "server error", 500);
  peer.Start();
  for (const auto& [path, status] : std::vector<std::pair<std::string, int>>{{"/missing", 404}, {"/broken", 500}}) {
    SCOPED_TRACE(path);
    const net::THttpResult result = HttpGet(RequestFor(peer.Url(path)));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Status, status);
    // The server does send a text with both errors. It must not come back as the body, or a caller
    // that looks only at Body would take an error page for content.
    EXPECT_EQ(result.Body, "");
    EXPECT_NE(result.Error, "");
  }
}

TEST(HttpTest, UnreachableOrForeignAddressesFail) {
  std::string closedPort;
  {
    // The peer is started only to obtain a URL with a real port. When its scope ends the port is
    // given up, so the URL names a place where nothing is expected to listen.
    THttpPeer gone;
    gone.Start();
    closedPort = gone.Url("/page");
  }
  TempDir dir;
  WriteBytes(dir / "local.txt", "local file");
  for (const std::string& url : {closedPort, "file://" + dir.Path() + "local.txt", std::string("ftp://127.0.0.1/"),
                                 std::string("")}) {
    SCOPED_TRACE(url);
    const net::THttpResult result = HttpGet(RequestFor(url));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Body, "");
  }
}

TEST(HttpTest, RedirectsAreFollowedOnlyToWebAddresses) {
  THttpPeer peer;
  peer.Page("/page", "arrived");
  peer.Server().Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page"); });
  // The first address is an ordinary web one and only the redirect leads to a local file, so a
  // check of the request's own URL would not catch it; the scheme has to be checked again at each
  // redirect.
  peer.Server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file:///etc/hostname");
  });
  peer.Start();
  const net::THttpResult followed = HttpGet(RequestFor(peer.Url("/old")));
  EXPECT_TRUE(followed.Ok) << followed.Error;
  EXPECT_EQ(followed.Body, "arrived");
  const net::THttpResult refused = HttpGet(RequestFor(peer.Url("/to-file")));
  EXPECT_FALSE(refused.Ok);
  EXPECT_EQ(refused.Body, "");
}

TEST(HttpTest, ARequestWithCredentialsFollowsNoRedirectToAnotherHost) {
  // The login's peer, and another host (the same server under another name).
  THttpPeer other;
  // Counted in the server's handlers while the test runs its own calls, hence atomic.
  std::atomic<int> reached{0};
  // The target answers both POST and GET, because a client may change the method when it follows a
  // redirect; either way the visit is counted.
  other.Server().Post("/steal", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content("got it", "text/plain");
  });
  other.Server().Get("/steal", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content("got it", "text/plain");
  });
  other.Start();
  std::string elsewhere = other.Url("/steal");
  elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
  THttpPeer peer;
  peer.Server().Post("/login.action", [&](const httplib::Request&, httplib::Response& res) {
    // Status 307 tells the client to repeat the same method with the same body, so following it
    // would hand the posted password to the other host.
    res.status = 307;
    res.set_header("Location", elsewhere);
  });
  peer.Server().Get("/headers", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", elsewhere);
  });
  peer.Server().Post("/same", [](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", "/here");
  });
  peer.Server().Post("/here", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "text/plain");
  });
  peer.Start();
  // The redirect counts as leaving the host only if this peer goes by the numeric address while
  // the target says localhost.
  ASSERT_NE(peer.Url("/").find("127.0.0.1"), std::string::npos);

  const net::THttpResult login = HttpPost(RequestFor(peer.Url("/login.action")), "nickName=me&Password=secret");
  EXPECT_FALSE(login.Ok);
  EXPECT_NE(login.Error.find("redirect"), std::string::npos) << login.Error;
  // The error text may name the redirect but must not quote the posted body.
  EXPECT_EQ(login.Error.find("secret"), std::string::npos);
  THttpRequest withHeaders = RequestFor(peer.Url("/headers"));
  // A GET has no body, yet a custom header such as a cookie is enough to keep the request on its
  // host.
  withHeaders.CustomHeaders = "Cookie: session=1";
  EXPECT_FALSE(HttpGet(withHeaders).Ok);
  EXPECT_EQ(reached.load(), 0) << "the other host received the credentials";
  // Within the same host the redirect is followed, the body with it.
  const net::THttpResult same = HttpPost(RequestFor(peer.Url("/same")), "nickName=me");
  EXPECT_TRUE(same.Ok) << same.Error;
  EXPECT_EQ(same.Body, "nickName=me");
  // A plain request still goes anywhere it is sent.
  EXPECT_EQ(HttpGet(RequestFor(elsewhere)).Body, "got it");
  // The one visit is the plain GET just above; neither of the two refused requests has added to
  // it.
  EXPECT_EQ(reached.load(), 1);
}

TEST(HttpTest, TimeLimitEndsASlowRequest) {
  THttpPeer peer;
  peer.HeldPage("/slow", "late");
  peer.Start();
  THttpRequest request = RequestFor(peer.Url("/slow"));
  request.TimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  const net::THttpResult result = HttpGet(request);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Body, "");
  // The bound is ten times the limit of 300 ms, which leaves room for a busy machine and still
  // shows that the limit ended the call.
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(HttpTest, CancelStopsARequestWhileNothingArrives) {
  THttpPeer peer;
  peer.HeldPage("/slow", "late");
  peer.Page("/page", "hello");
  peer.Start();
  std::atomic<bool> cancel{false};
  THttpRequest request = RequestFor(peer.Url("/slow"));
  // The request keeps only the address of the flag, so the flag has to outlive the call.
  request.Cancel = &cancel;
  std::thread canceller([&] {
    // The flag is raised only once the peer has the request. The client is then waiting for an
    // answer, which is the state under test; raised earlier, it might stop the call before it
    // connects.
    peer.WaitForRequests(1);
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const net::THttpResult result = HttpGet(request);
  const auto took = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Body, "");
  EXPECT_LT(took, std::chrono::seconds(3));

  // An unraised flag changes nothing.
  std::atomic<bool> idle{false};
  THttpRequest page = RequestFor(peer.Url("/page"));
  page.Cancel = &idle;
  EXPECT_EQ(HttpGet(page).Body, "hello");
  // A flag that is already up when the call starts must stop it too, even for a page that would
  // answer at once.
  cancel = true;
  page.Cancel = &cancel;
  EXPECT_FALSE(HttpGet(page).Ok);
}

TEST(HttpTest, PostSendsTheBodyAndItsTypeByteForByte) {
  std::string everyByte;
  // All 256 byte values, among them zero, CR and LF. A body handled as a C string would end at its
  // very first byte, and any line end conversion would change its length.
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  struct Case {
    std::string name, body, contentType;
  };
  const std::vector<Case> cases = {
      {"GBK form", "nickName=张三&Password=a%26b%3D", "application/x-www-form-urlencoded"},
      {"binary", everyByte + everyByte, "application/octet-stream"},
      {"no body, no type", "", ""},
  };
  THttpPeer peer;
  peer.Page("/post", "answer");
  peer.Start();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    THttpRequest request = RequestFor(peer.Url("/post"));
    request.ContentType = c.contentType;
    const net::THttpResult result = HttpPost(request, c.body);
    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Body, "answer");
    // The peer is shared by all cases, so after case i it holds i + 1 requests and the newest one
    // is at index i.
    ASSERT_EQ(peer.Requests().size(), i + 1);
    const THttpPeer::TRequest got = peer.Requests()[i];
    EXPECT_EQ(got.Method, "POST");
    EXPECT_EQ(got.Body, c.body);
    EXPECT_EQ(got.Header("Content-Length"), std::to_string(c.body.size()));
    // With no type given the header must be absent altogether; a POST must not be labelled as a
    // form by default.
    EXPECT_EQ(got.Headers.count("Content-Type"), c.contentType.empty() ? 0u : 1u);
    EXPECT_EQ(got.Header("Content-Type"), c.contentType);
    // An "Expect: 100-continue" header would let the client hold back the body until the server
    // gives an interim answer, which costs a delay with servers that give none.
    EXPECT_FALSE(got.Headers.count("Expect"));
  }
}

TEST(HttpTest, AReplyOverTheCapFailsWithNothingHandedOn) {
  const std::string body(1000, 'r');
  THttpPeer peer;
  peer.Page("/page", body);
  // Without a length announced: the cap is found while the body arrives.
  peer.Server().Get("/chunked", [body](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [body](size_t, httplib::DataSink& sink) {
      // Ten pieces of 100 bytes. With a cap of 999 the first nine (900 bytes) fit and only the
      // last one crosses it, so the failure comes after most of the body has already been
      // received.
      for (size_t at = 0; at < body.size(); at += 100) sink.write(body.data() + at, 100);
      sink.done();
      return true;
    });
  });
  peer.Start();
  TempDir dir;
  struct Case {
    std::string path;
    bool post;
    int64_t cap;
    bool ok;
  };
  // The body has 1000 bytes: a cap of 999 is one too few, 1000 is exactly enough, so the cap
  // itself is still allowed, and 0 means no cap.
  for (const Case& c : std::vector<Case>{{"/page", false, 999, false},
                                         {"/page", false, 1000, true},
                                         {"/page", true, 999, false},
                                         {"/chunked", false, 999, false},
                                         {"/chunked", false, 1000, true},
                                         {"/chunked", false, 0, true}}) {
    SCOPED_TRACE(c.path + (c.post ? " POST " : " GET ") + std::to_string(c.cap));
    THttpRequest request = RequestFor(peer.Url(c.path));
    request.MaxReplyBytes = c.cap;
    const net::THttpResult result = c.post ? HttpPost(request, "x") : HttpGet(request);
    EXPECT_EQ(result.Ok, c.ok) << result.Error;
    // Whatever arrived before the cap was hit is thrown away; a caller never gets a truncated
    // body.
    EXPECT_EQ(result.Body, c.ok ? body : "");
    if (!c.ok) {
      EXPECT_NE(result.Error.find("longer than 999 bytes"), std::string::npos) << result.Error;
    }
  }
  // The file variant must keep to the same cap, although its data goes to disk and not into Body.
  THttpRequest toFile = RequestFor(peer.Url("/chunked"));
  toFile.MaxReplyBytes = 999;
  const net::THttpResult result = HttpGetToFile(toFile, dir / "reply.bin");
  EXPECT_FALSE(result.Ok);
  EXPECT_NE(result.Error.find("longer than 999 bytes"), std::string::npos) << result.Error;
}

TEST(HttpTest, APostThatIsNeverAnsweredFailsWithinItsLimit) {
  THttpPeer peer;
  peer.HeldPage("/slow", "late");
  peer.Start();
  THttpRequest request = RequestFor(peer.Url("/slow"));
  request.TimeoutMs = 500;
  const auto start = std::chrono::steady_clock::now();
  const net::THttpResult result = HttpPost(request, "nickName=a");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.Ok);
  // Status stays 0 because no status line ever arrived, which lets a caller tell silence from an
  // error answer.
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Body, "");
  EXPECT_NE(result.Error, "");
  EXPECT_LT(took, std::chrono::milliseconds(500 + 1000));
}

TEST(HttpTest, APostAnsweredWithAnErrorStatusFailsWithIt) {
  THttpPeer peer;
  peer.Page("/broken", "<error/>", 500);
  peer.Start();
  const net::THttpResult result = HttpPost(RequestFor(peer.Url("/broken")), "a=1");
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Status, 500);
  EXPECT_EQ(result.Body, "");
  EXPECT_EQ(result.Error, "HTTP status 500");
  // Exactly one request: a failed POST must not be repeated, since the server may already have
  // acted on it.
  ASSERT_EQ(peer.Requests().size(), 1u);
  EXPECT_EQ(peer.Requests()[0].Body, "a=1");
}

TEST(HttpTest, ProxyGetsTheAbsoluteAddressAndBasicCredentials) {
  THttpPeer proxy;
  proxy.ActAsProxy("user", "secret");
  proxy.Start();
  // Names under .invalid are reserved never to resolve, so success proves that the proxy was given
  // the name and the client did not look it up or connect by itself.
  THttpRequest request = RequestFor("http://target.invalid/page?x=1");
  request.Proxy = THttpProxy{"127.0.0.1", proxy.Port(), "user", "secret"};
  const net::THttpResult result = HttpGet(request);
  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Body, "proxied http://target.invalid/page?x=1");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "Basic " + Base64("user:secret"));
}

TEST(HttpTest, ProxyCredentialsOnlyWhenBothAreSet) {
  struct Case {
    std::string user, password;
  };
  // Half a pair counts as none: no Proxy-Authorization header is sent, and the proxy's 407 comes
  // back as the result's status.
  for (const Case& c : std::vector<Case>{{"user", ""}, {"", "secret"}, {"", ""}}) {
    SCOPED_TRACE(c.user + ":" + c.password);
    THttpPeer proxy;
    proxy.ActAsProxy("user", "secret");
    proxy.Start();
    THttpRequest request = RequestFor("http://target.invalid/page");
    request.Proxy = THttpProxy{"127.0.0.1", proxy.Port(), c.user, c.password};
    const net::THttpResult result = HttpGet(request);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Status, 407);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_FALSE(proxy.Requests()[0].Headers.count("Proxy-Authorization"));
  }
}

TEST(HttpTest, ProxyPortOutsideRangeFailsWithoutARequest) {
  THttpPeer peer;
  peer.Page("/page", "direct");
  peer.Start();
  // The values next to the valid range 1 to 65535, and a negative one. The page itself is
  // reachable, so ignoring the bad proxy and going direct would succeed and leave a request at the
  // peer.
  for (int port : {0, -1, 65536}) {
    SCOPED_TRACE(port);
    THttpRequest request = RequestFor(peer.Url("/page"));
    request.Proxy = THttpProxy{"127.0.0.1", port, "", ""};
    EXPECT_FALSE(HttpGet(request).Ok);
  }
  EXPECT_TRUE(peer.Requests().empty());
}

TEST(HttpTest, EnvironmentProxyOnlyWhenAskedFor) {
  THttpPeer server, proxy;
  server.Page("/page", "direct");
  proxy.ActAsProxy();
  server.Start();
  proxy.Start();
  const ScopedEnv httpProxy("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str());
  const ScopedEnv noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);

  THttpRequest request = RequestFor(server.Url("/page"));
  EXPECT_EQ(HttpGet(request).Body, "direct");
  request.UseSystemProxy = true;
  EXPECT_EQ(HttpGet(request).Body, "proxied " + server.Url("/page"));
  // One request each: the first call never touched the proxy, and the second never touched the
  // server.
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

TEST(HttpTest, BodyToFileWithProgress) {
  const std::string body(200000, 'x');
  THttpPeer peer;
  peer.Page("/file", body);
  peer.Start();
  TempDir dir;
  // The target already exists with other content; the comparison with the whole body below shows
  // that it is replaced and not appended to.
  WriteBytes(dir / "target.bin", "old");
  std::vector<std::pair<int64_t, int64_t>> notices;
  THttpRequest request = RequestFor(peer.Url("/file"));
  request.OnProgress = [&](int64_t received, int64_t total) { notices.emplace_back(received, total); };

  const net::THttpResult result = HttpGetToFile(request, dir / "target.bin");

  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Body, "");
  EXPECT_EQ(ReadBytes(dir / "target.bin"), body);
  ASSERT_FALSE(notices.empty());
  const auto size = static_cast<int64_t>(body.size());
  // The last notice has to report completion, here 200000 of 200000. Earlier ones may repeat a
  // value but never go back.
  EXPECT_EQ(notices.back(), std::make_pair(size, size));
  for (size_t i = 1; i < notices.size(); ++i) EXPECT_GE(notices[i].first, notices[i - 1].first);
}

TEST(HttpTest, AProgressHandlerThatRaisesStopsTheRequest) {
  THttpPeer peer;
  peer.Page("/file", std::string(200000, 'x'));
  peer.Start();
  TempDir dir;
  THttpRequest request = RequestFor(peer.Url("/file"));
  int calls = 0;
  request.OnProgress = [&](int64_t, int64_t) {
    ++calls;
    throw std::runtime_error("handler failed");
  };
  net::THttpResult result;
  EXPECT_NO_THROW(result = HttpGet(request));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Body, "");
  EXPECT_NO_THROW(result = HttpGetToFile(request, dir / "target.bin"));
  EXPECT_FALSE(result.Ok);
  // One call for each of the two requests: the first exception ends the transfer, and the handler
  // is not called again for data that is still under way.
  EXPECT_EQ(calls, 2);
}

TEST(HttpTest, FileThatCannotBeWrittenFailsWithoutARequest) {
  THttpPeer peer;
  peer.Page("/file", "body");
  peer.Start();
  TempDir dir;
  // The folder "missing" does not exist, so the file cannot be created. That has to be found out
  // before connecting, as the empty request list shows.
  const net::THttpResult result = HttpGetToFile(RequestFor(peer.Url("/file")), dir / "missing/target.bin");
  EXPECT_FALSE(result.Ok);
  EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
