#pragma once
// Reminders from the lines of a legacy schedule file, and the comma lists of
// the weekday choice. The store's own one-line text forms are members of
// TEventDB (uXml.h).
#include <array>
#include <cstdint>
#include <string>

#include "events/uXml.h"

// The actions the action runner carries out itself (names compared exactly);
// any other action text is a file or program it opens.
inline constexpr std::array<const char*, 6> BuiltInActions{"Action_Sys_Shutdown",   "Action_Sys_Reboot",
                                                           "Action_Sys_Logoff",     "Action_Sys_PowerState",
                                                           "Action_Sys_VoiceTime",  "Action_Net_AdjustDateTime"};
bool IsBuiltInAction(const std::string& Action);

enum TScheduleEndKind : uint8_t { sekNone, sekDate, sekTriggerCount };

// The fields of a legacy schedule line that make the reminder; the line's
// other fields are checked by the parser and not kept.
struct TScheduleInfo {
  std::string Caption;                     // field 1
  std::string Desc;                        // field 2, line breaks decoded
  double StartTime = 0;                    // field 6
  double EndTime = 0;                      // field 7
  TScheduleEndKind EndKind = sekNone;      // field 8
  bool isLunar = false;                    // field 17
  TRecurringType AheadUnit = srkNone;      // field 21: the unit of the lead time
  int AheadCount = 0;                      // field 22
  std::string Action;                      // field 25, line breaks decoded
  bool isActive = false;                   // field 28
  TRecurringType RecurringType = srkNone;  // field 29
  int RecurringNum = 0;                    // field 30
  std::string WeekDays;                    // field 32: seven flags, Monday .. Sunday
};

// The 36 fields of a line, joined by character 5. Raises EListError for
// fewer fields and EConvertError for a bad number in fields 6, 7 or 11 to 14.
TScheduleInfo ParseScheduleText(const std::string& Text);
// Adds the reminder made from Info to g_EventDB and, when it was added,
// refills the main window's reminder list. Returns its id, 0 when none was
// added. Of the legacy actions only those of the action runner are kept.
int ScheduleToRemind(const TScheduleInfo& Info);

// Doubled commas reduced to one, then a leading comma removed.
std::string CleanCommaList(const std::string& Text);
// Seven weekday flags ("1" on; Monday first, Sunday last; missing ones off)
// as a WeekN list: "0,1,3" for Monday, Wednesday and Sunday.
std::string WeekBitsToList(const std::string& Flags);
