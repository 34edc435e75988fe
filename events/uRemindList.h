#pragma once
// Today's pending reminders, ordered by alarm time, with the next one to
// fire: the main loop compares the clock with NextTime only.
#include <string>

#include "events/uXml.h"
#include "platform/rtl/Classes.h"
#include "wkUnits/wkHolidays.h"  // FreeListObjects

// The object of a pending entry and of the panels' reminder lists: a copy of
// the reminder as it was when the entry was made.
class TRemindType : public TObject {
 public:
  TRemindRec Remind;
};

class TRemindList {
 public:
  TRemindList();
  TRemindList(const TRemindList&) = delete;
  TRemindList& operator=(const TRemindList&) = delete;

  int Count() const { return List.Count(); }
  // A reset record, or an empty text, for an index out of range.
  void GetRemind(int Index, TRemindRec& Remind) const;
  void SetRemind(int Index, const TRemindRec& Remind);
  void GetCaption(int Index, std::string& Caption) const;

  // The pending entries of g_EventDB for Date's day (0: today), then FindNext;
  // alarms from DueSince (0: now) on keep their times.
  void Rebuild(TDateTime Date, TDateTime DueSince = 0);
  // Brings the list in line with one changed, new or fired reminder: its
  // entry goes when its alarm does not lie on Date's day (0: today), and is
  // (re)placed in time order when it does. A finished reminder whose alarm
  // is later than Date (0: now) goes too. True when the list changed.
  bool ApplyRemind(const TRemindRec& Remind, TDateTime Date);
  // NextIndex and NextTime: the first entry whose alarm is later than Date
  // (0: now); -1 and 0 when none is.
  void FindNext(TDateTime Date);

  // Display texts, each with its TRemindType (owned).
  TStringList List;
  int NextIndex = -1;
  TDateTime NextTime = 0;
};

// "[hh:mm] Caption" for an alarm with a time of day, else the caption;
// "[<overdue>] Caption" for an overdue entry.
std::string RemindDisplayText(const TRemindRec& Remind, bool Overdue);

// The list icon of a reminder: 1 finished; recurring: 2 when its alarm lies
// before today, else 3; one-off: 2 when its alarm has passed, else 0.
int RemindState(const TRemindRec& Remind);

// The program's pending list, created by the main window; nullptr before.
extern TRemindList* g_RemindList;
