// A login to a service that never answers, made on the GUI thread while a
// reminder comes due: how long the login takes to give up, and how late after
// its second the reminder's note opens meanwhile.
#include <benchmark/benchmark.h>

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
#include "shell/PubLib.h"
#include "tools/fakeservice/FakeService.h"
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

}  // namespace
