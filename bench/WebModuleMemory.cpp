// The resident memory of the web views before and after the first web
// window, and the time that window takes: the program's pages that hold a web
// view but show no page keep the engine and the GL driver out. Prints the
// resident set (VmRSS, MB), the threads, which of the engine's and the GL
// driver's libraries are mapped and the proportional memory of the engine's
// processes (render processes, zygotes) at three points:
//   start      the application object with one plain window of text shown
//              (what every window costs: fonts, style, backing store)
//   idle       four views as the main window keeps them: three hidden with
//              a fetched page, one shown on the blank page
//   first page one view shown with a page, once the engine has drawn it
// and the milliseconds from asking for that page to its colour on the screen.
// Run it on the display the figures are for (Xvfb with GL, say).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vcl/WebView.h"

namespace {

// A line of a /proc file ("VmRSS:", "Threads:"), its number.
double Field(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
  return 0;
}
double Status(const std::string& key) { return Field("/proc/self/status", key); }

// The proportional resident memory (Pss, MB) of the processes below this one:
// the engine's zygotes and render processes.
double ChildrenMB() {
  double kb = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0 || pid == getpid()) continue;
    const std::string proc = entry.path().string();
    for (pid_t up = pid; up > 1;) {
      up = pid_t(Field("/proc/" + std::to_string(up) + "/status", "PPid:"));
      if (up == getpid()) {
        kb += Field(proc + "/smaps_rollup", "Pss:");
        break;
      }
    }
  }
  return kb / 1024.0;
}

std::string MappedLibraries() {
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  std::string mapped;
  for (const char* library : {"libQt6WebEngineCore", "libGLX_mesa", "swrast_dri", "libLLVM"})
    if (text.find(std::string("/") + library) != std::string::npos) mapped += std::string(" ") + library;
  return mapped.empty() ? " none" : mapped;
}

void Print(const char* point, double startMB) {
  const double mb = Status("VmRSS:") / 1024.0;
  std::printf("%-10s %6.1f MB (%+6.1f), %3.0f threads, mapped:%s; processes below %.1f MB\n", point, mb,
              mb - startMB, Status("Threads:"), MappedLibraries().c_str(), ChildrenMB());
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
  const double start = Status("VmRSS:") / 1024.0;
  Print("start", start);

  vcl::TWebView pages[3];
  for (vcl::TWebView& page : pages) page.Navigate("http://127.0.0.1:9/page", "<p>a fetched page</p>");
  vcl::TWebView blank;
  blank.resize(400, 300);
  blank.show();
  blank.Navigate("about:blank");
  Settle(1000);
  Print("idle", start);

  vcl::TWebView web;
  web.resize(400, 300);
  web.move(420, 0);
  web.show();
  Settle(500);
  QElapsedTimer drawn;
  drawn.start();
  web.Navigate("http://127.0.0.1:9/page", "<html><body style=\"background:#20a040\">a page</body></html>");
  const auto green = [&web] {
    const QImage seen = web.grab().toImage();
    return seen.pixelColor(seen.width() / 2, seen.height() / 2) == QColor(0x20, 0xa0, 0x40);
  };
  while (!green() && drawn.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const qint64 ms = drawn.elapsed();
  Settle(1000);
  Print("first page", start);
  std::printf("first page drawn after %lld ms\n", static_cast<long long>(ms));
  return green() ? 0 : 1;
}
