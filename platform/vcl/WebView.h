#pragma once
// The one embedded browser of the pages and pop-ups. Until the view is first
// shown with a page, it is a read-only text view that loads nothing from
// anywhere; then the web engine module comes (once in the process) and the
// page shows in it. The engine goes only to http and https addresses and
// about:blank, opens no pop-up window, downloads nothing and reads no local
// file. Without the module the text view stays.
#include <QWidget>
#include <memory>
#include <string>

class QTextBrowser;
class QVBoxLayout;

namespace vcl {

class TWebPage;

// True when Url is an http or https address.
bool IsWebAddress(const std::string& Url);

// Whether the web engine module is loaded in this process.
bool WebEngineLoaded();

class TWebView : public QWidget {
  Q_OBJECT
 public:
  explicit TWebView(QWidget* parent = nullptr);
  ~TWebView() override;

  // Shows the page at Url: Text (GBK, HTML or plain) when the caller fetched
  // it, else what the engine loads from Url. "about:blank", and any address
  // but an http(s) one (which then counts as "about:blank"), shows an empty
  // page whatever Text holds.
  void Navigate(const std::string& Url, const std::string& Text = "");
  const std::string& LocationURL() const { return url_; }
  // The text handed over, as the user reads it, without markup.
  std::string DocumentText() const;

  // Plays the Flash movie FileName of Folder with the engine's movie player,
  // networking off; stops it.
  void PlayMovie(const std::string& Folder, const std::string& FileName);
  void StopMovie();
  // The engine's page title and address (UTF-8); '' while there is no engine.
  std::string PageTitle() const;
  std::string PageUrl() const;
  // True once the page shows in the engine.
  bool InEngine() const { return page_ != nullptr; }

  // When true, a clicked link opens with the desktop's opener, resolved
  // against the page's address, and only when it is an http(s) address.
  bool OpenWebLinks = false;
  // Off: a right click inside the view opens no menu.
  void SetContextMenu(bool On);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // A web page or a movie to show.
  bool HasPage() const;
  bool StartEngine();
  void ShowInEngine();
  void OpenLink(const std::string& Link) const;

  QTextBrowser* view_;
  QVBoxLayout* layout_;
  std::unique_ptr<TWebPage> page_;
  std::string url_, text_;
  std::string movieFolder_, movieFile_;
};

}  // namespace vcl
