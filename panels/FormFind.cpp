#include "panels/FormFind.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "panels/uPanelHooks.h"
#include "platform/vcl/WebView.h"

TFrmFind* FrmFind = nullptr;

TFrmFind::TFrmFind(int Left, int Top, int Width, int Height, const std::string& URL)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), WebBrowser1(new vcl::TWebView(this)), URL(URL) {
  setObjectName(QStringLiteral("FrmFind"));
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(WebBrowser1);
  setGeometry(Left, Top, Width, Height);
}

TFrmFind::~TFrmFind() {
  if (FrmFind == this) FrmFind = nullptr;
}

void TFrmFind::showEvent(QShowEvent*) {
  if (shown_) return;
  shown_ = true;
  WebBrowser1->Navigate(URL);
}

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

void CloseFindBrowser() { delete FrmFind; }

void InstallFindBrowserHooks() {
  g_PanelHooks.ShowFindBox = [](TFrmSkin*, int X, int Y, int Width, int Height, const std::string& Address) {
    ShowFindBrowser(X, Y, Width, Height, Address);
  };
}
