// The event store over a damaged or hostile data file, on a stopped clock:
// the input enciphered as the program writes it (or, after a first byte 0,
// the file's bytes as they stand). Every task and reminder reads; a store
// that read its file saves it and reads the same records back; a changed
// reminder reads back as written; the day's pending list and the month's
// marks build.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SameRecords.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// Every record of the store, in document order.
void ReadAll(const TEventDB& db, std::vector<TTodoRec>& todos, std::vector<TRemindRec>& reminds) {
  for (int i = 0; i < db.TodoCount(); ++i) {
    db.GetTodoByIndex(i, todos.emplace_back());
    TTodoRec byId;
    db.GetTodo(todos.back().ID, byId);
  }
  for (int i = 0; i < db.RemindCount(); ++i) {
    db.GetRemindByIndex(i, reminds.emplace_back());
    TDateTime alarm = -1;
    if (!db.GetRemindTimeByIndex(i, alarm) || alarm != reminds.back().RemindTime) std::abort();
    TRemindRec byId;
    db.GetRemind(reminds.back().ID, byId);
  }
}

void Clear(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 7, 0)};
  InstallClock(&clock);
  const std::string folder = fuzz::ScratchFolder();
  Clear(folder);
  const std::string file = folder + "data.dat";
  if (size > 0 && data[0] == 0)
    fuzz::WriteScratchFile("data.dat", data + 1, size - 1);
  else if (!EncryptTextToFile(file, fuzz::Text(data, size), g_DataPassPhrase))
    std::abort();

  TEventDB db(file);
  std::vector<TTodoRec> todos;
  std::vector<TRemindRec> reminds;
  ReadAll(db, todos, reminds);
  if (!db.LoadError().empty()) return 0;

  // What is saved reads back as it was.
  if (!db.Save()) std::abort();
  {
    const TEventDB again(file);
    if (!again.LoadError().empty()) std::abort();
    std::vector<TTodoRec> todos2;
    std::vector<TRemindRec> reminds2;
    ReadAll(again, todos2, reminds2);
    if (todos2.size() != todos.size() || reminds2.size() != reminds.size()) std::abort();
    for (size_t i = 0; i < todos.size(); ++i)
      if (!Same(todos[i], todos2[i])) std::abort();
    for (size_t i = 0; i < reminds.size(); ++i)
      if (!Same(reminds[i], reminds2[i])) std::abort();
  }

  // A changed reminder reads back as written, here and from the file.
  if (!reminds.empty()) {
    TRemindRec changed = reminds.front();
    changed.Caption += "<&>";
    changed.RecurringNum += changed.RecurringNum < 1000 ? 1 : -1;
    changed.isFinished = !changed.isFinished;
    changed.LastModifiedTime = clock.Now() - 1;
    if (db.UpdateRemind(changed, changed.LastModifiedTime)) {
      TRemindRec back;
      db.GetRemind(changed.ID, back);
      changed.LastModifiedTime = back.LastModifiedTime;
      back.ID = changed.ID;
      if (!Same(back, changed)) std::abort();
      if (!db.WaitForWrites()) std::abort();
      const TEventDB again(file);
      TRemindRec stored;
      again.GetRemind(changed.ID, stored);
      stored.ID = changed.ID;
      if (!Same(stored, back)) std::abort();
    }
  }

  TStringList pending;
  db.BuildPendingList(pending, clock.Now());
  FreeListObjects(pending);
  TStringList marks;
  db.BuildMonthMarks(marks, clock.Now());
  std::vector<TCalendarLink> links;
  db.MonthRemindLinks(links, clock.Now());
  db.MonthTodoLinks(marks, clock.Now());
  return 0;
}
