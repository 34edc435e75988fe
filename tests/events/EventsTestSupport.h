#pragma once
// Shared pieces of the event store's tests: dates, a store in a fresh folder
// on a stopped clock, the plain text of its file, and the warnings shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "events/ItemMgr.h"
#include "events/uRemindList.h"
#include "events/uXml.h"
#include "platform/rtl/DateTime.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkMsgLangRes.h"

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
  // A change whose write fails (the caller makes it fail), taken up as on
  // the GUI thread: the store is put back and warns, and from then on each
  // change waits for its own save.
  void FailABackgroundWrite();
  std::string DataFile() const { return dir / "data.dat"; }
  std::string LogFile() const { return dir / "ItemMgr.ini"; }

  TempDir dir;
  TFakeClock clock{DT(2024, 5, 20, 14, 3, 7)};
  std::unique_ptr<TEventDB> store;
  ItemManager remindLog{1, dir.Path()}, todoLog{2, dir.Path()};
  TRemindList pending;
};

// The main window's warning boxes as "Title|Text" lines, with a message
// table of Messages ("Name=Text") for GetLangString, its language file in a
// fresh folder; both are installed while it lives.
class TRecordedWarnings final : public TAppServices {
 public:
  explicit TRecordedWarnings(const std::vector<std::string>& Messages);
  ~TRecordedWarnings() override;
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string& Title, bool) override;

  std::vector<std::string> Shown;

 private:
  TempDir dir_;
  QWidget owner_;
  TwkMsgLangRes table_;
};

// Runs Open, which shows a modal dialog, and hands the dialog to Act once it
// shows; a dialog still open after five seconds is closed. Nothing is left
// to run after Open returns, also when it showed nothing.
template <typename TDialog>
bool AnswerDialog(const std::function<bool()>& Open, const std::function<void(TDialog&)>& Act) {
  QTimer act, guard;
  act.setSingleShot(true);
  guard.setSingleShot(true);
  QObject::connect(&act, &QTimer::timeout, [&] {
    if (auto* shown = qobject_cast<TDialog*>(QApplication::activeModalWidget())) Act(*shown);
  });
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
  });
  act.start(0);
  guard.start(5000);
  return Open();
}
