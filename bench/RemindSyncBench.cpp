// One reminder synchronisation of 1,000 local reminders that the service
// lacks and 1,000 service reminders that the store lacks, against the fake
// service on loopback, on the GUI thread as the program runs it: 1,000 adds
// on the service, 1,000 reminders added here. Prints the run's wall and CPU
// time (of the whole process, the fake service's threads too), the requests
// sent and what each side holds afterwards. The folders lie in memory where
// there is a /dev/shm: the fake service commits each request to its store,
// and on a disk that wait is the peer's time, not the program's.
//   remind_sync_bench [LOCAL SERVICE]
#include <QApplication>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "events/ItemMgr.h"
#include "events/uXml.h"
#include "online/uRemindSync.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"

namespace {

// User and system time of every thread of the process so far.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int local = argc > 2 ? std::atoi(argv[1]) : 1000, remote = argc > 2 ? std::atoi(argv[2]) : 1000;

  std::string folderTemplate =
      (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string()) +
      "/remindsyncbench.XXXXXX";
  const std::string folder = std::string(mkdtemp(folderTemplate.data())) + "/";
  g_DataPath = folder + "data/";
  g_ResPath = folder + "res/";
  ForceDirectories(g_DataPath);
  ForceDirectories(g_ResPath + "Sounds");
  TFakeClock clock(EncodeDate(2025, 3, 10) + EncodeTime(9, 0, 0, 0));
  InstallClock(&clock);

  TEventDB store(g_DataPath + "data.dat");
  ItemManager log(1, g_DataPath);
  g_EventDB = &store;
  g_RemindItemMgr = &log;
  {
    TEventDB::TSaveBatch batch(store);
    for (int i = 1; i <= local; ++i) {
      TRemindRec r;
      r.Caption = "本地提醒 " + IntToStr(i);
      r.Desc = "带上报告";
      r.StartTime = EncodeDate(2025, 3, 1 + i % 28) + EncodeTime(8 + i % 12, 0, 0, 0);
      r.RecurringType = static_cast<TRecurringType>(i % 7);
      r.RecurringNum = 1;
      r.Params = "SkinFile=default\x01PlaySound=ding.wav";
      r.LastModifiedTime = EncodeDate(2025, 3, 1);
      store.AddRemindWithId(r, IntToStr(i));
    }
  }

  fake::TFakeService service(folder);
  service.Exec("begin");
  for (int i = 0; i < remote; ++i)
    service.Exec(
        "insert into SyncRemind (USERID, CALENDARID, SUBJECT, NOTES, STARTTIME, ENDTIME, REMINDERBEFORE,"
        " REMINDERBEFORETYPE, VELLORAREMINDWINDOW, VELLORAREMINDMUSIC, VELLORAREMINDACTION, WBEMAIL, WBSMS, TIMEUNIT,"
        " INTERVAL, WEEKSELECT, CALENDRIC, LASTEDITTIME) values ('1001', :ID, :SUBJECT, '', '2025-03-20 08:00:00',"
        " '4333-09-09 00:00:00', '15', '0', 'default', '', 'Action_Sys_VoiceTime', '0', '0', '1', 'null', '', '0',"
        " '2025-03-02 10:00:00')",
        {{"ID", int64_t{5000 + i}}, {"SUBJECT", "服务器提醒 " + IntToStr(i)}});
  service.Exec("commit");
  service.Start();
  g_WebURL = service.Address();

  int steps = 0;
  TSyncCallbacks callbacks;
  callbacks.StepGauge = [&steps] { ++steps; };
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool complete = SyncReminders("1001", callbacks);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuBefore;

  std::printf("%d local, %d service reminders: %s in %.2f s wall, %.2f s CPU (%d steps, %zu requests)\n", local,
              remote, complete ? "complete" : "stopped", seconds, cpu, steps, service.Requests().size());
  std::printf("afterwards: %d reminders here, %zu on the service\n", store.RemindCount(),
              service.Select("select 1 from SyncRemind").size());
  service.Stop();
  g_EventDB = nullptr;
  g_RemindItemMgr = nullptr;
  InstallClock(nullptr);
  std::filesystem::remove_all(folder);
  return complete ? 0 : 1;
}
