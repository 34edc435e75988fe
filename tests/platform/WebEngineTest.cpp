// The web views in the engine: it comes with the first web window, goes only
// to web addresses, opens no pop-up and reads no local file; a render process
// that was killed or hangs is replaced at the next page; the movie player
// plays a Flash movie from its folder with networking off.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Shell.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/WebProcesses.h"
#include "tools/SolidSwf.h"

namespace {

using namespace std::chrono_literals;

// Whether the library is mapped into this process.
bool Mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + library) != std::string::npos) return true;
  return false;
}

bool TitleBecomes(const vcl::TWebView& view, const std::string& title, std::chrono::milliseconds limit = 30s) {
  return vcl::WaitUntil([&] { return view.PageTitle() == title; }, limit);
}

class WebEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    peer.Server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><head><title>page</title></head><body><a id=next href=\"/next\">next</a>"
          "<a id=far href=\"https://far.example/\">far</a></body></html>",
          "text/html");
    });
    peer.Server().Get("/next", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><head><title>next</title></head></html>", "text/html");
    });
    // What the page tries: a pop-up, a local file read and a move to it.
    peer.Server().Get("/escape", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"(<html><head><title>start</title></head><body><script>
const popup = window.open("/next") === null ? "no pop-up" : "pop-up";
fetch("file:///etc/hostname").then(() => "read", () => "refused").then(local => {
  location.href = "file:///etc/hostname";
  setTimeout(() => { document.title = popup + ", " + local + ", stayed"; }, 300);
});
</script></body></html>)",
                      "text/html");
    });
    // A page that stops answering once it is shown.
    peer.Server().Get("/hang", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><head><title>hanging</title></head><body><script>"
          "onload = () => setTimeout(() => { for (;;) {} }, 100);</script></body></html>",
          "text/html");
    });
    // A page that clicks one of its links once loaded.
    peer.Server().Get("/click", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("<html><head><title>click</title></head><body><a id=a href=\"" + req.get_param_value("to") +
                          "\">a</a><script>setTimeout(() => document.getElementById('a').click(), 50);</script>"
                          "</body></html>",
                      "text/html");
    });
    peer.Start();
  }
  THttpPeer peer;
};

TEST_F(WebEngineTest, TheModuleComesWithTheFirstShownWebPageOnly) {
  ASSERT_FALSE(vcl::WebEngineLoaded());
  EXPECT_FALSE(Mapped("libQt6WebEngineCore.so.6"));
  vcl::TWebView hidden, shown;
  hidden.Navigate(peer.Url("/page"), "<html><head><title>fetched</title></head><body><p>fetched</p></body></html>");
  shown.resize(320, 200);
  shown.show();
  shown.Navigate("about:blank");
  shown.Navigate("file:///etc/hostname");
  EXPECT_FALSE(vcl::WebEngineLoaded()) << "no web page was shown yet";
  EXPECT_FALSE(Mapped("libtandrel-web.so"));
  EXPECT_FALSE(Mapped("libQt6WebEngineCore.so.6"));

  shown.Navigate(peer.Url("/page"));
  EXPECT_TRUE(vcl::WebEngineLoaded());
  EXPECT_TRUE(Mapped("libQt6WebEngineCore.so.6"));
  EXPECT_TRUE(shown.InEngine());
  EXPECT_FALSE(hidden.InEngine());
  EXPECT_TRUE(TitleBecomes(shown, "page")) << shown.PageTitle();

  // A fetched page shows in the engine at its address once its view shows.
  hidden.resize(320, 200);
  hidden.show();
  EXPECT_TRUE(hidden.InEngine());
  EXPECT_TRUE(TitleBecomes(hidden, "fetched")) << hidden.PageTitle();
  EXPECT_EQ(hidden.DocumentText(), "fetched");
}

