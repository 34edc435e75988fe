#pragma once
// The one embedded browser of the pages and pop-ups. Until the engine comes
// it is a read-only text view: no scripts, no resources loaded from anywhere
// (remote or local), links not followed in place. The caller fetches a page
// and hands its text over. Only http and https addresses are shown.
#include <QWidget>
#include <string>

class QTextBrowser;

namespace vcl {

// True when Url is an http or https address.
bool IsWebAddress(const std::string& Url);

class TWebView : public QWidget {
  Q_OBJECT
 public:
  explicit TWebView(QWidget* parent = nullptr);

  // Shows Text (GBK, HTML or plain) as the page at Url; "about:blank", and
  // any address but an http(s) one (which then counts as "about:blank"),
  // shows an empty page whatever Text holds. The address itself is never
  // shown.
  void Navigate(const std::string& Url, const std::string& Text = "");
  const std::string& LocationURL() const { return url_; }
  // The page as the user reads it, without markup.
  std::string DocumentText() const;

  // When true, a clicked link opens with the desktop's opener, resolved
  // against the page's address, and only when it is an http(s) address.
  bool OpenWebLinks = false;

 private:
  QTextBrowser* view_;
  std::string url_;
};

}  // namespace vcl
