// ratespagepreview APPFOLDER LANGUAGE PAGEFOLDER OUTFOLDER [SECONDS]: the main
// window's rates page in the language LANGUAGE (a folder of APPFOLDER's
// Lang/), its lists read from the portal pages of PAGEFOLDER (stock-sh.html,
// stock-sz.html, industry.html, forex.html) served on 127.0.0.1, saved as
// rates-stocks.png, rates-industry.png, rates-forex.png and rates-work-menu.png;
// with SECONDS, the window then stays up on the first tab that long (for a
// shot of the display).
#include <httplib.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/FormMain.h"
#include "shell/uRatePages.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: ratespagepreview APPFOLDER LANGUAGE PAGEFOLDER OUTFOLDER [SECONDS]\n");
    return 2;
  }
  g_AppPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  g_ResPath = g_AppPath + "Res/";
  const std::string pages = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[3]));
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[4]));
  const int seconds = argc == 6 ? std::atoi(argv[5]) : 0;
  QTemporaryDir data;
  g_IniFile = FromQ(data.path()) + "/Tandrel.ini";
  g_DataPath = FromQ(data.path()) + "/";
  g_WebURL = "127.0.0.1:1";

  httplib::Server portal;
  const auto serve = [&pages](const std::string& File) {
    const std::string body = ReadFileBytes(pages + File);
    return [body](const httplib::Request&, httplib::Response& Res) { Res.set_content(body, "text/html"); };
  };
  const auto sh = serve("stock-sh.html"), sz = serve("stock-sz.html");
  portal.Get("/list/stock.php", [sh, sz](const httplib::Request& Req, httplib::Response& Res) {
    (Req.get_param_value("t") == "sa" ? sz : sh)(Req, Res);
  });
  portal.Get("/list/forex.php", serve("forex.html"));
  portal.Get("/data_stat/market_stat/hyrzf.php", serve("industry.html"));
  const int port = portal.bind_to_any_port("127.0.0.1");
  std::thread listener([&portal] { portal.listen_after_bind(); });
  g_FinancePortalURL = g_IndustryPortalURL = "http://127.0.0.1:" + std::to_string(port);

  bool ok = port > 0;
  const auto shot = [&out](QWidget& Widget, const char* Name) {
    QApplication::processEvents();
    return Widget.grab().save(ToQ(out + Name));
  };
  {
    TFrmMain form;
    form.CreatePages();  // as the start does once the panels are shown
    g_LangName.clear();  // the language is read even when it is the default one
    form.SelectLanguage(Utf8ToGbk(argv[2]));
    form.resize(900, 620);
    form.show();
    form.SelectPage(13);
    if (form.LVStockIclu->topLevelItemCount() > 1) form.LVStockIclu->topLevelItem(1)->setSelected(true);
    ok = shot(form, "rates-stocks.png") && ok;
    form.RzPRate->setCurrentIndex(3);
    ok = shot(form, "rates-industry.png") && ok;
    form.RzPRate->setCurrentIndex(4);
    ok = shot(form, "rates-forex.png") && ok;
    if (auto* work = form.menuBar()->findChild<QMenu*>(QStringLiteral("mmWork"))) {
      work->adjustSize();
      ok = shot(*work, "rates-work-menu.png") && ok;
    }
    if (seconds > 0) {
      form.RzPRate->setCurrentIndex(0);
      QEventLoop wait;
      QTimer::singleShot(seconds * 1000, &wait, &QEventLoop::quit);
      wait.exec();
    }
  }
  portal.stop();
  listener.join();
  return ok ? 0 : 1;
}
