#pragma once
// The find browser: a borderless window with the web browser, where the
// panels' find command shows its page. Closing it only hides it; FrmFind
// holds it until the panel that opened it closes it.
#include <string>

#include "panels/FormWebWindow.h"

class TFrmFind : public TFrmWebWindow {
  Q_OBJECT
 public:
  TFrmFind(int Left, int Top, int Width, int Height, const std::string& URL);
  ~TFrmFind() override;

  vcl::TWebView* WebBrowser1;
  std::string URL;

 protected:
  // Goes to URL.
  void FirstShown() override;
  void closeEvent(QCloseEvent* Event) override;
};

extern TFrmFind* FrmFind;

// Shows URL in the find browser: an open one is moved to the rectangle and
// goes to URL; otherwise one is made there. Raised in both cases. Always
// true.
bool ShowFindBrowser(int Left, int Top, int Width, int Height, const std::string& URL);
// Frees the find browser, when there is one.
void CloseFindBrowser();
// The panels' find command on this window.
void InstallFindBrowserHooks();
