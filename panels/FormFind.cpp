/*
 * Keeps one find window behind FrmFind and sends its web view to an address. FirstShown loads the
 * URL member; for a window that exists already, ShowFindBrowser navigates itself. A user's close
 * only hides the window, so page and pointer last until CloseFindBrowser.
 */
#include "panels/FormFind.h"

#include <QCloseEvent>

#include "panels/uPanelHooks.h"
#include "platform/vcl/WebView.h"

TFrmFind* FrmFind = nullptr;

TFrmFind::TFrmFind(int Left, int Top, int Width, int Height, const std::string& URL)
    : TFrmWebWindow("FrmFind", "WebBrowser1", {}, Left, Top, Width, Height), WebBrowser1(WebView()), URL(URL) {}

TFrmFind::~TFrmFind() {
  if (FrmFind == this) FrmFind = nullptr;
}

void TFrmFind::FirstShown() { WebBrowser1->Navigate(URL); }

void TFrmFind::closeEvent(QCloseEvent* Event) {
  Event->ignore();
  hide();
}

bool ShowFindBrowser(int Left, int Top, int Width, int Height, const std::string& URL) {
  if (FrmFind) {
    FrmFind->setGeometry(Left, Top, Width, Height);
    FrmFind->URL = URL;
    FrmFind->show();
    FrmFind->WebBrowser1->Navigate(URL);
    FrmFind->raise();
  } else {
    FrmFind = new TFrmFind(Left, Top, Width, Height, URL);
    FrmFind->show();
    FrmFind->raise();
  }
  return true;
}

// The destructor clears FrmFind, so the next ShowFindBrowser makes a new window.
void CloseFindBrowser() { delete FrmFind; }

void InstallFindBrowserHooks() {
  g_PanelHooks.ShowFindBox = [](TFrmSkin*, int X, int Y, int Width, int Height, const std::string& Address) {
    ShowFindBrowser(X, Y, Width, Height, Address);
  };
}
