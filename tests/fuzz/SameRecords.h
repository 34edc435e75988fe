/*
 * Compares two records field by field with ==, stopping at the first difference. Dates and times
 * get no tolerance, so a round trip has to bring back the exact value.
 */
#pragma once
// Whether two reminders or two tasks hold the same fields, for the round
// trips of the event targets.
#include "events/uXml.h"

// A field added to the record has to be added here too; otherwise a round trip that loses it still
// counts as equal.
inline bool Same(const TRemindRec& a, const TRemindRec& b) {
  return a.ID == b.ID && a.Caption == b.Caption && a.Desc == b.Desc && a.StartTime == b.StartTime &&
         a.RemindTime == b.RemindTime && a.LastModifiedTime == b.LastModifiedTime &&
         a.RecurringType == b.RecurringType && a.RecurringNum == b.RecurringNum && a.isLunar == b.isLunar &&
         a.isFinished == b.isFinished && a.isOverdueRemind == b.isOverdueRemind && a.Params == b.Params &&
         a.EndTime == b.EndTime && a.WeekN == b.WeekN && a.isEmail == b.isEmail && a.isSMS == b.isSMS &&
         a.AheadMinutes == b.AheadMinutes && a.AheadType == b.AheadType &&
         a.isHaveFinishTime == b.isHaveFinishTime && a.isNoSyncData == b.isNoSyncData;
}

inline bool Same(const TTodoRec& a, const TTodoRec& b) {
  return a.ID == b.ID && a.Caption == b.Caption && a.Desc == b.Desc && a.Priority == b.Priority &&
         a.Status == b.Status && a.CreateDate == b.CreateDate && a.PlanDate == b.PlanDate &&
         a.FinallyDate == b.FinallyDate;
}
