#pragma once
// The web engine, built as the program's own module so that the engine and
// everything below it are loaded with the first web window, not at start-up.
// WebView.cpp opens it by these names; nothing else includes this.
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace vcl {

inline constexpr char WebModuleFileName[] = "libtandrel-web.so";

// One engine page and its view. Addresses and texts are UTF-8. It goes only
// to http and https addresses and about:blank; it opens no pop-up window,
// downloads nothing, reads no local file and grants no permission. A render
// process that ended or hangs is replaced at the next Load, SetHtml or
// PlayMovie.
class TWebPage {
 public:
  virtual ~TWebPage() = default;
  virtual QWidget* Widget() = 0;
  // Goes to Url (http, https or about:blank; anything else is refused).
  virtual void Load(const std::string& Url) = 0;
  // Shows Html as the page at the http(s) address BaseUrl.
  virtual void SetHtml(const std::string& Html, const std::string& BaseUrl) = 0;
  // Plays the movie FileName of Folder with the movie player, networking
  // off: the page sees only that folder and the player's own files.
  virtual void PlayMovie(const std::string& Folder, const std::string& FileName) = 0;
  virtual void StopMovie() = 0;
  // The address and title the page has now.
  virtual std::string Url() const = 0;
  virtual std::string Title() const = 0;

  // Set by the view: a link the user clicked, asked whether the page follows
  // it (true) or not.
  std::function<bool(const std::string& Link)> OnLinkClicked;
  // A load ended: Ok when it succeeded.
  std::function<void(bool Ok)> OnLoadFinished;
};

class TWebEngine {
 public:
  virtual ~TWebEngine() = default;
  // A new page inside Parent.
  virtual std::unique_ptr<TWebPage> CreatePage(QWidget* Parent) = 0;
  // True when the movie player's files are beside the program.
  virtual bool HasMoviePlayer() const = 0;
};

}  // namespace vcl

// The engine, alive for the life of the process: the module's one export.
extern "C" __attribute__((visibility("default"))) vcl::TWebEngine* TandrelWebEngine();
