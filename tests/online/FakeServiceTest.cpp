/*
 * Runs the fake web service on a local port and checks it from outside with raw HTTP requests and
 * from inside through its log and store. The fixture's service has one route, "t.do"; tests add
 * further routes or faults, send requests and then compare answers with the log. Requests that
 * must stay pending run on a thread of their own, so the test can go on to release them or stop
 * the service. The store tests use services of their own, each on its own folder, and the last
 * test starts the service as a separate program.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"
#include "tests/TestSupport.h"
#include "tools/fakeservice/FakeService.h"

namespace {

using namespace std::chrono_literals;
using fake::TAnswer;
using fake::TFakeService;
using fake::TLoggedRequest;

// The content type under which a request body is read as parameters; with "text/xml" the body is
// only logged.
const char* const kForm = "application/x-www-form-urlencoded";

// A running service with a route "t.do" that answers "route", and a raw
// client that sends targets and bodies as they are written.
class FakeServiceTest : public ::testing::Test {
 protected:
  // The route is set before the start, so it is there for the first request.
  FakeServiceTest() {
    service_.Route("t.do", [](const TLoggedRequest&, TFakeService&) { return TAnswer{200, "route", "text/plain"}; });
    service_.Start();
  }
  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", service_.Port());
    // The targets are already encoded, some of them wrongly on purpose. Encoding them again in the
    // client would change what the service receives.
    client.set_url_encode(false);
    client.set_read_timeout(10s);
    return client;
  }
  // The target is captured by value because the request may outlive the caller's string. The
  // future comes from std::async, so its destructor waits for the request to end.
  std::future<httplib::Result> GetLater(const std::string& target) {
    return std::async(std::launch::async, [this, target] { return Client().Get(target); });
  }

  // Declared before the service, which uses the folder: members are destroyed in reverse order, so
  // the service goes first.
  TempDir dir_;
  TFakeService service_{dir_.Path()};
};

TEST_F(FakeServiceTest, TheLogDecodesEachRequestInOrder) {
  // Covers the odd forms of a query: a plus sign that stays a plus, a name without "=", an empty
  // name, and "%ZZ%4", which is no valid escape and stays as written.
  const std::string target = "/%E4%B8%AD/x.do?a=%E5%8C%97%E4%BA%AC&b=x+y&c&=v&d=%ZZ%4";
  auto posted = Client().Post(target, "e=1&a=%26%3D%20", kForm);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 404);  // no route
  ASSERT_TRUE(Client().Get("/t.do?q=1"));
  ASSERT_TRUE(Client().Post("/t.do", "f=1", "text/xml"));

  const std::vector<TLoggedRequest> log = service_.Requests();
  ASSERT_EQ(log.size(), 3u);
  const TLoggedRequest& first = log[0];
  EXPECT_EQ(first.Method, "POST");
  EXPECT_EQ(first.Target, target);
  EXPECT_EQ(first.Body, "e=1&a=%26%3D%20");
  EXPECT_EQ(first.ContentType, kForm);
  EXPECT_EQ(first.Path, "中/x.do");
  // Query parameters come first, then those of the form body, and a repeated name is kept twice.
  // Param("a") below returns the first, from the query, not the "&= " of the body.
  const std::vector<std::pair<std::string, std::string>> params = {{"a", "北京"},  {"b", "x+y"}, {"c", ""},   {"", "v"},
                                                                   {"d", "%ZZ%4"}, {"e", "1"},   {"a", "&= "}};
  EXPECT_EQ(first.Params, params);
  EXPECT_EQ(first.Param("a"), "北京");
  EXPECT_TRUE(first.Has("c"));
  EXPECT_FALSE(first.Has("z"));
  EXPECT_EQ(first.Param("z"), "");

  EXPECT_EQ(log[1].Method, "GET");
  EXPECT_EQ(log[1].Path, "t.do");
  EXPECT_EQ(log[1].Params, (std::vector<std::pair<std::string, std::string>>{{"q", "1"}}));
  // Only a form body holds parameters.
  EXPECT_EQ(log[2].Body, "f=1");
  EXPECT_TRUE(log[2].Params.empty());

  EXPECT_EQ(service_.Requests("t.do").size(), 2u);
  EXPECT_EQ(service_.Requests("中/x.do").size(), 1u);
  service_.ClearLog();
  EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(FakeServiceTest, FaultsActOnTheirPathUntilCleared) {
  service_.Route("u.do", [](const TLoggedRequest&, TFakeService&) { return TAnswer{200, "other", "text/plain"}; });
  service_.FailWith("t.do", 503);
  auto failed = Client().Get("/t.do");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 503);
  EXPECT_EQ(failed->body, "");
  EXPECT_EQ(Client().Get("/u.do")->body, "other");

  // The new fault replaces the 503 set above for the same path.
  service_.Answer("t.do", "<x/>");
  auto answered = Client().Post("/t.do", "", kForm);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  EXPECT_EQ(answered->body, "<x/>");

  service_.Close("t.do");
  auto closed = Client().Get("/t.do");
  // The result converts to false when no response arrived, which differs from a response with an
  // error status.
  EXPECT_FALSE(closed);
  // Logged all the same.
  EXPECT_EQ(service_.Requests("t.do").size(), 3u);

  // A lost answer: the route ran, its answer did not arrive.
  std::atomic<int> ran = 0;
  service_.Route("v.do", [&ran](const TLoggedRequest&, TFakeService&) {
    ++ran;
    return TAnswer{200, "lost", "text/plain"};
  });
  service_.Lose("v.do");
  EXPECT_FALSE(Client().Get("/v.do"));
  EXPECT_EQ(ran, 1);

  service_.ClearFaults();
  // With the faults gone, the route set in the constructor answers again; a fault only covers it.
  EXPECT_EQ(Client().Get("/t.do")->body, "route");
}

TEST_F(FakeServiceTest, AHeldRequestAnswersOnceReleased) {
  service_.Hold("t.do");
  auto held = GetLater("/t.do");
  // The request is logged before it is held, so this wait proves it has reached the service; only
  // then does a pending future mean that it is held.
  ASSERT_TRUE(service_.WaitForRequests(1));
  // Another path answers meanwhile; the held one has not.
  EXPECT_EQ(Client().Get("/other")->status, 404);
  EXPECT_EQ(held.wait_for(0s), std::future_status::timeout);
  service_.Release();
  ASSERT_EQ(held.wait_for(10s), std::future_status::ready);
  auto answer = held.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "route");

  // The fault stays: the next request is held until the service stops.
  auto next = GetLater("/t.do");
  // The count covers the whole log: the first held request, "/other" and this one.
  ASSERT_TRUE(service_.WaitForRequests(3));
  EXPECT_EQ(next.wait_for(0s), std::future_status::timeout);
  service_.Stop();
  // Only the end of the wait is checked, not whether an answer came. Without it the future's
  // destructor would block the test.
  EXPECT_EQ(next.wait_for(10s), std::future_status::ready);
}

TEST_F(FakeServiceTest, ADelayedRequestAnswersAfterItsDelay) {
  service_.Delay("t.do", 300ms);
  const auto start = std::chrono::steady_clock::now();
  auto answer = Client().Get("/t.do");
  // The time is read before the answer is checked, and only the lower bound is tested, so a slow
  // machine does not fail it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "route");
}

TEST_F(FakeServiceTest, WaitForRequestsGivesUpAfterItsTime) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(service_.WaitForRequests(1, 50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  Client().Get("/t.do");
  // The request is already in the log, so even a wait of 0 ms succeeds.
  EXPECT_TRUE(service_.WaitForRequests(1, 0));
}

TEST_F(FakeServiceTest, AStoppedServiceStartsAgain) {
  EXPECT_EQ(service_.Address(), "127.0.0.1:" + std::to_string(service_.Port()));
  // Kept before the stop so that the restart can ask for the same port, which a client holding the
  // old address depends on.
  const int port = service_.Port();
  service_.Stop();
  EXPECT_FALSE(Client().Get("/t.do"));
  service_.Start(port);
  EXPECT_EQ(service_.Port(), port);
  EXPECT_EQ(Client().Get("/t.do")->body, "route");
  // Starting a service that is already running is a logic error.
  EXPECT_THROW(service_.Start(), std::logic_error);
}

TEST_F(FakeServiceTest, ARouteThatRaisesAnswers500) {
  service_.Route("bad.do", [](const TLoggedRequest&, TFakeService& service) {
    // The statement fails with a database error inside the route. The service turns it into a
    // status of 500, so the client still gets an answer.
    service.Exec("select * from NoSuchTable");
    return TAnswer{};
  });
  auto answer = Client().Get("/bad.do");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
}

TEST(FakeServiceReplies, AreInTheirCharacterSet) {
  const TAnswer utf8 = fake::Utf8Xml("<a b=\"北京\"/>");
  // The two Chinese characters take three bytes each here and two each in the GBK reply below. The
  // encoding named in the header must match the bytes.
  EXPECT_EQ(utf8.Body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"\xE5\x8C\x97\xE4\xBA\xAC\"/>");
  EXPECT_EQ(utf8.Status, 200);
  const TAnswer gbk = fake::GbkXml("<a b=\"北京\"/>");
  EXPECT_EQ(gbk.Body, "<?xml version=\"1.0\" encoding=\"GBK\"?><a b=\"\xB1\xB1\xBE\xA9\"/>");
  const std::vector<std::pair<std::string, std::string>> escapes = {
      {"a&b", "a&amp;b"}, {"<x>", "&lt;x&gt;"}, {"\"'", "&quot;&apos;"}, {"北京", "北京"}, {"", ""}};
  for (const auto& [text, escaped] : escapes) EXPECT_EQ(fake::XmlEscape(text), escaped) << text;
}

TEST(FakeServiceStore, RunsFixturesAndBoundStatements) {
  TempDir dir;
  TFakeService service(dir.Path());
  service.LoadFixture(TestDataFile("service/demo.sql"));
  const std::vector<fake::TRow> users = service.Select("select NickName, UserCategory from Users order by NickName");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].at("NickName"), "demo");
  EXPECT_EQ(users[0].at("UserCategory"), "2");
  EXPECT_EQ(users[1].at("UserCategory"), "1");
  // Texts come into the store as GBK.
  EXPECT_EQ(service.Select("select day_desc from CityWeather where CityName = :City and Day = 0", {{"City", "北京"}})
                .at(0)
                .at("day_desc"),
            "多云转晴");
  // Loading it again replaces its rows.
  service.LoadFixture(TestDataFile("service/demo.sql"));
  // Still two users: a second load that only added rows would give four or fail.
  EXPECT_EQ(service.Select("select * from Users").size(), 2u);

  // A value's name may be given with or without its colon. The ':Nick' inside quotes is text and
  // not a parameter, so it is stored as it stands, and the apostrophe in the bound value needs no
  // escaping.
  service.Exec("insert into Users (NickName, Password) values (:Nick, ':Nick')", {{":Nick", "O'Brien"}});
  const auto row = service.Select("select Password from Users where NickName = :Nick", {{"Nick", "O'Brien"}});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].at("Password"), ":Nick");
  EXPECT_THROW(service.Exec("insert into NoSuchTable values (1)"), db::EDatabaseError);
}

TEST(FakeServiceStore, EachServiceKeepsItsOwnStore) {
  TempDir one, two;
  TFakeService first(one.Path()), second(two.Path());
  first.AddUser("a", "p", "1");
  EXPECT_EQ(first.Select("select * from Users").size(), 1u);
  EXPECT_TRUE(second.Select("select * from Users").empty());
  first.Start();
  second.Start();
  EXPECT_NE(first.Port(), second.Port());
}

TEST_F(FakeServiceTest, TheMemberPagesAreGbk) {
  for (const char* page : {"/MEMB.pr.MemberRegister.do", "/MEMB.pr.LossPsw.do"}) {
    auto answer = Client().Get(page);
    ASSERT_TRUE(answer) << page;
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->get_header_value("Content-Type").find("GBK"), std::string::npos);
  }
  EXPECT_NE(Client().Get("/MEMB.pr.MemberRegister.do")->body.find("会员注册"), std::string::npos);
  // The "&" in the password must be sent as %26. If the service split the query after decoding, it
  // would see the password "p", which the last request shows to be refused.
  service_.AddUser("张三", "p&w", "9");
  const std::string welcome = "张三，欢迎";
  EXPECT_NE(Client().Get("/sms/smsLogin.action?nickName=%E5%BC%A0%E4%B8%89&Password=p%26w")->body.find(welcome),
            std::string::npos);
  EXPECT_EQ(Client().Get("/sms/smsLogin.action?nickName=%E5%BC%A0%E4%B8%89&Password=p")->body.find(welcome),
            std::string::npos);
}

TEST(FakeServiceTool, ServesItsFixturesUntilStopped) {
  TempDir dir;
  QProcess tool;
  tool.start(QStringLiteral(TANDREL_FAKESERVICE), {ToQ(dir / "store"), ToQ(TestDataFile("service/demo.sql"))});
  ASSERT_TRUE(tool.waitForStarted(10000));
  std::string address;
  // The address may arrive in pieces, so reading goes on up to the line end. It gives up when
  // nothing comes for ten seconds or the program ends.
  while (address.find('\n') == std::string::npos && tool.waitForReadyRead(10000))
    address += tool.readAllStandardOutput().toStdString();
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
  const int port = std::stoi(address.substr(10));

  httplib::Client client("127.0.0.1", port);
  auto login = client.Post("/login.action", "nickName=demo&Password=demo-pass", kForm);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><success><User UserCategory=\"2\"/><User UserID=\"1001\"/>"
            "<User LeftCoinCount=\"120\"/></success>");
  // The program has to handle the request to terminate and leave with code 0; being killed by the
  // signal would count as a crash.
  tool.terminate();
  ASSERT_TRUE(tool.waitForFinished(10000));
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 0);

  QProcess usage;
  // A port that is not a number ends the program with code 2 instead of starting the service.
  usage.start(QStringLiteral(TANDREL_FAKESERVICE), {QStringLiteral("--port"), QStringLiteral("x")});
  ASSERT_TRUE(usage.waitForFinished(10000));
  EXPECT_EQ(usage.exitCode(), 2);
}

}  // namespace
