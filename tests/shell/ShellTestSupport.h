#pragma once
// A main window whose package installers (not part of this build yet) only
// record what they were handed, the machine a started main window finds, and
// an answerer of message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/win/SystemRoots.h"
#include "shell/FormMain.h"
#include "tests/FakeTimeServer.h"
#include "tests/HttpPeer.h"
#include "tests/RecordingSystemClock.h"
#include "tests/ShownText.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkNetInfo.h"

class RecordingFrmMain : public TFrmMain {
 public:
  void InstallSkinPackage(const std::string& FileName, std::string& SkinFile) override {
    skinPackages.push_back(FileName);
    trayVisibleAtInstall = CoolTrayIcon->Visible();
    SkinFile.clear();
  }
  void InstallResourcePackage(const std::string& FileName) override { resourcePackages.push_back(FileName); }

  std::vector<std::string> skinPackages;
  std::vector<std::string> resourcePackages;
  bool trayVisibleAtInstall = false;
};

// The main window with its pages built, as the start leaves it once the
// panels are shown, and with the pages made at their first showing.
class PagedFrmMain : public RecordingFrmMain {
 public:
  PagedFrmMain() {
    CreatePages();
    for (int page : {7, 13}) EnsurePage(page);
  }
};

// A route table under root ("<root>/net/route") with a default route when
// connected, read by the network's state in place of the system's.
inline void RouteTable(const std::string& root, bool connected) {
  std::string table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  if (connected) table += "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  ForceDirectories(root + "net");
  WriteBytes(root + "net/route", table);
}

// The machine as a main window started by a test finds it, while the object
// lives: offline (a route table without a default route under root, read in
// place of the system's), so that the start fetches nothing from the maker's
// service (advertisement, update check, weather); the maker's site, which the
// start asks for the city of the machine's address, is a local server without
// pages (MakerSite), so the lookup fails at once; the start's clock adjustment
// asks a local time server and sets a clock that only records.
class TOfflineMachine {
 public:
  explicit TOfflineMachine(const std::string& root) {
    RouteTable(root, false);
    win::SetProcRoot(root);
    timeServer_.Serve(
        [](const std::string& request) { return std::vector<std::string>{SntpReply(request, std::time(nullptr))}; });
    g_NetTimeServer = "127.0.0.1";
    g_NetTimePort = timeServer_.Port();
    MakerSite.Start();
    g_MakerSiteURL = MakerSite.Url("");
    win::InstallSystemClock(&Clock);
  }
  ~TOfflineMachine() {
    win::InstallSystemClock(nullptr);
    std::tie(g_NetTimeServer, g_NetTimePort, g_MakerSiteURL) = saved_;
    win::SetProcRoot("");
  }
  TOfflineMachine(const TOfflineMachine&) = delete;
  TOfflineMachine& operator=(const TOfflineMachine&) = delete;

  TRecordingSystemClock Clock;
  THttpPeer MakerSite;

 private:
  const std::tuple<std::string, unsigned short, std::string> saved_{g_NetTimeServer, g_NetTimePort, g_MakerSiteURL};
  TFakeTimeServer timeServer_;
};

// Answers every modal message box that appears with the button of `role`.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(QMessageBox::ButtonRole role) {
    QObject::connect(&timer_, &QTimer::timeout, [this, role] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box == answered_) return;
      answered_ = box;
      ++count;
      texts.push_back(box->text().toStdString());
      shown.push_back(ShownText(box->text(), box->textFormat()));
      titles.push_back(box->windowTitle().toStdString());
      for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role) button->click();
    });
    timer_.start(5);
  }
  int count = 0;
  std::vector<std::string> texts, titles;  // UTF-8
  std::vector<std::string> shown;          // GBK, as the box lays its text out

 private:
  QTimer timer_;
  // Cleared when the box goes, so a next box at the same address is answered.
  QPointer<QMessageBox> answered_;
};

// A legacy schedule line (36 fields joined by character 5): a one-off
// reminder from 2024-05-20 09:00 with its caption.
inline std::string LegacyLine(const std::string& caption) {
  const std::vector<std::string> f = {
      "7", caption, "desc", "note",    "skRemind", "0", "45432.375", "0", "sekNone",   "0", "0",       "0", "0",
      "0", "0",     "0",    "0",       "0",        "0", "0",         "0", "srkMinute", "0", "srkNone", "0", "",
      "0", "",      "1",    "srkNone", "1",        "0", "0000000",   "0", "srkNone",   "0"};
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "\x05" : "") + f[i];
  return line;
}
