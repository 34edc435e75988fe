#pragma once
// Reminder synchronisation with the reminders the signed-in account keeps on
// the web service, both ways: of a reminder on both sides the one edited
// later (to the second) wins, and deletions travel through the service's
// deletion log (listed in its reply) and the local one (g_RemindItemMgr).
// Works on g_EventDB; GUI thread only, every request blocks.
//
// The reserved shutdown reminder never travels. Of what the service sends,
// an action is kept only when it is one of the action runner's own, a sound
// or a note skin only when it names a file inside the program's sounds or
// note-skin folder.
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "events/uXml.h"
#include "platform/rtl/Exceptions.h"

class ItemManager;

// What a run asks of the main window; an empty one is skipped.
struct TSyncCallbacks {
  std::function<void(int Max)> ShowGauge;  // range 0..Max, at 0, shown
  std::function<void()> StepGauge;         // one step on, repainted
  std::function<void()> HideGauge;
  std::function<void()> FillRemindList;
};

// A value from the service that does not read as a date-time or a number.
class ESyncValueError : public EConvertError {
 public:
  ESyncValueError(const std::string& Field, const std::string& Value);
  std::string Field;
};

// The whole run for the service's user UserID; the store is saved once, at
// its end. True for a complete run (both deletion logs then emptied); false
// when the list could not be had, there was nothing on either side, the
// store could not be saved (its changes undone, the logs kept), or the run
// stopped at a value that does not read (reported in a warning box; the
// changes made so far stay, the logs are kept).
bool SyncReminders(const std::string& UserID, const TSyncCallbacks& Callbacks);

// The reminder's upload fields: "&" + name + "=" + escaped value for each,
// in the service's order. CALENDARID is the reminder's ID when the service
// holds it (Held), else the ID with a "-" in front.
std::string BuildReminderFields(const TRemindRec& Rec, const std::string& UserID, bool Held);

// The reminder of one of the service's Remind elements, RemindTime its next
// alarm from now. Raises ESyncValueError for a STARTTIME, ENDTIME,
// LASTEDITTIME or INTERVAL that does not read.
TRemindRec ReminderFromServer(pugi::xml_node Element);

// "YYYY-MM-DD HH:MM:SS" (or the date alone) as a date-time; ESyncValueError
// naming Field otherwise.
TDateTime ServiceDateTime(const std::string& Text, const std::string& Field);

// The lookups a run builds before it changes anything.
struct TSyncLists {
  std::unordered_map<std::string, pugi::xml_node> ServerIds;     // Remind elements by CALENDARID, the first
  std::unordered_map<std::string, std::string> ServerDeletions;  // CALENDARID: DeleteTime, the first
  std::unordered_set<std::string> LocalIds;                      // every reminder of the store
  std::unordered_map<std::string, std::string> LocalDeletions;   // ID: deletion time
  std::vector<std::string> ToDelete;                             // filled by the merge
};
// Root is the list reply's "success" element; Log the reminder deletion log
// (an entry without a readable time counts as deleted at 1980-01-01 00:00:01).
TSyncLists CollectSyncIds(pugi::xml_node Root, const TEventDB& Store, const ItemManager& Log);

// Each sends its request and, for an add or update, gives the stored
// reminder the id of the reply (Rec.ID follows); a failed request changes
// nothing. False when no id came back.
bool AddReminderOnServer(TRemindRec& Rec, const std::string& UserID);
bool UpdateReminderOnServer(TRemindRec& Rec, const std::string& OldTimeUnit, const std::string& UserID);
// The reply's /success/addmind addmindID; '' when there is none.
std::string ReadAddedReminderId(const std::string& Reply);
void DeleteReminderOnServer(const std::string& UserID, const std::string& CalendarID, const std::string& TimeUnit);
void ClearServerDeleteLog(const std::string& UserID);
