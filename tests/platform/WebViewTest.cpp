// The embedded browser's text view: what a page shows, and what it never
// loads.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/WebView.h"
#include "tests/TestSupport.h"

namespace {

TEST(WebViewTest, APageShowsItsTextAndTheBlankPageShowsNothing) {
  vcl::TWebView view;
  view.Navigate("http://example.invalid/a", "<html><body><p>短信 <b>SMS</b></p><script>x=1</script></body></html>");
  EXPECT_EQ(view.LocationURL(), "http://example.invalid/a");
  EXPECT_EQ(Trim(view.DocumentText()), "短信 SMS");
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
  ASSERT_TRUE(picture.save(ToQ(dir / "local.png")));
  vcl::TWebView view;
  const QUrl local = QUrl::fromLocalFile(ToQ(dir / "local.png"));
  view.Navigate("http://example.invalid/", "<img src=\"" + FromQ(local.toString()) +
                                               "\"><img src=\"local.png\"><img src=\"http://127.0.0.1:9/x.png\">");
  QTextDocument* document = view.findChild<QTextBrowser*>()->document();
  for (const QUrl& url : {local, QUrl(QStringLiteral("local.png")), QUrl(QStringLiteral("http://127.0.0.1:9/x.png"))})
    EXPECT_FALSE(document->resource(QTextDocument::ImageResource, url).isValid()) << url.toString().toStdString();
}

}  // namespace
