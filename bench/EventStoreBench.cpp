// The event store with 10,000 reminders of mixed kinds: loading and saving
// data.dat, rebuilding today's pending list, the month marks of a month, and
// the next occurrence of a per-minute reminder started ten years ago.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkEncrypt.h"

namespace {

constexpr int kReminders = 10000;

TDateTime Moment(int y, int m, int d, int h = 0, int n = 0) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

std::string Child(const char* name, const std::string& value) {
  return "      <" + std::string(name) + ">" + value + "</" + name + ">\r\n";
}
std::string Child(const char* name, double value) { return Child(name, FloatToStr(value)); }

// One reminder element in the store's layout. The kinds cycle through
// one-offs, every unit and lunar months and years; starts spread over the
// last ten years, some with an end date, a lead time, or finished.
std::string RemindElement(int i) {
  static const int kinds[] = {0, 5, 6, 1, 3, 2, 2, 3, 4, 4};  // the file's coding
  const int kind = kinds[i % 10];
  const bool lunar = i % 10 == 4 || i % 10 == 9;
  const int every = kind == 5 ? 15 * (1 + i % 4) : 1 + i % 3;
  TDateTime start = Moment(2014, 6, 1, 8, 30) + (i * 37) % 3650 + (i % 48) / 48.0;
  if (kind == 0) start += 3000;  // one-offs lie ahead
  const bool hasEnd = i % 7 == 0;
  const std::string id = std::to_string(i + 1);
  return "    <" + id + ">\r\n" + Child("Caption", "提醒 " + id) +
         Child("Desc", "第一行\r\n第二行 with &lt;some&gt; &amp; text") + Child("StartTime", start) +
         Child("RemindTime", 0.0) + Child("RecurringType", kind) + Child("RecurringNum", every) +
         Child("isLunar", lunar) + Child("isFinished", i % 25 == 0) +
         Child("Params", "SkinFile=default\x01PlaySound=ring.wav") +
         Child("isOverdueRemind", i % 4 == 0) + Child("EndTime", hasEnd ? start + 400 : 0) +
         Child("WeekN", i % 2 ? "1,3,5" : "0,6") + Child("isEmail", 0) + Child("isSMS", 0) +
         Child("AheadMinutes", i % 5 == 0 ? 10 : 0) + Child("AheadType", 0) + Child("isHaveFinishTime", hasEnd) +
         Child("isNoSyncData", 0) + Child("LastModifiedTime", start) + "    </" + id + ">\r\n";
}

struct Fixture {
  std::string folder = (std::filesystem::temp_directory_path() / "tandrel-event-bench").string() + "/";
  std::string file = folder + "data.dat";
  TFakeClock clock{Moment(2024, 5, 20, 14, 3) + 7.0 / SecsPerDay};
  std::unique_ptr<TEventDB> db;
  TRemindList pending;

  Fixture() {
    InstallClock(&clock);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n<Data ver=\"1.0\">\r\n  <ToDo/>\r\n  <Remind>\r\n";
    for (int i = 0; i < kReminders; ++i) text += RemindElement(i);
    EncryptTextToFile(file, text + "  </Remind>\r\n</Data>\r\n", g_DataPassPhrase);
    db = std::make_unique<TEventDB>(file);
    g_EventDB = db.get();
    g_RemindList = &pending;
    pending.Rebuild(0);  // stores the alarms of today
  }
  ~Fixture() {
    g_EventDB = nullptr;
    g_RemindList = nullptr;
    InstallClock(nullptr);
    std::filesystem::remove_all(folder);
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_Load(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    TEventDB db(f.file);
    benchmark::DoNotOptimize(db.RemindCount());
  }
  state.SetLabel(std::to_string(std::filesystem::file_size(f.file) / 1024) + " KiB");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) benchmark::DoNotOptimize(f.db->Save());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    f.pending.Rebuild(0);
    benchmark::DoNotOptimize(f.pending.NextTime);
  }
  state.SetLabel(std::to_string(f.pending.Count()) + " pending");
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

void BM_BuildMonthMarks(benchmark::State& state) {
  Fixture& f = Data();
  TStringList marks;
  for (auto _ : state) {
    f.db->BuildMonthMarks(marks, Moment(2024, 5, 1));
    benchmark::DoNotOptimize(marks.Count());
  }
  state.SetLabel(std::to_string(marks.Count()) + " lines");
}
BENCHMARK(BM_BuildMonthMarks)->Unit(benchmark::kMillisecond);

void BM_NextRemindTimePerMinuteTenYears(benchmark::State& state) {
  TRemindRec r;
  r.RecurringType = srkMinute;
  r.RecurringNum = 1;
  r.StartTime = Moment(2014, 5, 20, 8, 0);
  const TDateTime moment = Moment(2024, 5, 20, 14, 3) + 7.5 / SecsPerDay;
  for (auto _ : state) benchmark::DoNotOptimize(NextRemindTime(r, false, moment));
}
BENCHMARK(BM_NextRemindTimePerMinuteTenYears)->Unit(benchmark::kMicrosecond);

}  // namespace
