/*
 * Writes an encrypted file of generated reminders to the temp folder, loads it into a TEventDB and
 * points the global clock, store and pending list at the result. Each reminder depends only on its
 * index, so equal sizes give equal data. BenchStore keeps one store per size and redirects the
 * globals on every call, so asking for another size takes them away from the store used before.
 */
#include "bench/BenchStore.h"

#include <filesystem>
#include <map>

#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkEncrypt.h"

namespace {

// The value goes in unescaped, so callers pass text that is already valid XML.
std::string Child(const char* name, const std::string& value) {
  return "      <" + std::string(name) + ">" + value + "</" + name + ">\r\n";
}
// Flags and integers convert to double and land here too.
std::string Child(const char* name, double value) { return Child(name, FloatToStr(value)); }

// One reminder element in the store's layout.
std::string RemindElement(int i) {
  static const int kinds[] = {0, 5, 6, 1, 3, 2, 2, 3, 4, 4};  // the file's coding
  const int kind = kinds[i % 10];
  const bool lunar = i % 10 == 4 || i % 10 == 9;
  // Kind 5 falls only on odd i, so its interval is 30 or 60: i = 1 gives 30, i = 11 gives 60.
  const int every = kind == 5 ? 15 * (1 + i % 4) : 1 + i % 3;
  // Whole days plus half-hour steps: i = 101 adds 87 days and 5/48 of a day, giving 2014-08-27
  // 11:00.
  TDateTime start = BenchMoment(2014, 6, 1, 8, 30) + (i * 37) % 3650 + (i % 48) / 48.0;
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

}  // namespace

TDateTime BenchMoment(int y, int m, int d, int h, int n) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

TBenchStore::TBenchStore(int Reminders)
    : folder((std::filesystem::temp_directory_path() / ("tandrel-event-bench-" + std::to_string(Reminders))).string() +
             "/"),
      file(folder + "data.dat"),
      clock(BenchMoment(2024, 5, 20, 14, 3) + 7.0 / SecsPerDay) {
  InstallClock(&clock);
  // Clears what an interrupted run may have left under the same name.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n<Data ver=\"1.0\">\r\n  <ToDo/>\r\n  <Remind>\r\n";
  for (int i = 0; i < Reminders; ++i) text += RemindElement(i);
  EncryptTextToFile(file, text + "  </Remind>\r\n</Data>\r\n", g_DataPassPhrase);
  db = std::make_unique<TEventDB>(file);
  // Both globals are set before Rebuild, which is handed no store.
  g_EventDB = db.get();
  g_RemindList = &pending;
  pending.Rebuild(0);  // stores the alarms of today
}

TBenchStore::~TBenchStore() {
  // The globals are cleared while db and pending still exist, since members are destroyed after
  // this body.
  g_EventDB = nullptr;
  g_RemindList = nullptr;
  InstallClock(nullptr);
  std::filesystem::remove_all(folder);
}

TBenchStore& BenchStore(int Reminders) {
  static std::map<int, std::unique_ptr<TBenchStore>> stores;
  // A new size yields a null entry, which marks a store still to be built.
  std::unique_ptr<TBenchStore>& store = stores[Reminders];
  if (!store) store = std::make_unique<TBenchStore>(Reminders);
  InstallClock(&store->clock);
  g_EventDB = store->db.get();
  g_RemindList = &store->pending;
  return *store;
}
