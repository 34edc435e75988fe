// A login to a service that never answers, made on the GUI thread while a
// reminder comes due: how long the login takes to give up, and how late after
// its second the reminder's note opens meanwhile. And the CPU the GUI thread
// spends per second while a GET waits for a peer that never answers.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "bench/BenchMain.h"
#include "events/FormAct_Win_Note.h"
#include "events/uEventTime.h"
#include "events/uRemindList.h"
#include "events/uXml.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "shell/FormMain.h"
#include "shell/MainSettings.h"
#include "platform/vcl/Threads.h"
#include "shell/PubLib.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"

namespace {

using Clock = std::chrono::system_clock;

bool NoteOpen(const std::string& ID) { return FindNoteWindow(ID) != nullptr; }

void CloseNotes() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("TFrmAct_Win_Note")) w->deleteLater();
}

void BM_UnansweredLoginWhileAReminderComesDue(benchmark::State& state) {
  const std::string folder = (std::filesystem::temp_directory_path() / "tandrel-service-wait/").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ResetPubLibVariables();
  ResetSettingVariables();
  g_AppPath = g_DataPath = folder;
  PlayVoiceTime = PlayVoiceTimeHalf = AutoCleanUpMem = false;
  fake::TFakeService service(folder);
  service.Hold("login.action");
  service.Start();
  g_WebURL = service.Address();
  g_EventDB = new TEventDB(folder + "data.dat");
  g_RemindList = new TRemindList;
  g_TodayDate = Date();
  g_CurDate = Now();
  TFrmMain form;  // its one-second timer is the main loop; it frees the stores
  double replySeconds = 0, lateMs = 0, worstLateMs = 0;
  for (auto _ : state) {
    // A one-off reminder at a whole second three seconds on.
    const int64_t dueSecond = CeilDateTimeToSeconds(Now()) + 3;
    TRemindRec remind;
    remind.Caption = "due during the wait";
    remind.RecurringNum = 1;
    remind.StartTime = SecondsToDateTime(dueSecond);
    g_EventDB->AddRemind(remind);
    g_RemindList->Rebuild(0);
    const auto dueWall =
        Clock::now() + std::chrono::milliseconds(dueSecond * 1000 - DateTimeToMilliseconds(Now()));
    Clock::time_point opened{};
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (opened == Clock::time_point{} && NoteOpen(remind.ID)) opened = Clock::now();
    });
    watch.start();
    const auto start = std::chrono::steady_clock::now();
    if (ServiceLogin("demo", "demo-pass")) state.SkipWithError("the held login answered");
    replySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    watch.stop();
    if (opened == Clock::time_point{}) {
      state.SkipWithError("the reminder did not fire during the wait");
      break;
    }
    lateMs = std::chrono::duration<double, std::milli>(opened - dueWall).count();
    worstLateMs = std::max(worstLateMs, lateMs);
    CloseNotes();
    service.Release();
  }
  state.counters["reply_s"] = replySeconds;
  state.counters["fired_late_ms"] = lateMs;
  state.counters["worst_late_ms"] = worstLateMs;
  state.SetLabel("limit " + std::to_string(g_ServiceTimeLimit.count() / 1000) + " s");
}
BENCHMARK(BM_UnansweredLoginWhileAReminderComesDue)->Iterations(3)->Unit(benchmark::kSecond);

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Arg 0: GetIDHTTPStr to a loopback port that takes connections and never
// answers them, given up at g_HTTPTimeLimit. Arg 1: the polling wait
// GetIDHTTPStr made before (vcl::WaitUntil) for as long.
void BM_GuiThreadCpuWhileAGetWaits(benchmark::State& state) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    state.SkipWithError("no loopback port");
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never";
  const auto saved = g_HTTPTimeLimit;
  g_HTTPTimeLimit = std::chrono::seconds(2);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (state.range(0) == 0) {
      if (!GetIDHTTPStr(url).empty()) state.SkipWithError("the peer answered");
    } else {
      vcl::WaitUntil([] { return false; }, g_HTTPTimeLimit);
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ThreadCpuSeconds() - cpuStart;
  }
  g_HTTPTimeLimit = saved;
  close(listener);
  state.counters["gui_cpu_ms_per_s"] = wall > 0 ? cpu * 1000 / wall : 0;
  state.SetLabel(state.range(0) == 0 ? "GetIDHTTPStr" : "polling wait");
}
BENCHMARK(BM_GuiThreadCpuWhileAGetWaits)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
