// The one-line text forms of reminders and tasks over the lines of a
// damaged or hostile export file, read as the import reads them, on a
// stopped clock: a line that reads is written and reads back as the same
// record, and a reminder read gets its next alarm, lead time and state.
#include <cstdlib>

#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "events/uXml.h"
#include "platform/rtl/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool Same(const TRemindRec& a, const TRemindRec& b) {
  return a.ID == b.ID && a.Caption == b.Caption && a.Desc == b.Desc && a.StartTime == b.StartTime &&
         a.RemindTime == b.RemindTime && a.LastModifiedTime == b.LastModifiedTime &&
         a.RecurringType == b.RecurringType && a.RecurringNum == b.RecurringNum && a.isLunar == b.isLunar &&
         a.isFinished == b.isFinished && a.isOverdueRemind == b.isOverdueRemind && a.Params == b.Params &&
         a.EndTime == b.EndTime && a.WeekN == b.WeekN && a.isEmail == b.isEmail && a.isSMS == b.isSMS &&
         a.AheadMinutes == b.AheadMinutes && a.AheadType == b.AheadType &&
         a.isHaveFinishTime == b.isHaveFinishTime && a.isNoSyncData == b.isNoSyncData;
}

bool Same(const TTodoRec& a, const TTodoRec& b) {
  return a.ID == b.ID && a.Caption == b.Caption && a.Desc == b.Desc && a.Priority == b.Priority &&
         a.Status == b.Status && a.CreateDate == b.CreateDate && a.PlanDate == b.PlanDate &&
         a.FinallyDate == b.FinallyDate;
}

void Remind(const TEventDB& db, const std::string& line, TDateTime now) {
  TRemindRec r;
  try {
    r = db.TextToRemind(line);
  } catch (const EConvertError&) {
    return;
  } catch (const EListError&) {
    return;
  }
  if (!Same(db.TextToRemind(db.RemindToText(r)), r)) std::abort();
  NextRemindTime(r, false, now);
  NextRemindTime(r, true, now);
  NextRemindTime(r, false, r.StartTime);
  if (r.RecurringType == srkWeekly) NextWeeklyTime(r, true, r.StartTime, now);
  LeadSeconds(r);
  RemindState(r);
  RemindDisplayText(r, true);
}

void Todo(const TEventDB& db, const std::string& line) {
  TTodoRec t;
  try {
    t = db.TextToTodo(line);
  } catch (const EConvertError&) {
    return;
  } catch (const EListError&) {
    return;
  }
  if (!Same(db.TextToTodo(db.TodoToText(t)), t)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(14, 3, 7, 0)};
  InstallClock(&clock);
  // No file: the empty store, whose next id every reminder read gets.
  static const TEventDB db(fuzz::ScratchFolder() + "none.dat");
  TStringList lines;
  lines.LoadFromFile(fuzz::WriteScratchFile("events.txt", data, size));
  for (int i = 0; i < lines.Count() && i < 64; ++i) {
    Remind(db, lines[i], clock.Now());
    Todo(db, lines[i]);
  }
  return 0;
}
