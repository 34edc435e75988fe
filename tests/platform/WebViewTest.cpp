// The embedded browser's text view: what a page shows, and what it never
// loads.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/WebView.h"
#include "platform/win/Shell.h"
#include "tests/TestSupport.h"

namespace {

// Each test gives a TWebView an address together with the page's text through Navigate, so no
// server is needed, and then reads back LocationURL and DocumentText. Two tests reach through the
// view to its QTextBrowser child, one to ask the document for images and one to emit link clicks
// by hand. Links that are followed come out through the shell opener, which is installed apart
// from the view.
TEST(WebViewTest, APageShowsItsTextAndTheBlankPageShowsNothing) {
  vcl::TWebView view;
  view.Navigate("http://example.invalid/a", "<html><body><p>短信 <b>SMS</b></p><script>x=1</script></body></html>");
  EXPECT_EQ(view.LocationURL(), "http://example.invalid/a");
  EXPECT_EQ(Trim(view.DocumentText()), "短信 SMS");
  // With no real tag in it the text comes back whole, lone '<' included.
  view.Navigate("http://example.invalid/b", "plain <text");
  EXPECT_EQ(view.DocumentText(), "plain <text");
  view.Navigate("about:blank", "ignored");
  EXPECT_EQ(view.LocationURL(), "about:blank");
  EXPECT_EQ(view.DocumentText(), "");
}

TEST(WebViewTest, NoResourceIsLoadedFromAnywhere) {
  TempDir dir;
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // The picture has to exist, or a refused load would look the same as a missing file.
  ASSERT_TRUE(picture.save(ToQ(dir / "local.png")));
  vcl::TWebView view;
  const QUrl local = QUrl::fromLocalFile(ToQ(dir / "local.png"));
  view.Navigate("http://example.invalid/", "<img src=\"" + FromQ(local.toString()) +
                                               "\"><img src=\"local.png\"><img src=\"http://127.0.0.1:9/x.png\">");
  QTextDocument* document = view.findChild<QTextBrowser*>()->document();
  // Each image is asked for under the name the page used; an invalid variant means nothing was
  // loaded for it.
  for (const QUrl& url : {local, QUrl(QStringLiteral("local.png")), QUrl(QStringLiteral("http://127.0.0.1:9/x.png"))})
    EXPECT_FALSE(document->resource(QTextDocument::ImageResource, url).isValid()) << url.toString().toStdString();
}

TEST(WebViewTest, OnlyWebAddressesAreShown) {
  vcl::TWebView view;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.invalid/", "http:///x", ""}) {
    view.Navigate(url, "secret");
    EXPECT_EQ(view.LocationURL(), "about:blank") << url;
    EXPECT_EQ(view.DocumentText(), "") << url;
  }
  // The scheme is matched without regard to case.
  view.Navigate("HTTPS://example.invalid/a", "shown");
  EXPECT_EQ(view.DocumentText(), "shown");
}

TEST(WebViewTest, AClickedLinkOpensOnTheDesktopOnlyWhenAskedAndOnlyForWebAddresses) {
  std::vector<std::string> opened;
  win::InstallShellOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  vcl::TWebView view;
  view.Navigate("http://example.invalid/dir/page", "<a href=\"next\">n</a>");
  auto* browser = view.findChild<QTextBrowser*>();
  const char* links[] = {"next",
                         "/top?q=%20a",
                         "https://other.example/",
                         "javascript:alert(1)",
                         "file:///etc/passwd",
                         "mailto:a@b.example",
                         "data:text/html,x"};
  for (const char* link : links) emit browser->anchorClicked(QUrl(QString::fromLatin1(link)));
  EXPECT_TRUE(opened.empty()) << "links are not followed unless asked";
  view.OpenWebLinks = true;
  for (const char* link : links) emit browser->anchorClicked(QUrl(QString::fromLatin1(link)));
  // Relative links resolve against the page: "next" replaces "page" in /dir/page, "/top" replaces
  // the whole path, and the escape %20 is kept.
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.invalid/dir/next", "http://example.invalid/top?q=%20a",
                                              "https://other.example/"}));
  EXPECT_EQ(view.LocationURL(), "http://example.invalid/dir/page") << "the view itself stays";
  // The opener holds a reference to the local vector, so it must go before the test returns.
  win::InstallShellOpener(nullptr);
}

}  // namespace
