#pragma once
// Shared pieces of the event store's tests: dates, a store in a fresh folder
// on a stopped clock, and the plain text of its file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "events/ItemMgr.h"
#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"

// A date-time; before 1899-12-30 the fraction is the time of day, as the
// runtime has it.
inline TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  const TDateTime date = EncodeDate(y, m, d), time = EncodeTime(h, n, s, 0);
  return date < 0 ? date - time : date + time;
}

// The deciphered text of a store file.
std::string StoreText(const std::string& fileName);
// Writes Text enciphered as a store file.
void WriteStoreText(const std::string& fileName, const std::string& text);

// A reminder of the given unit and interval from Start, no lead time.
TRemindRec MakeRemind(TRecurringType type, int every, TDateTime start, const std::string& caption = "r");
// Every field of a reminder, for comparisons that show what differs.
std::string Fields(const TRemindRec& r);

// A folder holding "data.dat" and "ItemMgr.ini", the clock stopped at
// 2024-05-20 14:03:07, and the program-wide store, logs and pending list
// pointing at this folder's (installed by Open, removed at the end).
class StoreTest : public testing::Test {
 protected:
  StoreTest();
  ~StoreTest() override;

  // A new store on the folder's file, as at a start of the program; the
  // one before is gone.
  TEventDB& Open();
  std::string DataFile() const { return dir / "data.dat"; }
  std::string LogFile() const { return dir / "ItemMgr.ini"; }

  TempDir dir;
  TFakeClock clock{DT(2024, 5, 20, 14, 3, 7)};
  std::unique_ptr<TEventDB> store;
  ItemManager remindLog{1, dir.Path()}, todoLog{2, dir.Path()};
  TRemindList pending;
};
