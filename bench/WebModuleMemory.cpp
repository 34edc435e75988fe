// The resident memory of the web views before and after the first web
// window: the program's pages that hold a web view but show no page keep the
// engine out. Prints the resident set (VmRSS) at three points, in MB:
//   start      the application object with one plain window of text shown
//              (what every window costs: fonts, style, backing store)
//   idle       four views as the main window keeps them: three hidden with
//              a fetched page, one shown on the blank page
//   first page one view shown with a page, once the engine has drawn it
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/vcl/WebView.h"

namespace {

double ResidentMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel plain(QStringLiteral("<p>a <b>plain</b> window</p>"));
  plain.resize(400, 300);
  plain.show();
  Settle(1000);
  const double start = ResidentMB();

  vcl::TWebView pages[3];
  for (vcl::TWebView& page : pages) page.Navigate("http://127.0.0.1:9/page", "<p>a fetched page</p>");
  vcl::TWebView blank;
  blank.resize(400, 300);
  blank.show();
  blank.Navigate("about:blank");
  Settle(1000);
  const double idle = ResidentMB();

  vcl::TWebView web;
  web.resize(400, 300);
  web.show();
  web.Navigate("http://127.0.0.1:9/page", "<html><head><title>drawn</title></head><body>a page</body></html>");
  QElapsedTimer waited;
  waited.start();
  while (web.PageTitle() != "drawn" && waited.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  Settle(1000);
  const double first = ResidentMB();

  std::printf("start %.1f MB\nidle %.1f MB (%+.1f)\nfirst page %.1f MB (%+.1f), engine loaded: %s\n", start, idle,
              idle - start, first, first - idle, vcl::WebEngineLoaded() ? "yes" : "no");
  return web.PageTitle() == "drawn" ? 0 : 1;
}