TEST_F(WebEngineTest, OnlyWebAddressesAndTheBlankPageAreOpened) {
  vcl::TWebView view;
  view.resize(320, 200);
  view.show();
  view.Navigate(peer.Url("/page"));
  ASSERT_TRUE(TitleBecomes(view, "page"));
  for (const char* refused : {"file:///etc/hostname", "ftp://127.0.0.1/", "data:text/html,<title>data</title>",
                              "javascript:document.title='script'", "view-source:http://127.0.0.1/"}) {
    view.Navigate(refused);
    EXPECT_EQ(view.LocationURL(), "about:blank") << refused;
    EXPECT_TRUE(vcl::WaitUntil([&] { return view.PageUrl() == "about:blank"; }, 30s))
        << refused << " " << view.PageUrl();
  }
}

TEST_F(WebEngineTest, APageOpensNoPopupReadsNoLocalFileAndCannotGoToOne) {
  vcl::TWebView view;
  view.resize(320, 200);
  view.show();
  view.Navigate(peer.Url("/escape"));
  EXPECT_TRUE(TitleBecomes(view, "no pop-up, refused, stayed")) << view.PageTitle();
  EXPECT_EQ(view.PageUrl(), peer.Url("/escape"));
  for (const THttpPeer::TRequest& request : peer.Requests()) EXPECT_NE(request.Target, "/next") << "the pop-up loaded";
}

TEST_F(WebEngineTest, ClickedLinksFollowInPlaceOrGoToTheDesktop) {
  std::vector<std::string> opened;
  win::InstallShellOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  vcl::TWebView view;
  view.resize(320, 200);
  view.show();
  view.Navigate(peer.Url("/click?to=/next"));
  EXPECT_TRUE(TitleBecomes(view, "next")) << view.PageTitle();
  EXPECT_TRUE(opened.empty());

  view.OpenWebLinks = true;
  view.Navigate(peer.Url("/click?to=https://far.example/x"));
  EXPECT_TRUE(vcl::WaitUntil([&] { return !opened.empty(); }, 30s));
  EXPECT_EQ(opened, std::vector<std::string>{"https://far.example/x"});
  EXPECT_EQ(view.PageTitle(), "click") << "the page itself stays";
  win::InstallShellOpener(nullptr);
}

// A render process that was killed, or hangs, is replaced at the next page,
// and the program goes on.
TEST_F(WebEngineTest, AKilledOrHungRenderProcessIsReplacedAtTheNextPage) {
  vcl::TWebView view;
  view.resize(320, 200);
  view.show();
  view.Navigate(peer.Url("/page"));
  ASSERT_TRUE(TitleBecomes(view, "page")) << view.PageTitle();
  const std::vector<pid_t> first = RenderProcesses(getpid());
  ASSERT_FALSE(first.empty());
  for (pid_t pid : first) ::kill(pid, SIGKILL);
  EXPECT_TRUE(vcl::WaitUntil([&] { return RenderProcesses(getpid()) != first; }, 30s));
  view.Navigate(peer.Url("/next"));
  EXPECT_TRUE(TitleBecomes(view, "next")) << "after the kill: " << view.PageTitle();

  view.Navigate(peer.Url("/hang"));
  ASSERT_TRUE(TitleBecomes(view, "hanging")) << view.PageTitle();
  view.Navigate(peer.Url("/page"));
  EXPECT_TRUE(TitleBecomes(view, "page")) << "after the hang: " << view.PageTitle();
}

// A movie in a folder of its own: the player shows its background colour.
TEST_F(WebEngineTest, AFlashMovieShowsItsColour) {
  TempDir dir;
  WriteBytes(dir / "green.swf", SolidSwf(0x20, 0xA0, 0x40, 200, 150));
  vcl::TWebView view;
  view.resize(200, 150);
  view.show();
  view.PlayMovie(dir.Path(), "green.swf");
  ASSERT_TRUE(TitleBecomes(view, "playing", 60s)) << view.PageTitle();
  EXPECT_TRUE(vcl::WaitUntil(
      [&] {
        const QImage picture = view.grab().toImage();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        return std::abs(middle.red() - 0x20) < 8 && std::abs(middle.green() - 0xA0) < 8 &&
               std::abs(middle.blue() - 0x40) < 8;
      },
      30s))
      << "the movie's colour is not shown";
}

}  // namespace
