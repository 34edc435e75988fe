/*
 * Opens the event store in a test folder, reads and writes its enciphered file as plain text, and
 * records warning boxes. StoreTest's constructor points the program-wide clock, logs and pending
 * list at its own members, Open does the same for the store, and the destructor clears these
 * pointers before the members go. TRecordedWarnings installs itself and its message table in the
 * same way.
 */
#include "tests/events/EventsTestSupport.h"

#include <QCoreApplication>

#include "wkUnits/wkEncrypt.h"

std::string StoreText(const std::string& fileName) {
  std::string text;
  DecryptFileToText(fileName, g_DataPassPhrase, text);
  return text;
}

void WriteStoreText(const std::string& fileName, const std::string& text) {
  EncryptTextToFile(fileName, text, g_DataPassPhrase);
}

TRemindRec MakeRemind(TRecurringType type, int every, TDateTime start, const std::string& caption) {
  TRemindRec r;
  r.Caption = caption;
  r.RecurringType = type;
  r.RecurringNum = every;
  r.StartTime = start;
  return r;
}

std::string Fields(const TRemindRec& r) {
  // Milliseconds are included, so two times that differ only below a second compare unequal.
  auto time = [](TDateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t); };
  return "ID=" + r.ID + " Caption=" + r.Caption + " Desc=" + r.Desc + " Start=" + time(r.StartTime) +
         " Remind=" + time(r.RemindTime) + " Modified=" + time(r.LastModifiedTime) +
         " Type=" + std::to_string(r.RecurringType) + " Num=" + std::to_string(r.RecurringNum) +
         " Lunar=" + std::to_string(r.isLunar) + " Finished=" + std::to_string(r.isFinished) +
         " Overdue=" + std::to_string(r.isOverdueRemind) + " Params=" + r.Params + " End=" + time(r.EndTime) +
         " WeekN=" + r.WeekN + " Email=" + std::to_string(r.isEmail) + " SMS=" + std::to_string(r.isSMS) +
         " Ahead=" + std::to_string(r.AheadMinutes) + "/" + std::to_string(r.AheadType) +
         " HasEnd=" + std::to_string(r.isHaveFinishTime) + " NoSync=" + std::to_string(r.isNoSyncData);
}

StoreTest::StoreTest() {
  InstallClock(&clock);
  g_RemindItemMgr = &remindLog;
  g_TodoItemMgr = &todoLog;
  g_RemindList = &pending;
}

StoreTest::~StoreTest() {
  g_EventDB = nullptr;
  g_RemindList = nullptr;
  g_RemindItemMgr = g_TodoItemMgr = nullptr;
  InstallClock(nullptr);
}

TEventDB& StoreTest::Open() {
  // Cleared first, so the global does not name a store being destroyed; the old one must finish
  // writing before the new one reads the same file.
  g_EventDB = nullptr;
  store.reset();  // the run before ends, with its last write
  store = std::make_unique<TEventDB>(DataFile());
  g_EventDB = store.get();
  return *store;
}

void StoreTest::FailABackgroundWrite() {
  // The change itself succeeds: the failed write shows only in WaitForWrites, and the event loop
  // then delivers it to the store. Open must have run before.
  ASSERT_TRUE(store->BumpTodoAutoID());
  EXPECT_FALSE(store->WaitForWrites());
  QCoreApplication::processEvents();
}

namespace {

TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

}  // namespace

TRecordedWarnings::TRecordedWarnings(const std::vector<std::string>& Messages)
    : table_(&owner_, false, Lines(Messages)) {
  table_.SetLangFileName(dir_ / "language.ini");
  InstallMessageTable(&table_);
  InstallAppServices(this);
}

TRecordedWarnings::~TRecordedWarnings() {
  InstallAppServices(nullptr);
  InstallMessageTable(nullptr);
}

int TRecordedWarnings::MessageBox(const std::string& Msg, const std::string& Title, bool) {
  Shown.push_back(Title + "|" + Msg);
  // Answers at once, so no modal loop holds up the test.
  return 1;
}
